/*
 * Implements one preset group: a slice of the plug-in's parameters (firstParam, numParams) with
 * factory presets built from the plug-in definition and a user list that may be held by another
 * group it shares with. Loading a preset sends its values through the owning KoPresetBanks' edit
 * tracking as one undo step, then sets the shown name and tells the owner. Matching compares the
 * current bank's values, mapped to control values, with each preset, so that the name can show a
 * preset or be starred as modified. The group frees its factory records and its own user list;
 * records come from LibAlloc and go through PresetFree.
 */
#include "KoPresetMgr.h"

#include "KoPluginDef.h"
#include "KoPresetBanks.h"
#include "log/KoLog.h"
#include "util/LibAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
const char kTag[] = "KoPresetMgr";

// Copies count values of the row starting at first; a row without values leaves the cleared
// values. On any failed allocation the partial record is freed and null returned.
p_tag* NewFactoryRecord(const KoPluginDef& def, const KoFactoryPreset& row, int32_t first,
                        int32_t count)
{
    auto* p = static_cast<p_tag*>(LibAllocClear(sizeof(p_tag)));
    if (p == nullptr)
        return nullptr;
    p->name = PresetCopyText(row.name);
    p->plug = PresetCopyText(def.name);
    p->version = def.productVersion;
    p->numParam = count;
    if (count > 0)
        p->values = static_cast<float*>(LibAllocClear((size_t)count * sizeof(float)));
    if (p->name == nullptr || p->plug == nullptr || (count > 0 && p->values == nullptr))
    {
        PresetFree(p);
        return nullptr;
    }
    if (row.values != nullptr && count > 0)
        std::memcpy(p->values, row.values + first, (size_t)count * sizeof(float));
    return p;
}
} // namespace

// firstParam is clamped into 0..def.numParams, and a negative count takes every parameter after
// it, else count is capped to what remains: numParams 10, first 4, count 8 gives room 6 and
// numParams 6. A factory preset without memory is skipped and logged, so the factory list can be
// shorter than the definition's.
KoPresetMgr::KoPresetMgr(const KoPluginDef& def, int32_t first, int32_t count)
    : plugName(def.name), firstParam(std::clamp(first, 0, std::max(def.numParams, 0))), numParams(0)
{
    const int32_t room = std::max(def.numParams, 0) - firstParam;
    numParams = count < 0 ? room : std::min(count, room);
    for (int32_t i = 0; i < def.numFactoryPresets && def.factoryPresets != nullptr; ++i)
    {
        if (p_tag* p = NewFactoryRecord(def, def.factoryPresets[i], firstParam, numParams))
            factoryList.push_back(p);
        else if (gKoLogLevel >= 1)
            KoLog1(kTag, "no memory for factory preset %d", (int)i);
    }
    name = PresetCopyText("");
}

KoPresetMgr::~KoPresetMgr()
{
    if (gKoLogLevel >= 3)
        KoLog3(kTag, "~KoPresetMgr");
    for (p_tag* p : factoryList)
        PresetFree(p);
    // Only its own list: a group that shares another's list must not free it,
    // since that group may be gone already.
    for (p_tag* p : userList)
        PresetFree(p);
    LibFree(name);
}

int32_t KoPresetMgr::GetNumUser() const
{
    return (int32_t)GetListHolder()->userList.size();
}

KoPresetMgr* KoPresetMgr::GetListHolder()
{
    return const_cast<KoPresetMgr*>(static_cast<const KoPresetMgr*>(this)->GetListHolder());
}

// Follows sharedWith while the group is shared and returns the last group reached, which is this
// one when nothing is shared.
const KoPresetMgr* KoPresetMgr::GetListHolder() const
{
    const KoPresetMgr* g = this;
    // Bounded, so that a loop of shared groups cannot hang the editor.
    for (int hops = 0; g->shared && g->sharedWith != nullptr && hops < 64; ++hops)
        g = g->sharedWith;
    return g;
}

// The index is clamped into the combined list, factory presets first: with 3 factory presets,
// index 4 is user preset 1 of the list holder.
p_tag* KoPresetMgr::GetPreset(int index)
{
    const int total = GetTotal();
    if (total == 0)
        return nullptr;
    index = std::clamp(index, 0, total - 1);
    const int f = GetNumFactory();
    return index < f ? factoryList[(size_t)index] : GetUserList()[(size_t)(index - f)];
}

bool KoPresetMgr::IsMainGroup() const
{
    return owner != nullptr && owner->GetMainGroup() == this;
}

// Fails when the bank does not cover this group's slice. The search starts at start and runs
// through factory presets, then user presets; a start past the factory presets begins the user
// list at start - f. Values match within 0.001 in control units.
bool KoPresetMgr::FindMatchingPresetFrom(int start, int* found)
{
    if (owner == nullptr)
        return false;
    const p_tag* bank = owner->GetCurBank();
    if (bank == nullptr || bank->values == nullptr || bank->numParam < firstParam + numParams)
        return false;
    auto matches = [&](const p_tag* p)
    {
        if (p == nullptr || p->values == nullptr || p->numParam < numParams)
            return false;
        for (int32_t k = 0; k < numParams; ++k)
        {
            const int32_t i = firstParam + k;
            const float d =
                owner->MapParamToCtl(i, bank->values[i]) - owner->MapParamToCtl(i, p->values[k]);
            // Written as "not within" so that a NaN on either side is a difference.
            if (!((double)std::fabs(d) <= 0.001))
                return false;
        }
        return true;
    };
    const int f = GetNumFactory();
    const int u = GetNumUser();
    for (int i = std::max(start, 0); i < f; ++i)
        if (matches(factoryList[(size_t)i]))
        {
            *found = i;
            return true;
        }
    const auto& users = GetUserList();
    for (int j = std::max(start - f, 0); j < u; ++j)
        if (matches(users[(size_t)j]))
        {
            *found = f + j;
            return true;
        }
    return false;
}

// Searches from the current preset first so that, among equal presets, the current one stays
// chosen, then from the start. Without a match the main group stars the bank's name and another
// group its own name, unless that is empty or already ends in a star.
void KoPresetMgr::UpdatePresetName()
{
    if (!needsNameUpdate)
        return;
    needsNameUpdate = false;
    int n = 0;
    if (FindMatchingPresetFrom(curPreset, &n) || FindMatchingPresetFrom(0, &n))
    {
        nameModified = false;
        curPreset = n;
        const p_tag* p = GetPreset(n);
        const std::string text = p->name != nullptr ? p->name : "";
        SetName(text.c_str());
        return;
    }
    nameModified = true;
    const bool main = IsMainGroup();
    const p_tag* bank = main ? owner->GetCurBank() : nullptr;
    const char* base = main ? (bank != nullptr ? bank->name : nullptr) : name;
    if (base == nullptr || base[0] == 0 || base[std::strlen(base) - 1] == '*')
        return;
    // No fixed buffer: a long name keeps its whole text and gets its star.
    const std::string starred = std::string(base) + "*";
    SetName(starred.c_str());
}

// Only the values the preset has are sent, between one StartEdit and EndEdit, so the load is one
// undo step. The name is set after the values; AdjustAfterLoad runs only for a main group that has
// other groups, then OnPresetLoad.
void KoPresetMgr::PutCurPreset()
{
    p_tag* preset = GetPreset(curPreset);
    if (gKoLogLevel >= 3)
        KoLog3(kTag, "PutCurPreset %d (%s)", (int)curPreset,
               preset != nullptr && preset->name != nullptr ? preset->name : "");
    if (preset == nullptr)
        return;
    const std::string presetName = preset->name != nullptr ? preset->name : "";
    if (owner != nullptr)
    {
        // Copied first: a value the preset lacks is never read.
        std::vector<float> values((size_t)numParams, 0.0f);
        const int32_t have = preset->values != nullptr ? std::min(preset->numParam, numParams) : 0;
        std::copy(preset->values, preset->values + std::max(have, 0), values.begin());
        owner->StartEdit();
        for (int32_t k = 0; k < have; ++k)
            owner->SetEditParam(firstParam + k, values[(size_t)k], false);
        owner->EndEdit();
    }
    SetName(presetName.c_str());
    nameModified = false;
    needsNameUpdate = false;
    if (owner != nullptr)
    {
        const bool main = IsMainGroup();
        if (main && owner->GetGroups().size() > 1)
            owner->AdjustAfterLoad();
        owner->OnPresetLoad(main);
    }
}

void KoPresetMgr::PreviousPreset()
{
    const int old = curPreset;
    // From 0 wraps to the last preset; with no presets curPreset becomes -1 and PutCurPreset finds
    // nothing to load.
    curPreset = old <= 0 ? GetTotal() - 1 : old - 1;
    PutCurPreset();
}

void KoPresetMgr::NextPreset()
{
    const int old = curPreset;
    // From the last preset wraps to 0, which is also where an empty list lands.
    curPreset = old >= GetTotal() - 1 ? 0 : old + 1;
    PutCurPreset();
}

void KoPresetMgr::SelectPreset(int index)
{
    // Clamped to 0..total-1, or 0 when there are no presets.
    curPreset = std::min(std::max(index, 0), std::max(GetTotal() - 1, 0));
    PutCurPreset();
}

// Without memory for the copy the old name stays and false is returned; the main group mirrors the
// name into the bank.
bool KoPresetMgr::SetName(const char* text)
{
    char* copy = PresetCopyText(text);
    if (copy == nullptr)
    {
        if (gKoLogLevel >= 1)
            KoLog1(kTag, "no memory for the preset name");
        return false;
    }
    LibFree(name);
    name = copy;
    if (IsMainGroup())
        owner->SetBankName(name);
    return true;
}

// A preset with enough values is left as it is, even if it has more. A shorter one gets a new
// array: its own values, then the rest from the first factory preset, or zeros when there is none.
// With numParams 5 and 3 values, values 3 and 4 come from factory preset 0.
bool KoPresetMgr::FitPreset(p_tag* preset) const
{
    if (preset->numParam >= numParams && (preset->values != nullptr || numParams == 0))
        return true;
    auto* values = static_cast<float*>(LibAllocClear((size_t)numParams * sizeof(float)));
    if (values == nullptr)
        return false;
    const int32_t have = preset->values != nullptr ? std::max(preset->numParam, 0) : 0;
    if (have > 0)
        std::memcpy(values, preset->values, (size_t)have * sizeof(float));
    const p_tag* def = factoryList.empty() ? nullptr : factoryList[0];
    if (def != nullptr && def->values != nullptr)
        std::memcpy(values + have, def->values + have, (size_t)(numParams - have) * sizeof(float));
    LibFree(preset->values);
    preset->values = values;
    preset->numParam = numParams;
    return true;
}

// The preset is freed when it cannot be fitted, so the caller never keeps it after this call.
bool KoPresetMgr::AddUserPreset(p_tag* preset)
{
    if (!FitPreset(preset))
    {
        if (gKoLogLevel >= 1)
            KoLog1(kTag, "no memory for user preset \"%s\"", preset->name ? preset->name : "");
        PresetFree(preset);
        return false;
    }
    preset->link = nullptr;
    GetUserList().push_back(preset);
    return true;
}

// Frees the list holder's list, which for a shared group is another group's.
void KoPresetMgr::ClearUserList()
{
    auto& list = GetUserList();
    for (p_tag* p : list)
        PresetFree(p);
    list.clear();
    list.shrink_to_fit();
}

// index counts factory presets first; only a user preset takes the bank's slice of this group, as
// many values as the preset, the group and the bank all have.
bool KoPresetMgr::StoreBankInUserPreset(int index)
{
    const int j = index - GetNumFactory();
    if (owner == nullptr || j < 0 || j >= GetNumUser())
        return false;
    p_tag* preset = GetUserList()[(size_t)j];
    const p_tag* bank = owner->GetCurBank();
    if (bank == nullptr || bank->values == nullptr || preset->values == nullptr)
        return false;
    const int32_t n = std::min({preset->numParam, numParams, bank->numParam - firstParam});
    if (n > 0)
        std::memcpy(preset->values, bank->values + firstParam, (size_t)n * sizeof(float));
    return true;
}

// The old name is kept when the copy cannot be made.
bool PresetSetName(p_tag* preset, const char* text)
{
    char* copy = PresetCopyText(text);
    if (copy == nullptr)
        return false;
    LibFree(preset->name);
    preset->name = copy;
    return true;
}
