#pragma once

#include "ParamEditIFace.h"
#include "Preset.h"
#include "PresetFileIO.h"

#include <cstdint>
#include <string>
#include <vector>

struct KoPluginDef;
struct ListHead;
class KoPresetMgr;

// What a preset command tells its caller: ok, or why not, in words that can
// be shown to the user as they stand. A failure has also been logged. A
// message with ok is something the user must hear of although the command
// was done (presets that could not be read, kept in a backup).
struct KoPresetResult
{
    bool ok = true;
    std::string message;
};

// The preset state of one open editor, without JUCE: the A/B compare banks
// with one undo record each, edit tracking for the processor, the preset
// groups it owns the banks for, and the shared user preset file. The
// plug-in preset manager derives from it and connects the hooks to the
// editor, the processor and the change broadcaster. Message thread only.
//
// The user preset file is written whole by every instance of the product,
// in this process or another, so a rewrite never trusts that the file is
// still the one this object read: when it changed meanwhile, the rewrite
// merges this object's changes into what is there now, holding the file's
// lock from that look to the rename. A file that could not be read whole is
// kept as a dated backup before anything replaces it, and the save that
// does so says how many presets went there. Nothing is written that the
// reader would refuse for its size.
class KoPresetBanks : public ParamEditIFace
{
public:
    explicit KoPresetBanks(const KoPluginDef& def);
    ~KoPresetBanks() override;
    KoPresetBanks(const KoPresetBanks&) = delete;
    KoPresetBanks& operator=(const KoPresetBanks&) = delete;

    //==========================================================================
    // Appends a group (not owned) and makes this object its owner; the first
    // group is the main group.
    void AddGroup(KoPresetMgr* group);
    const std::vector<KoPresetMgr*>& GetGroups() const { return groups; }
    KoPresetMgr* GetMainGroup() const { return groups.empty() ? nullptr : groups[0]; }

    //==========================================================================
    // Edit tracking: StartEdit keeps the current bank as its undo record, so
    // one drag, one single change or one preset load is one undo step.
    void StartEdit() override;
    // value in parameter units; fromHost false also hands it to the processor.
    void SetEditParam(int index, float value, bool fromHost) override;
    void EndEdit() override;
    bool IsEditing() override { return editing; }

    //==========================================================================
    // The banks: 0 is A, 1 is B.
    int GetCurBankIndex() const { return curBank; }
    p_tag* GetCurBank() const { return curBank == 0 ? bankA : bankB; }
    p_tag* GetBank(int bank) const { return bank == 0 ? bankA : bankB; }
    p_tag* GetUndoRecord(int bank) const { return bank == 0 ? undoA : undoB; }
    // Exchanges the current bank with its undo record and loads it: a second
    // undo redoes.
    void Undo();
    // The other bank becomes a copy of the current one. False, and the other
    // bank unchanged, when memory runs out.
    bool CopyBank();
    // Makes bank 0 or 1 current and loads it; nothing when it already is.
    void SelectBank(int bank);
    // Replaces the current bank's name (shown by the toolbar).
    void SetBankName(const char* text);
    // After a file read, undo, bank switch or group load: clamps every
    // group's index and recomputes the shown names.
    void AdjustAfterLoad();

    //==========================================================================
    // The user preset file. Its path is fixed before the first load.
    void SetUserPresetPath(const std::string& path) { userPresetPath = path; }
    const std::string& GetUserPresetPath() const { return userPresetPath; }
    // Empties every user list and reads the user preset file into them.
    void LoadUserPresets();
    // Appends the presets of a file to the user lists of their groups (older
    // products' presets converted, unknown products' dropped). Damaged
    // entries are skipped and reported.
    KoPresetResult LoadUserPresetsFromFile(const std::string& path);
    // Writes every group's user presets to the user preset file and tells the
    // other instances (also after a failure, so that they reload the file as
    // it is). Fails, changing nothing, when another program's save holds the
    // file for more than two seconds.
    KoPresetResult SaveUserPresets();
    // Whether the file on disk still holds the bytes last read or written
    // here.
    bool IsUserPresetFileUnchanged() const;
    // Reads the user preset file again when it is no longer the one last
    // read or written here (another program saved it, which may never tell
    // this one), so that a command acts on the file as it is. The current
    // preset stays the one the user chose, found in the file by its entry,
    // else by its name. A file that cannot be read whole (damaged, cut short)
    // does not replace what this object holds: the next save merges it.
    // False when the current user preset is no longer in the file; no user
    // preset is current then, and the name shows the values as unsaved.
    bool RefreshUserPresets();

    //==========================================================================
    // The preset commands of the toolbar and its dialogs.
    // A command whose save fails takes its change back: the lists, the
    // current presets and their names are as the file holds them.
    // Save: the current user preset of the main group takes the bank's values
    // (the file read again first; it fails when that preset is gone).
    KoPresetResult SaveCurrentPreset();
    // Save As: a new user preset from the bank, last in the main group's list
    // (not added when the file could not hold it). An empty name is refused.
    KoPresetResult SaveAsNewPreset(const char* presetName);
    // Import: LoadUserPresetsFromFile, then SaveUserPresets; nothing is
    // imported when the file could not hold the presets. Done when some
    // presets came in, with a message when others did not; the user preset
    // file itself is refused (it would double every preset).
    KoPresetResult ImportUserPresets(const std::string& path);
    // Export: every user preset into another file; no broadcast. The user
    // preset file, its lock file and its backups are refused: a write there
    // would pass by the lock, the merge and the backup.
    KoPresetResult ExportUserPresets(const std::string& path) const;
    // Preset Manager: a deep copy of the main group's user presets as the
    // file holds them now (RefreshUserPresets first), which the caller owns,
    // and in *base (when given) those presets as entries of the file; false
    // (nothing left allocated) when memory runs out.
    bool CopyUserPresets(std::vector<p_tag*>* copy, std::vector<std::string>* base = nullptr);
    // While the Preset Manager runs: when the file changed since *base was
    // taken, reads it again and puts its changes into the working copy as
    // ReplaceUserPresets would; *base becomes the file's presets. Records of
    // copy that another program removed are freed.
    void RebaseUserPresets(std::vector<p_tag*>* copy, std::vector<std::string>* base);
    // Preset Manager OK: the main group's user list becomes list (whose
    // records it takes, leaving list empty), then the file is written and the
    // shown name recomputed. With the base of the copy, what another editor
    // saved meanwhile stays: presets it added follow list's, and those it
    // removed go, as when a save meets another writer's file.
    KoPresetResult ReplaceUserPresets(std::vector<p_tag*>* list,
                                      const std::vector<std::string>* base = nullptr);
    // The text the user preset file gets: groups in order, shared ones skipped.
    std::string FormatUserPresets() const;

    //==========================================================================
    // Hooks to the editor and processor; the defaults do nothing.
    // Sets a parameter, in parameter units, telling the host.
    virtual void PutParam(int index, float value) {}
    // The parameter's normalised control value for value; matching compares those.
    virtual float MapParamToCtl(int index, float value) const { return value; }
    // After a preset load, undo or bank switch.
    virtual void OnPresetLoad(bool mainGroup) {}
    // After every write of the user preset file, failed or not.
    virtual void OnUserPresetsSaved() {}

protected:
    // Loads the current bank into the processor through PutParam.
    void LoadCurrentBank();
    const KoPluginDef& plugDef;

private:
    std::vector<std::string> UserPresetEntries() const;
    // What a read of a preset file's text found.
    struct FileRead
    {
        // Damaged entries, entries for a plug-in no group or converter
        // takes among them (which a save would otherwise erase).
        int damaged = 0;
        // The file ends with our writer's last line: nothing is missing.
        bool closed = false;
        // What the damages cost, in words ("2 presets could not be read
        // from ..."), and the same with the first damages for the user.
        std::string loss;
        std::string error;
    };
    // Read, convert and distribute; *entries (when given) gets what a group
    // took, as the writer would write it, instead of the lists. Each damage
    // is logged.
    FileRead ReadInto(const std::string& text, const std::string& path,
                      std::vector<std::string>* entries);
    // Notes the user preset file as last read or written here: id holding
    // text, with no damage known yet.
    void SeenFile(const PresetFileId& id, std::string text, bool closed);
    // Empties the user lists and fills them from the user preset file as
    // read (err from PresetFileReadAll), which becomes the file last seen.
    void TakeUserFile(int err, std::string text, const PresetFileId& id);
    // Whether the user preset file, as a read found it (err, text), is the
    // one last read or written here.
    bool IsAsLastSeen(int err, const std::string& text) const;
    // Returns the number of presets it could not give a group (none takes
    // them, or memory ran out).
    int Distribute(ListHead* presets, std::vector<std::string>* entries);
    void ClearUserLists();
    // Puts the main group's changes since base into list (see ReplaceUserPresets).
    void KeepOthersChanges(std::vector<p_tag*>* list, const std::vector<std::string>& base);

    // The user presets of every group and what each shows as current, taken
    // before a command changes them, so that a failed save takes it back.
    struct Snapshot
    {
        struct Group
        {
            std::vector<p_tag*> list; // owned until restored
            int32_t curPreset = 0;
            std::string name;
            bool hasName = false;
            bool nameModified = false;
            bool needsNameUpdate = false;
        };
        std::vector<Group> groups;
        std::string bankName;
        bool hasBankName = false;
        ~Snapshot();
    };
    // False (nothing kept) when memory runs out.
    bool TakeSnapshot(Snapshot* s) const;
    void RestoreSnapshot(Snapshot* s);
    // SaveUserPresets; when it fails, the state of s comes back.
    KoPresetResult SaveOrTakeBack(Snapshot* s);
    // The main group's current preset as an index into its user list; -1 for
    // a factory preset or without a main group.
    int CurrentUserIndex() const;
    // What the main group shows as current, taken before the user lists are
    // read again, and put back afterwards by identity: userNow is where the
    // chosen user preset stands in the new lists, -1 when it is gone, and
    // then no user preset is current (neither the one now at its index nor
    // one with its values). A state that matched no preset stays so.
    struct Chosen
    {
        int index = 0;
        int user = -1;
        bool modified = false;
        std::string shown;
    };
    Chosen TakeChosen() const;
    void RestoreChosen(const Chosen& c, int userNow);
    // Appends a file's presets; errno when it could not be read at all.
    int AppendFromFile(const std::string& path, FileRead* read);
    KoPresetResult Fail(const std::string& message) const;
    KoPresetResult WriteUserFile();
    // Keeps bytes (the user preset file as it is) as a dated backup beside
    // it, or finds the backup an earlier try kept; *kept is where it is.
    KoPresetResult KeepBackup(const std::string& bytes, std::string* kept);
    // The bytes the user presets take in the file, for the reader's limit.
    size_t UserPresetsSize() const;

    std::vector<KoPresetMgr*> groups; // not owned
    std::string userPresetPath;
    int32_t curBank = 0;
    p_tag* bankA = nullptr;
    p_tag* bankB = nullptr;
    p_tag* undoA = nullptr;
    p_tag* undoB = nullptr;
    bool editing = false;

    // The user preset file as last read or written here: its bytes, which
    // alone tell whether it changed since, its identity (whether it existed,
    // and its inode for the files of older writers, which do not say where
    // they end), its presets (as entries of the file) and, after a read
    // that found damaged entries, their count and what they cost in words,
    // or the errno that kept it from being read at all.
    PresetFileId fileId;
    std::string fileText;
    bool fileClosed = false; // ends with our writer's last line
    std::vector<std::string> fileEntries;
    int fileDamaged = 0;
    std::string fileLoss;
    int fileUnreadable = 0;
    // A file that RefreshUserPresets found not whole and left unread, or
    // could not read, so that it is looked at (and its damage logged) once.
    bool skipped = false;
    std::string skippedText;
    PresetFileId unreadableId;
    // The Preset Manager's working copy of the current user preset, from
    // CopyUserPresets to ReplaceUserPresets, so that the current preset is
    // followed by identity through moves and renames; null once it is
    // deleted (or when no user preset was current). Compared, never read.
    const p_tag* managedChosen = nullptr;
    bool managing = false;
};
