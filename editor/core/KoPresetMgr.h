#pragma once

#include "Preset.h"

#include <cstdint>
#include <vector>

struct KoPluginDef;
class KoPresetBanks;

// A preset group: the factory presets of a run of consecutive parameters
// followed by the user presets, a current index into that combined list, and
// the name the toolbar shows for the current values (the matching preset's
// name, or the last one with "*" when nothing matches). The editor owns one
// group over every parameter, the main group; its owner (the plug-in preset
// manager) holds the A/B bank the group compares with its presets and
// applies a loaded preset to the processor. Message thread only.
class KoPresetMgr
{
public:
    // A group over parameters firstParam .. firstParam + numParams - 1 (by
    // default every parameter of the product), with one factory record per
    // row of the definition's factory table.
    explicit KoPresetMgr(const KoPluginDef& def, int32_t firstParam = 0, int32_t numParams = -1);
    ~KoPresetMgr();
    KoPresetMgr(const KoPresetMgr&) = delete;
    KoPresetMgr& operator=(const KoPresetMgr&) = delete;

    //==========================================================================
    // The combined list: factory presets 0 .. F-1, then the user presets.
    int32_t GetNumFactory() const { return (int32_t)factoryList.size(); }
    int32_t GetNumUser() const;
    int32_t GetTotal() const { return GetNumFactory() + GetNumUser(); }
    // The group whose user list this one uses (itself unless shared).
    KoPresetMgr* GetListHolder();
    const KoPresetMgr* GetListHolder() const;
    std::vector<p_tag*>& GetUserList() { return GetListHolder()->userList; }
    // The preset at index, clamped into the list; null only without presets.
    p_tag* GetPreset(int index);
    // True when this is its owner's first group.
    bool IsMainGroup() const;

    //==========================================================================
    // Searches from start for a preset equal to the owner's current bank
    // (within 0.001 in normalised control units); *found is its index.
    bool FindMatchingPresetFrom(int start, int* found);
    // Recomputes curPreset, name and nameModified when needsNameUpdate is set.
    void UpdatePresetName();
    // Loads preset curPreset into the parameters through the owner (one undo
    // step) and makes its name current.
    void PutCurPreset();
    // The toolbar's arrows: the neighbouring preset, wrapping, then loaded.
    void PreviousPreset();
    void NextPreset();
    // A preset menu choice: index clamped into the list, then loaded.
    void SelectPreset(int index);

    //==========================================================================
    // Replaces the displayed name; the main group gives it to the bank too.
    // False (the old name kept) when memory runs out.
    bool SetName(const char* text);
    const char* GetName() const { return name; }
    // Makes a preset fit the group: one that holds fewer than numParams
    // values gets the rest from the first factory preset ("Default").
    bool FitPreset(p_tag* preset) const;
    // Appends a user preset, fitted, to the user list, which owns it from
    // then on; false (and the preset freed) when memory runs out.
    bool AddUserPreset(p_tag* preset);
    // Frees every user preset of the list and empties it.
    void ClearUserList();
    // Copies the owner's current bank into user preset index (only the
    // values the preset holds). False outside the user presets.
    bool StoreBankInUserPreset(int index);

    //==========================================================================
    const char* plugName; // not owned: the definition's name
    int32_t firstParam;
    int32_t numParams;
    int32_t curPreset = 0;
    std::vector<p_tag*> factoryList; // owned
    std::vector<p_tag*> userList;    // owned; used only when shared is false
    bool shared = false;
    KoPresetMgr* sharedWith = nullptr;
    KoPresetBanks* owner = nullptr; // set by the editor
    char* name = nullptr;           // owned; "" after construction
    bool needsNameUpdate = false;
    bool nameModified = false;
};

// Replaces a preset's name with a copy of text; false (the old name kept)
// when memory runs out. For the Rename dialog's working copy.
bool PresetSetName(p_tag* preset, const char* text);
