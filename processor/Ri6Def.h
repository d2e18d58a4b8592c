#pragma once

#include "KoPluginDef.h"

// The definition record of Brimline 6: six factory presets, ten parameters,
// "Enable" at index 0, version 6.17, converters for "Brimline" and
// "Brimline 5" presets.
extern const KoPluginDef gKoRi6Def;

extern const KoPresetConverter g_BrimlineConverters[2];

// A "Brimline" (version 4) preset: its first nine values, "Auto Release" 0.
p_tag* convertBrimline4Preset(p_tag* old);
// A "Brimline 5" preset: its first values up to ten, the others 0.
p_tag* convertBrimline5Preset(p_tag* old);
