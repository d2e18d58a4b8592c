#include "Ri6Def.h"

#include "Preset.h"
#include "util/LibAlloc.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int kRi6NumParams = 10;
constexpr int kRi6Version = 617;
const char kRi6Name[] = "Brimline 6";

// Enable, Limiter Enable, Threshold dB, Release ms, Output Level dB, Dither
// Enable, Bits, Noise Shape, Mute Dither, Auto Release.
const float kDefault[kRi6NumParams] = {1, 1, -6, 100, -0.1f, 0, 16, 3, 0, 1};
const float kCdMastering[kRi6NumParams] = {1, 1, -6, 100, -0.1f, 1, 16, 3, 0, 1};
const float kDvdMastering[kRi6NumParams] = {1, 1, -6, 100, -0.1f, 1, 24, 10, 0, 1};
const float kTrackSoft[kRi6NumParams] = {1, 1, -6, 100, -0.1f, 0, 16, 1, 0, 1};
const float kTrackMed[kRi6NumParams] = {1, 1, -12, 100, -0.1f, 0, 16, 1, 0, 1};
const float kTrackHard[kRi6NumParams] = {1, 1, -24, 100, -0.1f, 0, 16, 1, 0, 1};

const KoFactoryPreset kRi6Presets[] = {
    {"Default", kDefault},
    {"CD Mastering", kCdMastering},
    {"DVD Mastering", kDvdMastering},
    {"Track Peak Limit Soft", kTrackSoft},
    {"Track Peak Limit Med", kTrackMed},
    {"Track Peak Limit Hard", kTrackHard},
};

char* CopyName(const char* s)
{
    const char* src = s != nullptr ? s : "";
    const size_t n = std::strlen(src) + 1;
    char* d = static_cast<char*>(LibAlloc(n));
    if (d != nullptr)
        std::memcpy(d, src, n);
    return d;
}

// A zeroed record owned by this product, carrying the old preset's name.
p_tag* NewConverted(const p_tag* old)
{
    auto* p = static_cast<p_tag*>(LibAllocClear(sizeof(p_tag)));
    if (p == nullptr)
        return nullptr;
    p->name = CopyName(old->name);
    p->plug = CopyName(kRi6Name);
    p->version = kRi6Version;
    p->numParam = kRi6NumParams;
    p->values = static_cast<float*>(LibAllocClear(sizeof(float) * kRi6NumParams));
    return p;
}

// Copies the first n old values that the old record really holds.
p_tag* Convert(p_tag* old, int n)
{
    if (old == nullptr)
        return nullptr;
    p_tag* p = NewConverted(old);
    if (p == nullptr || p->values == nullptr || old->values == nullptr)
        return p;
    const int count = std::min(n, std::max(old->numParam, 0));
    std::copy(old->values, old->values + count, p->values);
    return p;
}
} // namespace

p_tag* convertBrimline4Preset(p_tag* old)
{
    // Version 4 had no "Auto Release": it stays 0, as do values missing from
    // a short record.
    return Convert(old, kRi6NumParams - 1);
}

p_tag* convertBrimline5Preset(p_tag* old)
{
    return Convert(old, kRi6NumParams);
}

const KoPresetConverter g_BrimlineConverters[2] = {
    {"Brimline", convertBrimline4Preset},
    {"Brimline 5", convertBrimline5Preset},
};

const KoPluginDef gKoRi6Def = {
    kRi6Name, kRi6Presets, 6, kRi6NumParams, 0, kRi6Version, g_BrimlineConverters, 2,
};

const KoPluginDef& gKoPluginDef = gKoRi6Def;
