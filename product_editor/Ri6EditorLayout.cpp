/*
 * The editor's build tables: film strips, image files, bounds of value texts, toggles and
 * selectors, and the meter scale shared by every bar.
 */
#include "Ri6EditorLayout.h"

// Rows 0 to 2 hold the toggles' four-frame strips, picked by gButtonDefTab's first field; rows 3
// to 5 are the single-frame fader thumbs.
const Ri6StripDef gStripDefTab[kRi6NumStrips] = {
    {"Kovaro_STANDARD_enablebutton.png", 1, 4},  {"Kovaro_AUTO_button.png", 1, 4},
    {"Kovaro_STANDARD_mutebutton.png", 1, 4},    {"Kovaro_STANDARD_meterslider_L.png", 1, 1},
    {"Kovaro_STANDARD_meterslider_R.png", 1, 1}, {"Kovaro_Standards_faderknob.png", 1, 1},
};

const char* const kRi6SelectButtonImage = "Kovaro_Standards_SelectButton.png";
const char* const kRi6NormalFontImage = "Kovaro_STANDARDS_displayfont_blue.png";
const char* const kRi6SelectedFontImage = "Kovaro_STANDARDS_displayfont_blueneg.png";
const char* const kRi6OverFontImage = "Kovaro_STANDARDS_displayfont_red.png";
const char* const kRi6PanelImage = "Kovaro_BL_panel.png";

// Row 2 must stay Release, the row kRi6ReleaseTextRow names; row order is also the order of
// keyboard focus.
const Ri6EditTextDef gEditTextTab[kRi6NumEditTexts] = {
    {kRi6Threshold, 19, 261, 70, 15},
    {kRi6OutputLevel, 106, 261, 70, 15},
    {kRi6Release, 190, 261, 38, 15},
};

// Row 2 must stay Auto Release (kRi6AutoReleaseRow); both enables draw from strip row 0.
const Ri6ButtonDef gButtonDefTab[kRi6NumToggles] = {
    {0, kRi6LimiterEnable, 8, 37, 58, 32},
    {0, kRi6DitherEnable, 300, 37, 58, 32},
    {1, kRi6AutoRelease, 182, 41, 54, 32},
    {2, kRi6MuteDither, 493, 253, 58, 32},
};

const Ri6SelectorDef gSelectorTab[kRi6NumSelectors] = {
    {kRi6Bits, 363, 72, 32, 32, 298, 76, 64, 24},
    {kRi6NoiseShape, 513, 72, 32, 32, 400, 76, 112, 24},
};

// Seven evenly spaced points 6 dB apart: a position of 0.5 reads -18 dB.
TableXYEntry gRi6MeterTab[kRi6MeterTabSize] = {
    {0.0f, -36.0f},        {1.0f / 6.0f, -30.0f}, {1.0f / 3.0f, -24.0f}, {0.5f, -18.0f},
    {2.0f / 3.0f, -12.0f}, {5.0f / 6.0f, -6.0f},  {1.0f, 0.0f},
};

// The two records differ only in their image and second flag.
const KoMeterBarParam gRi6MeterBarParam = {
    "Kovaro_BL_meter.png", false, false, true, gRi6MeterTab, kRi6MeterTabSize,
};

// showPeak is set, but the gain-reduction bar gets no peak holder: no line.
const KoMeterBarParam gRi6GainMeterBarParam = {
    "Kovaro_BL_meter_att_br.png", false, true, true, gRi6MeterTab, kRi6MeterTabSize,
};
