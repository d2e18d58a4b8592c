#include "KoPresetBanks.h"

#include "KoPluginDef.h"
#include "KoPresetMgr.h"
#include "PresetFile.h"
#include "PresetFileTarget.h"
#include "log/KoLog.h"
#include "util/LibAlloc.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace
{
const char kTag[] = "KoPresetMgr";

// How long a save waits for another program's save to finish.
constexpr int kLockWaitMs = 2000;
// How often a save starts again when another program's save went in between
// its read of the file and its rename (only where the lock failed them).
constexpr int kSaveTries = 10;

// "1 preset", "3 presets".
std::string PresetCount(size_t n)
{
    return n == 1 ? "1 preset" : std::to_string(n) + " presets";
}

// What a read of path lost, for the user: the presets it could not read,
// counted; where the rest of the file could not be read at all, the line
// from which on; and where it was cut short, the line it ends at (how many
// presets those parts held, nobody can tell).
std::string LossWords(int lost, int unreadableFrom, int cutAt, const std::string& path)
{
    std::string words;
    if (lost > 0)
        words = PresetCount((size_t)lost) + " could not be read from " + path;
    if (unreadableFrom > 0)
        words += (words.empty() ? path + " could not be read" : std::string(", nor anything")) +
                 " from line " + std::to_string(unreadableFrom) + " on";
    if (cutAt > 0)
        words += (words.empty() ? path : std::string(", and it")) +
                 " was cut short: it ends at line " + std::to_string(cutAt) +
                 " without its last line";
    if (words.empty())
        words = path + " holds lines that are not presets";
    return words;
}

std::string TooLarge(size_t bytes)
{
    return "the user presets are too large for one preset file (" +
           std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB, at most " +
           std::to_string(kPresetFileMaxSize >> 20) + " MB); nothing was saved";
}

// A bank record holding the first factory preset (zeros without one).
p_tag* NewBank(const KoPluginDef& def)
{
    const int32_t count = std::max(def.numParams, 0);
    const bool haveDefault = def.factoryPresets != nullptr && def.numFactoryPresets > 0;
    auto* p = static_cast<p_tag*>(LibAllocClear(sizeof(p_tag)));
    if (p == nullptr)
        return nullptr;
    p->name = PresetCopyText(haveDefault ? def.factoryPresets[0].name : "");
    p->plug = PresetCopyText(def.name);
    p->version = def.productVersion;
    p->numParam = count;
    p->values = static_cast<float*>(LibAllocClear((size_t)std::max(count, 1) * sizeof(float)));
    if (p->name == nullptr || p->plug == nullptr || p->values == nullptr)
    {
        PresetFree(p);
        return nullptr;
    }
    if (haveDefault && def.factoryPresets[0].values != nullptr)
        PresetCopyValues(def.factoryPresets[0].values, p);
    return p;
}

// How to put our presets together with another writer's changes since the
// version both started from (base): entries it removed go, entries it added
// follow ours. Entries are compared whole (as written), so a changed preset
// counts as one removed and one added; nothing either side holds that the
// other did not remove is lost. When theirs was not read whole, what it
// lacks may never have been removed by anyone: ours all stay.
struct MergePlan
{
    std::vector<bool> keepOurs;    // one per entry of ours
    std::vector<size_t> addTheirs; // indexes into theirs, in order
};

MergePlan PlanMerge(const std::vector<std::string>& ours, const std::vector<std::string>& base,
                    const std::vector<std::string>& theirs, bool theirsWhole = true)
{
    std::map<std::string, int> removed; // base count minus theirs, when above 0
    std::map<std::string, int> added;   // theirs count minus base, when above 0
    for (const auto& e : base)
        ++removed[e];
    for (const auto& e : theirs)
        --removed[e];
    for (auto& [e, n] : removed)
        added[e] = -n;
    MergePlan plan;
    for (const auto& e : ours)
    {
        auto it = removed.find(e);
        const bool gone = theirsWhole && it != removed.end() && it->second > 0;
        if (gone)
            --it->second;
        plan.keepOurs.push_back(!gone);
    }
    for (size_t j = 0; j < theirs.size(); ++j)
    {
        auto it = added.find(theirs[j]);
        if (it != added.end() && it->second > 0)
        {
            --it->second;
            plan.addTheirs.push_back(j);
        }
    }
    return plan;
}

std::vector<std::string> Merge(const MergePlan& plan, const std::vector<std::string>& ours,
                               const std::vector<std::string>& theirs)
{
    std::vector<std::string> merged;
    for (size_t i = 0; i < ours.size(); ++i)
        if (plan.keepOurs[i])
            merged.push_back(ours[i]);
    for (size_t j : plan.addTheirs)
        merged.push_back(theirs[j]);
    return merged;
}

// Whether a file read as text, holding theirs, can stand for the file as its
// writer meant it, so that what it lacks of base (the file as last seen
// here) was removed by someone. Our writer ends its files with a line that
// says so (the parse counts one without it as damaged), and never leaves one
// empty: an empty file where one of ours stood (baseClosed) was cut to
// nothing. A file without that line, by hand or by an older writer, stands
// unless it has damaged entries, ends inside a line, or was shortened in
// place (the same file, by a hand edit or an older writer that died
// half-way) to a leading part of base.
bool ReadWhole(const std::string& text, int damaged, bool closed, bool inPlace, bool baseClosed,
               const std::vector<std::string>& theirs, const std::vector<std::string>& base)
{
    if (damaged > 0)
        return false;
    if (closed)
        return true;
    if (text.empty() && baseClosed)
        return false;
    if (!text.empty() && text.back() != '\n' && text.back() != '\r')
        return false;
    return !(inPlace && theirs.size() < base.size() &&
             std::equal(theirs.begin(), theirs.end(), base.begin()));
}

bool SameInode(const PresetFileId& a, const PresetFileId& b)
{
    return a.exists && b.exists && a.dev == b.dev && a.ino == b.ino;
}

std::vector<std::string> EntriesOf(const std::vector<p_tag*>& presets)
{
    std::vector<std::string> entries;
    for (const p_tag* p : presets)
    {
        std::string e;
        PresetFileAppendEntry(e, p);
        entries.push_back(std::move(e));
    }
    return entries;
}
} // namespace

KoPresetBanks::KoPresetBanks(const KoPluginDef& def) : plugDef(def)
{
    bankA = NewBank(def);
    bankB = NewBank(def);
    if (bankA != nullptr)
        PresetCopy(bankA, &undoA);
    if (bankB != nullptr)
        PresetCopy(bankB, &undoB);
    if ((bankA == nullptr || bankB == nullptr || undoA == nullptr || undoB == nullptr) &&
        gKoLogLevel >= 1)
        KoLog1(kTag, "no memory for the A/B banks");
}

KoPresetBanks::~KoPresetBanks()
{
    PresetFree(bankA);
    PresetFree(bankB);
    PresetFree(undoA);
    PresetFree(undoB);
    for (KoPresetMgr* g : groups)
        if (g->owner == this)
            g->owner = nullptr;
}

void KoPresetBanks::AddGroup(KoPresetMgr* group)
{
    group->owner = this;
    groups.push_back(group);
}

//==============================================================================
void KoPresetBanks::StartEdit()
{
    editing = true;
    p_tag*& undo = curBank == 0 ? undoA : undoB;
    // Without memory for a new record the previous undo step stays: better an
    // older step than none, and never a record that was not made.
    if (GetCurBank() != nullptr && !PresetCopy(GetCurBank(), &undo) && gKoLogLevel >= 1)
        KoLog1(kTag, "StartEdit: no memory for the undo record; the previous one stays");
}

void KoPresetBanks::SetEditParam(int index, float value, bool fromHost)
{
    p_tag* bank = GetCurBank();
    if (index < 0 || index >= plugDef.numParams)
        return;
    if (bank != nullptr && bank->values != nullptr && index < bank->numParam &&
        !(bank->values[index] == value))
    {
        bank->values[index] = value;
        for (KoPresetMgr* g : groups)
            if (g->firstParam <= index && index < g->firstParam + g->numParams)
                g->needsNameUpdate = true;
    }
    if (!fromHost)
        PutParam(index, value);
}

void KoPresetBanks::EndEdit()
{
    editing = false;
}

//==============================================================================
void KoPresetBanks::LoadCurrentBank()
{
    const p_tag* bank = GetCurBank();
    if (bank == nullptr || bank->values == nullptr)
        return;
    const int32_t n = std::min(plugDef.numParams, bank->numParam);
    for (int32_t i = 0; i < n; ++i)
        PutParam(i, bank->values[i]);
}

void KoPresetBanks::Undo()
{
    if (gKoLogLevel >= 3)
        KoLog3(kTag, "Undo");
    if (curBank == 0)
        std::swap(bankA, undoA);
    else
        std::swap(bankB, undoB);
    LoadCurrentBank();
    AdjustAfterLoad();
    OnPresetLoad(true);
}

bool KoPresetBanks::CopyBank()
{
    p_tag*& other = curBank == 0 ? bankB : bankA;
    if (GetCurBank() != nullptr && PresetCopy(GetCurBank(), &other))
        return true;
    if (gKoLogLevel >= 1)
        KoLog1(kTag, "CopyBank: no memory for the copy; the other bank stays");
    return false;
}

void KoPresetBanks::SelectBank(int bank)
{
    if ((bank != 0 && bank != 1) || bank == curBank)
        return;
    curBank = bank;
    LoadCurrentBank();
    AdjustAfterLoad();
    OnPresetLoad(true);
}

void KoPresetBanks::SetBankName(const char* text)
{
    p_tag* bank = GetCurBank();
    if (bank == nullptr || text == bank->name)
        return;
    char* copy = PresetCopyText(text);
    if (copy == nullptr)
        return;
    LibFree(bank->name);
    bank->name = copy;
}

void KoPresetBanks::AdjustAfterLoad()
{
    for (size_t i = 1; i < groups.size(); ++i)
        groups[i]->SetName("");
    for (KoPresetMgr* g : groups)
    {
        g->curPreset = std::max(0, std::min(g->curPreset, g->GetTotal() - 1));
        g->needsNameUpdate = true;
        g->UpdatePresetName();
    }
}

//==============================================================================
std::vector<std::string> KoPresetBanks::UserPresetEntries() const
{
    std::vector<std::string> entries;
    for (const KoPresetMgr* g : groups)
    {
        if (g->shared)
            continue;
        std::vector<std::string> e = EntriesOf(g->userList);
        entries.insert(entries.end(), std::make_move_iterator(e.begin()),
                       std::make_move_iterator(e.end()));
    }
    return entries;
}

std::string KoPresetBanks::FormatUserPresets() const
{
    return PresetFileJoin(UserPresetEntries());
}

void KoPresetBanks::ClearUserLists()
{
    for (KoPresetMgr* g : groups)
        g->ClearUserList();
}

int KoPresetBanks::Distribute(ListHead* presets, std::vector<std::string>* entries)
{
    int dropped = 0;
    while (auto* p = static_cast<p_tag*>(listDequeue(presets)))
    {
        KoPresetMgr* group = nullptr;
        for (KoPresetMgr* g : groups)
            if (p->plug != nullptr && g->plugName != nullptr &&
                std::strcmp(p->plug, g->plugName) == 0)
            {
                group = g;
                break;
            }
        if (group == nullptr)
        {
            // An older product's preset that its converter did not take.
            if (gKoLogLevel >= 1)
                KoLog1(kTag, "preset \"%s\" of %s could not be converted", p->name, p->plug);
            PresetFree(p);
            ++dropped;
            continue;
        }
        if (entries == nullptr)
        {
            if (!group->AddUserPreset(p))
                ++dropped;
            continue;
        }
        if (group->FitPreset(p))
        {
            std::string e;
            PresetFileAppendEntry(e, p);
            entries->push_back(std::move(e));
        }
        else
        {
            ++dropped;
        }
        PresetFree(p);
    }
    return dropped;
}

KoPresetBanks::FileRead KoPresetBanks::ReadInto(const std::string& text, const std::string& path,
                                                std::vector<std::string>* entries)
{
    // A preset that no group takes would be dropped here and erased by the
    // next save: the reader counts it as damaged instead, so that the save
    // keeps it in the backup and says so.
    std::vector<std::string> plugs;
    for (const KoPresetMgr* g : groups)
        if (g->plugName != nullptr)
            plugs.push_back(g->plugName);
    for (int i = 0; i < plugDef.numConverters; ++i)
        if (plugDef.converters[i].plugName != nullptr)
            plugs.push_back(plugDef.converters[i].plugName);
    PresetFileReadResult r;
    PresetFileParse(text.data(), text.size(), plugDef.numParams + kPresetFileNumParamMargin, &r,
                    &plugs);
    for (const PresetFileError& e : r.errors)
        if (gKoLogLevel >= 1)
            KoLog1(kTag, "error reading preset file %s:\n%s", path.c_str(), e.message.c_str());
    PresetFileConvert(&r.presets, plugDef.converters, plugDef.numConverters);
    const int dropped = Distribute(&r.presets, entries);
    FileRead read;
    read.damaged = (int)r.errors.size() + dropped;
    read.closed = r.closed;
    if (read.damaged > 0)
    {
        read.loss = LossWords(PresetFileLostCount(r) + dropped, r.unreadableFrom, r.cutAt, path);
        constexpr size_t kShown = 3;
        read.error = read.loss + ":";
        for (size_t i = 0; i < r.errors.size() && i < kShown; ++i)
            read.error += "\n" + r.errors[i].message;
        if (r.errors.size() > kShown)
            read.error += "\n...";
    }
    return read;
}

void KoPresetBanks::LoadUserPresets()
{
    std::string text;
    PresetFileId id;
    const int err = PresetFileReadAll(userPresetPath, &text, &id);
    TakeUserFile(err, std::move(text), id);
}

void KoPresetBanks::SeenFile(const PresetFileId& id, std::string text, bool closed)
{
    fileId = id;
    fileText = std::move(text);
    fileClosed = closed;
    fileDamaged = 0;
    fileLoss.clear();
    fileUnreadable = 0;
    skipped = false;
    skippedText.clear();
}

void KoPresetBanks::TakeUserFile(int err, std::string text, const PresetFileId& id)
{
    ClearUserLists();
    SeenFile(id, {}, false);
    if (err != 0 && err != ENOENT)
    {
        // Not there to be read, but there: a later save must not replace it.
        fileUnreadable = err;
        fileId = PresetFileStat(userPresetPath);
        if (gKoLogLevel >= 2)
            KoLog2(kTag, "cannot read preset file %s: %s", userPresetPath.c_str(),
                   std::strerror(err));
    }
    else if (err == 0)
    {
        const FileRead read = ReadInto(text, userPresetPath, nullptr);
        fileClosed = read.closed;
        fileDamaged = read.damaged;
        fileLoss = read.loss;
        fileText = std::move(text);
    }
    fileEntries = UserPresetEntries();
    AdjustAfterLoad();
}

KoPresetResult KoPresetBanks::LoadUserPresetsFromFile(const std::string& path)
{
    FileRead read;
    const int err = AppendFromFile(path, &read);
    AdjustAfterLoad();
    if (err != 0)
        return Fail("cannot read " + path + ": " + std::strerror(err));
    if (read.damaged > 0)
        return {false, read.error};
    return {};
}

int KoPresetBanks::AppendFromFile(const std::string& path, FileRead* read)
{
    std::string text;
    PresetFileId id;
    const int err = PresetFileReadAll(path, &text, &id);
    if (err == 0)
        *read = ReadInto(text, path, nullptr);
    return err;
}

bool KoPresetBanks::IsAsLastSeen(int err, const std::string& text) const
{
    if (err == ENOENT)
        return !fileId.exists;
    return err == 0 && fileId.exists && fileUnreadable == 0 && text == fileText;
}

bool KoPresetBanks::IsUserPresetFileUnchanged() const
{
    std::string text;
    PresetFileId id;
    const int err = PresetFileReadAll(userPresetPath, &text, &id);
    return IsAsLastSeen(err, text);
}

KoPresetResult KoPresetBanks::Fail(const std::string& message) const
{
    if (gKoLogLevel >= 1)
        KoLog1(kTag, "%s", message.c_str());
    return {false, message};
}

KoPresetResult KoPresetBanks::WriteUserFile()
{
    const std::vector<std::string> ours = UserPresetEntries();
    int err = PresetFileMakeFolder(userPresetPath);
    if (err != 0)
        return Fail("cannot write " + userPresetPath + ": " + std::strerror(err));
    // The backup this save kept, to be named however the save ends.
    std::string kept;
    const auto failNamingKept = [&](const std::string& message)
    { return Fail(kept.empty() ? message : message + "; the file as it was is kept in " + kept); };
    for (int attempt = 1;; ++attempt)
    {
        // Another program's save between our read of the file and our rename
        // would be lost, and with it, at its next merge, its own preset: the
        // lock makes the two take turns.
        PresetFileLock lock;
        err = lock.Take(userPresetPath, kLockWaitMs);
        if (err == ETIMEDOUT)
            return failNamingKept("another program is saving " + userPresetPath +
                                  " and kept its lock " + lock.LockPath() + " for more than " +
                                  std::to_string(kLockWaitMs / 1000) +
                                  " seconds; nothing was saved, try again");
        if (err != 0 && !lock.LockPath().empty())
            return failNamingKept("cannot take the lock " + lock.LockPath() + ": " +
                                  (err == EINVAL ? std::string("it is not a plain file")
                                   : err == ELOOP
                                       ? std::string("it is a symbolic link, and a lock must be a "
                                                     "file of its own; remove the link")
                                       : std::strerror(err)) +
                                  "; nothing was saved");
        if (err != 0)
            return failNamingKept("cannot write " + userPresetPath + ": " + std::strerror(err));

        // The file as it is now, known by its bytes: another program's save
        // may have left its inode number, size and time as they were.
        std::string theirText;
        PresetFileId now;
        const int readErr = PresetFileReadAll(userPresetPath, &theirText, &now);
        if (readErr != 0 && readErr != ENOENT)
            return failNamingKept("cannot read " + userPresetPath + " to merge it: " +
                                  std::strerror(readErr) + "; it was not replaced");
        std::vector<std::string> merged = ours;
        MergePlan plan;
        bool damaged = false;
        bool emptied = false; // cut to nothing: no bytes to keep
        std::string loss;
        if (IsAsLastSeen(readErr, theirText) || readErr == ENOENT)
        {
            damaged = readErr == 0 && fileDamaged > 0;
            loss = fileLoss;
        }
        else
        {
            // Someone else wrote the file since we read it (or we could not
            // read it then): take its presets as they are now and put ours
            // among them.
            std::vector<std::string> theirs;
            const FileRead read = ReadInto(theirText, userPresetPath, &theirs);
            damaged = read.damaged > 0;
            loss = read.loss;
            const bool whole = ReadWhole(theirText, read.damaged, read.closed,
                                         SameInode(now, fileId), fileClosed, theirs, fileEntries);
            if (!whole && gKoLogLevel >= 2)
                KoLog2(kTag, "%s could not be read whole: the presets it lacks are kept",
                       userPresetPath.c_str());
            emptied = !whole && theirText.empty();
            plan = PlanMerge(ours, fileEntries, theirs, whole);
            merged = Merge(plan, ours, theirs);
        }

        const std::string text = PresetFileJoin(merged);
        if ((int64_t)text.size() > kPresetFileMaxSize)
            return failNamingKept(TooLarge(text.size()));

        if (damaged)
        {
            const KoPresetResult r = KeepBackup(theirText, &kept);
            if (!r.ok)
                return r;
        }

        const int stale = PresetFileRemoveStaleTemps(userPresetPath);
        if (stale > 0 && gKoLogLevel >= 2)
            KoLog2(kTag, "removed %d temporary files of saves that did not finish", stale);
        // The last look before the rename: a lock that is no longer the lock
        // (removed or replaced meanwhile), or a file that is no longer the one
        // merged, means that another save went in between, and this one
        // starts again.
        const auto stillAsMerged = [&]
        {
            std::string nowText;
            PresetFileId nowId;
            if (!lock.Holds())
                return EAGAIN;
            const int e = PresetFileReadAll(userPresetPath, &nowText, &nowId);
            return e == readErr && (e != 0 || nowText == theirText) ? 0 : EAGAIN;
        };
        PresetFileId written;
        err = PresetFileWriteAtomic(userPresetPath, text, &written, stillAsMerged);
        lock.Release();
        if (err == EAGAIN && attempt < kSaveTries)
        {
            if (gKoLogLevel >= 3)
                KoLog3(kTag, "another program saved %s meanwhile: merging again",
                       userPresetPath.c_str());
            continue;
        }
        if (err == EAGAIN)
            return failNamingKept("other programs kept changing " + userPresetPath +
                                  " or its lock " + lock.LockPath() +
                                  " while this one saved; nothing was saved, try again");
        if (err != 0)
            return failNamingKept("cannot write " + userPresetPath + ": " + std::strerror(err));

        SeenFile(written, text, true);
        if (merged != ours)
        {
            // Show what the file holds now, the other writer's presets
            // included. The current preset stays the one the user chose,
            // wherever the merge put it: another preset with the same values
            // is not it.
            const Chosen chosen = TakeChosen();
            const int cur = chosen.user;
            ClearUserLists();
            ReadInto(text, userPresetPath, nullptr);
            AdjustAfterLoad();
            int stays = -1;
            if (cur >= 0 && (size_t)cur < plan.keepOurs.size() && plan.keepOurs[(size_t)cur])
                stays = (int)std::count(plan.keepOurs.begin(), plan.keepOurs.begin() + cur, true);
            RestoreChosen(chosen, stays);
        }
        fileEntries = UserPresetEntries();
        KoPresetResult done;
        if (damaged)
            done.message = loss + ". The file as it was is kept in " + kept + ".";
        else if (emptied)
            done.message = userPresetPath +
                           " was found empty, cut short: no preset was taken as removed, and "
                           "those it held are in it again.";
        return done;
    }
}

KoPresetResult KoPresetBanks::KeepBackup(const std::string& bytes, std::string* kept)
{
    // A save that will be refused keeps no backup: each try would leave
    // another copy of the whole file. One that is tried again finds its
    // backup there.
    int err = PresetFileMayReplace(userPresetPath);
    if (err != 0)
        return Fail("cannot write " + userPresetPath + ": " + std::strerror(err));
    if (PresetFileFindBackup(userPresetPath, bytes, kept))
    {
        if (gKoLogLevel >= 3)
            KoLog3(kTag, "the preset file as it is was kept before as %s", kept->c_str());
        return {};
    }
    err = PresetFileWriteBackup(userPresetPath, bytes, kept);
    if (err != 0)
        return Fail("cannot keep a backup of " + userPresetPath + ": " + std::strerror(err) +
                    "; it was not replaced");
    if (gKoLogLevel >= 2)
        KoLog2(kTag, "kept the preset file that could not be read whole as %s", kept->c_str());
    return {};
}

size_t KoPresetBanks::UserPresetsSize() const
{
    return FormatUserPresets().size();
}

KoPresetResult KoPresetBanks::SaveUserPresets()
{
    KoPresetResult result = WriteUserFile();
    OnUserPresetsSaved();
    return result;
}

//==============================================================================
KoPresetResult KoPresetBanks::SaveCurrentPreset()
{
    KoPresetMgr* g = GetMainGroup();
    if (g == nullptr || g->curPreset < g->GetNumFactory() || g->name == nullptr || g->name[0] == 0)
        return {};
    // Saving into the list as it was read could write into a preset another
    // program has renamed or removed since.
    const p_tag* chosen = g->GetPreset(g->curPreset);
    const std::string chosenName = chosen->name != nullptr ? chosen->name : "";
    if (!RefreshUserPresets())
        return Fail("the preset \"" + chosenName + "\" is no longer in " + userPresetPath +
                    " (another program renamed or removed it); nothing was saved. Save As keeps "
                    "these settings as a new preset.");
    if (g->curPreset < g->GetNumFactory())
        return {};
    Snapshot before;
    if (!TakeSnapshot(&before))
        return Fail("no memory to save the preset");
    if (!g->StoreBankInUserPreset(g->curPreset))
        return {};
    g->nameModified = false;
    const std::string presetName = g->GetPreset(g->curPreset)->name;
    g->SetName(presetName.c_str());
    g->needsNameUpdate = false;
    return SaveOrTakeBack(&before);
}

KoPresetResult KoPresetBanks::SaveAsNewPreset(const char* presetName)
{
    // A preset without a name could never be saved into: Save needs a name
    // to show.
    if (presetName == nullptr || presetName[0] == 0)
        return Fail("a preset needs a name; nothing was saved. Type one in Save As.");
    KoPresetMgr* g = GetMainGroup();
    const p_tag* bank = GetCurBank();
    if (g == nullptr || bank == nullptr)
        return Fail("no preset group to save into");
    Snapshot before;
    if (!TakeSnapshot(&before))
        return Fail("no memory for the new preset");
    const int32_t count = std::max(plugDef.numParams, 0);
    auto* p = static_cast<p_tag*>(LibAllocClear(sizeof(p_tag)));
    if (p != nullptr)
    {
        p->name = PresetCopyText(presetName);
        p->plug = PresetCopyText(plugDef.name);
        p->version = plugDef.productVersion;
        p->numParam = count;
        p->values = static_cast<float*>(LibAllocClear((size_t)std::max(count, 1) * sizeof(float)));
    }
    if (p == nullptr || p->name == nullptr || p->plug == nullptr || p->values == nullptr)
    {
        PresetFree(p);
        return Fail("no memory for the new preset");
    }
    if (bank->values != nullptr)
        std::memcpy(p->values, bank->values,
                    (size_t)std::max(std::min(bank->numParam, count), 0) * sizeof(float));
    if (!g->AddUserPreset(p))
        return Fail("no memory for the new preset");
    if (const size_t size = UserPresetsSize(); (int64_t)size > kPresetFileMaxSize)
    {
        PresetFree(g->GetUserList().back());
        g->GetUserList().pop_back();
        return Fail(TooLarge(size));
    }
    g->curPreset = g->GetNumFactory() + g->GetNumUser() - 1;
    g->SetName(p->name);
    g->nameModified = false;
    return SaveOrTakeBack(&before);
}

KoPresetResult KoPresetBanks::ImportUserPresets(const std::string& path)
{
    if (PresetFileIsUserFile(userPresetPath, path))
        return Fail(path + " is the user preset file itself: importing it would add each of its "
                           "presets a second time. Nothing was imported.");
    Snapshot taken;
    if (!TakeSnapshot(&taken))
        return Fail("no memory to import " + path);
    // Each list once: a group that shares another's list holds none.
    const auto userPresets = [this]
    {
        size_t n = 0;
        for (const KoPresetMgr* g : groups)
            n += g->shared ? 0 : g->userList.size();
        return n;
    };
    const size_t had = userPresets();
    // A file that cannot be opened changes nothing, so nothing is written.
    FileRead read;
    const int err = AppendFromFile(path, &read);
    if (err != 0)
        return Fail("cannot read " + path + ": " + std::strerror(err));
    const size_t came = userPresets() - had;
    if (const size_t size = UserPresetsSize(); came == 0 || (int64_t)size > kPresetFileMaxSize)
    {
        // Nothing came in, or, written, the file would be more than the
        // reader takes (every preset in it would be lost to the next read):
        // the lists stay as they were.
        RestoreSnapshot(&taken);
        if (came > 0)
            return Fail(TooLarge(size));
        return Fail(read.damaged > 0 ? read.error
                                     : path + " holds no presets; nothing was imported");
    }
    AdjustAfterLoad();
    KoPresetResult saved = SaveOrTakeBack(&taken);
    if (!saved.ok)
        return saved;
    // Done, though not all of it: the user hears how many came in and what
    // the rest cost, under the command's own name.
    KoPresetResult done;
    if (read.damaged > 0)
        done.message =
            (came == 1 ? std::string("1 preset was") : std::to_string(came) + " presets were") +
            " imported; " + read.error;
    if (!saved.message.empty())
        done.message += (done.message.empty() ? "" : "\n\n") + saved.message;
    return done;
}

KoPresetResult KoPresetBanks::ExportUserPresets(const std::string& path) const
{
    if (PresetFileIsUserFileOrKin(userPresetPath, path))
        return Fail(path + " is the user preset file, its lock file or one of its backups; "
                           "nothing was exported. Choose another file.");
    const int err = PresetFileWriteAtomic(path, FormatUserPresets());
    if (err != 0)
        return Fail("cannot write " + path + ": " + std::strerror(err));
    return {};
}

bool KoPresetBanks::CopyUserPresets(std::vector<p_tag*>* copy, std::vector<std::string>* base)
{
    RefreshUserPresets();
    copy->clear();
    if (base != nullptr)
        base->clear();
    const KoPresetMgr* g = GetMainGroup();
    if (g == nullptr)
        return true;
    for (const p_tag* p : g->GetListHolder()->userList)
    {
        p_tag* c = nullptr;
        if (!PresetCopy(p, &c))
        {
            for (p_tag* q : *copy)
                PresetFree(q);
            copy->clear();
            return false;
        }
        copy->push_back(c);
    }
    if (base != nullptr)
        *base = EntriesOf(*copy);
    const int cur = g->shared ? -1 : CurrentUserIndex();
    managedChosen = cur >= 0 && (size_t)cur < copy->size() ? (*copy)[(size_t)cur] : nullptr;
    managing = true;
    return true;
}

KoPresetResult KoPresetBanks::ReplaceUserPresets(std::vector<p_tag*>* list,
                                                 const std::vector<std::string>* base)
{
    KoPresetMgr* g = GetMainGroup();
    if (g == nullptr)
    {
        for (p_tag* p : *list)
            PresetFree(p);
        list->clear();
        return Fail("no preset group to keep the presets in");
    }
    // The record the window deleted is no longer in its list (and its
    // address may belong to a later record).
    const bool follow = managing;
    managing = false;
    if (std::find(list->begin(), list->end(), managedChosen) == list->end())
        managedChosen = nullptr;
    Snapshot before;
    if (!TakeSnapshot(&before))
    {
        for (p_tag* p : *list)
            PresetFree(p);
        list->clear();
        return Fail("no memory to keep the presets");
    }
    if (base != nullptr)
        KeepOthersChanges(list, *base);
    const auto at = std::find(list->begin(), list->end(), managedChosen);
    const int stands =
        managedChosen != nullptr && at != list->end() ? (int)(at - list->begin()) : -1;
    const Chosen chosen = TakeChosen();
    g->ClearUserList();
    for (p_tag* p : *list)
        g->AddUserPreset(p);
    list->clear();
    g->curPreset = std::max(0, std::min(g->curPreset, g->GetTotal() - 1));
    KoPresetResult result = SaveOrTakeBack(&before);
    if (!result.ok)
        return result;
    if (follow)
    {
        // Where the window put the current preset, not whatever took its
        // index.
        RestoreChosen(chosen, stands);
        return result;
    }
    g->needsNameUpdate = true;
    g->UpdatePresetName();
    return result;
}

void KoPresetBanks::KeepOthersChanges(std::vector<p_tag*>* list,
                                      const std::vector<std::string>& base)
{
    // The user list may have been read again since the copy was made (another
    // editor of the process saved): what that save changed is not the
    // caller's to undo. A save from another process shows up in the file
    // instead, and the write merges it.
    std::vector<p_tag*>& current = GetMainGroup()->GetUserList();
    const MergePlan plan = PlanMerge(EntriesOf(*list), base, EntriesOf(current));
    std::vector<p_tag*> merged;
    for (size_t i = 0; i < list->size(); ++i)
    {
        if (plan.keepOurs[i])
            merged.push_back((*list)[i]);
        else
        {
            if ((*list)[i] == managedChosen)
                managedChosen = nullptr;
            PresetFree((*list)[i]);
        }
    }
    for (size_t j : plan.addTheirs)
    {
        merged.push_back(current[j]);
        current[j] = nullptr; // moved, not freed with the old list
    }
    const size_t dropped = std::count(plan.keepOurs.begin(), plan.keepOurs.end(), false);
    if ((dropped > 0 || !plan.addTheirs.empty()) && gKoLogLevel >= 3)
        KoLog3(kTag, "user presets changed by another editor meanwhile: %d kept, %d removed",
               (int)plan.addTheirs.size(), (int)dropped);
    *list = std::move(merged);
}

//==============================================================================
bool KoPresetBanks::RefreshUserPresets()
{
    std::string text;
    PresetFileId id;
    const int err = PresetFileReadAll(userPresetPath, &text, &id);
    // A file that is gone gets what this object holds at the next save.
    if (err == ENOENT || IsAsLastSeen(err, text) || (skipped && err == 0 && text == skippedText))
        return true;
    if (err != 0)
    {
        const PresetFileId now = PresetFileStat(userPresetPath);
        if (now != unreadableId && gKoLogLevel >= 2)
            KoLog2(kTag, "cannot read preset file %s: %s; the presets shown stay",
                   userPresetPath.c_str(), std::strerror(err));
        unreadableId = now;
        return true;
    }
    std::vector<std::string> theirs;
    const FileRead read = ReadInto(text, userPresetPath, &theirs);
    if (!ReadWhole(text, read.damaged, read.closed, SameInode(id, fileId), fileClosed, theirs,
                   fileEntries))
    {
        // Reading it would drop what it lacks from the lists, and the next
        // save would then write the file without it.
        skipped = true;
        skippedText = std::move(text);
        if (gKoLogLevel >= 2)
            KoLog2(kTag,
                   "%s could not be read whole: the presets shown stay until a save merges it",
                   userPresetPath.c_str());
        return true;
    }

    // The current preset by its entry (the n-th of equal ones), else by its
    // name: its index may belong to another preset in the file as it is now.
    KoPresetMgr* g = GetMainGroup();
    const Chosen chosen = TakeChosen();
    const int cur = chosen.user;
    std::string entry, name;
    int nth = 0;
    if (cur >= 0)
    {
        const std::vector<p_tag*>& list = g->GetUserList();
        PresetFileAppendEntry(entry, list[(size_t)cur]);
        name = list[(size_t)cur]->name != nullptr ? list[(size_t)cur]->name : "";
        for (int j = 0; j < cur; ++j)
        {
            std::string e;
            PresetFileAppendEntry(e, list[(size_t)j]);
            nth += e == entry ? 1 : 0;
        }
    }
    TakeUserFile(0, std::move(text), id);
    if (cur < 0)
    {
        RestoreChosen(chosen, -1);
        return true;
    }
    const std::vector<p_tag*>& list = g->GetUserList();
    const std::vector<std::string> entries = EntriesOf(list);
    int found = -1;
    for (int j = 0, seen = 0; j < (int)entries.size() && found < 0; ++j)
        if (entries[(size_t)j] == entry && seen++ == nth)
            found = j;
    for (int j = 0; j < (int)list.size() && found < 0; ++j)
        if (list[(size_t)j]->name != nullptr && name == list[(size_t)j]->name)
            found = j;
    RestoreChosen(chosen, found);
    return found >= 0;
}

void KoPresetBanks::RebaseUserPresets(std::vector<p_tag*>* copy, std::vector<std::string>* base)
{
    KoPresetMgr* g = GetMainGroup();
    if (g == nullptr)
        return;
    RefreshUserPresets();
    // Deleted in the window before this: the copies below may take its
    // address.
    if (std::find(copy->begin(), copy->end(), managedChosen) == copy->end())
        managedChosen = nullptr;
    const std::vector<p_tag*>& current = g->GetUserList();
    std::vector<std::string> now = EntriesOf(current);
    if (now == *base)
        return;
    const MergePlan plan = PlanMerge(EntriesOf(*copy), *base, now);
    std::vector<p_tag*> merged;
    for (size_t i = 0; i < copy->size(); ++i)
        if (plan.keepOurs[i])
            merged.push_back((*copy)[i]);
    // Copies first, frees after: a record's address stays its own while the
    // caller looks for its rows again.
    for (size_t j : plan.addTheirs)
        if (p_tag* c = nullptr; PresetCopy(current[j], &c))
            merged.push_back(c);
    for (size_t i = 0; i < copy->size(); ++i)
        if (!plan.keepOurs[i])
        {
            if ((*copy)[i] == managedChosen)
                managedChosen = nullptr;
            PresetFree((*copy)[i]);
        }
    *copy = std::move(merged);
    *base = std::move(now);
}

int KoPresetBanks::CurrentUserIndex() const
{
    const KoPresetMgr* g = GetMainGroup();
    if (g == nullptr)
        return -1;
    const int j = g->curPreset - g->GetNumFactory();
    return j >= 0 && j < g->GetNumUser() ? j : -1;
}

KoPresetBanks::Chosen KoPresetBanks::TakeChosen() const
{
    Chosen c;
    const KoPresetMgr* g = GetMainGroup();
    if (g == nullptr || g->shared)
        return c;
    c.index = g->curPreset;
    c.user = CurrentUserIndex();
    c.modified = g->nameModified && !g->needsNameUpdate;
    c.shown = g->name != nullptr ? g->name : "";
    return c;
}

void KoPresetBanks::RestoreChosen(const Chosen& c, int userNow)
{
    KoPresetMgr* g = GetMainGroup();
    if (g == nullptr || g->shared)
        return;
    if (c.user >= 0 && userNow < 0)
    {
        // The chosen preset is gone: no user preset is current, so Save finds
        // none to write into. A factory preset with these values is still
        // what they are (nobody removes those); else they are unsaved.
        int n = 0;
        g->needsNameUpdate = false;
        if (g->FindMatchingPresetFrom(0, &n) && n < g->GetNumFactory())
        {
            g->curPreset = n;
            g->nameModified = false;
            g->SetName(g->GetPreset(n)->name);
            return;
        }
        g->curPreset = 0;
        g->nameModified = true;
        const bool starred = c.shown.empty() || c.shown.back() == '*';
        g->SetName(starred ? c.shown.c_str() : (c.shown + "*").c_str());
        return;
    }
    const int at = c.user >= 0 ? g->GetNumFactory() + userNow : c.index;
    g->curPreset = std::max(0, std::min(at, g->GetTotal() - 1));
    if (c.modified)
    {
        // Values that matched no preset before the read are not taken for
        // a preset another program saved meanwhile.
        g->nameModified = true;
        g->needsNameUpdate = false;
        g->SetName(c.shown.c_str());
        return;
    }
    g->needsNameUpdate = true;
    g->UpdatePresetName();
}

KoPresetBanks::Snapshot::~Snapshot()
{
    for (Group& g : groups)
        for (p_tag* p : g.list)
            PresetFree(p);
}

bool KoPresetBanks::TakeSnapshot(Snapshot* s) const
{
    for (const KoPresetMgr* g : groups)
    {
        s->groups.emplace_back();
        Snapshot::Group& k = s->groups.back();
        k.curPreset = g->curPreset;
        k.hasName = g->name != nullptr;
        k.name = g->name != nullptr ? g->name : "";
        k.nameModified = g->nameModified;
        k.needsNameUpdate = g->needsNameUpdate;
        if (g->shared)
            continue;
        for (const p_tag* p : g->userList)
        {
            p_tag* c = nullptr;
            if (!PresetCopy(p, &c))
                return false;
            k.list.push_back(c);
        }
    }
    const p_tag* bank = GetCurBank();
    s->hasBankName = bank != nullptr && bank->name != nullptr;
    s->bankName = s->hasBankName ? bank->name : "";
    return true;
}

void KoPresetBanks::RestoreSnapshot(Snapshot* s)
{
    for (size_t i = 0; i < groups.size() && i < s->groups.size(); ++i)
    {
        KoPresetMgr* g = groups[i];
        Snapshot::Group& k = s->groups[i];
        if (!g->shared)
        {
            g->ClearUserList();
            g->userList = std::move(k.list);
            k.list.clear();
        }
        g->curPreset = k.curPreset;
        if (k.hasName)
            g->SetName(k.name.c_str());
        g->nameModified = k.nameModified;
        g->needsNameUpdate = k.needsNameUpdate;
    }
    if (s->hasBankName)
        SetBankName(s->bankName.c_str());
}

KoPresetResult KoPresetBanks::SaveOrTakeBack(Snapshot* s)
{
    KoPresetResult result = SaveUserPresets();
    if (!result.ok)
    {
        // "Nothing was saved" holds for the lists too: a retry, or the next
        // save of something else, must not write this change unasked.
        RestoreSnapshot(s);
        if (gKoLogLevel >= 3)
            KoLog3(kTag, "the change of the failed save was taken back");
    }
    return result;
}
