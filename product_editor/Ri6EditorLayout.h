#pragma once

#include "KoMeterBar.h"
#include "Ri6Bounds.h"

#include <juce_graphics/juce_graphics.h>

// The product editor's fixed layout (561 x 295, editor coordinates) and the
// tables its controls are built from. The art program draws the panel for
// these bounds: it shares Ri6Bounds, and keeps its own copy of the tables'
// bounds (tools/art/ArtLayout.h), so a change to a table needs one there.

constexpr int kRi6EditorWidth = 561;
constexpr int kRi6EditorHeight = 295;

// The effect's parameters in the container's order.
enum Ri6Param : int
{
    kRi6Enable = 0,
    kRi6LimiterEnable = 1,
    kRi6Threshold = 2,
    kRi6Release = 3,
    kRi6OutputLevel = 4,
    kRi6DitherEnable = 5,
    kRi6Bits = 6,
    kRi6NoiseShape = 7,
    kRi6MuteDither = 8,
    kRi6AutoRelease = 9,
};

//==============================================================================
// Film strips of the toggles and fader thumbs, loaded in row order.
struct Ri6StripDef
{
    const char* imageFile;
    int columns;
    int rows;
};
constexpr int kRi6NumStrips = 6;
extern const Ri6StripDef gStripDefTab[kRi6NumStrips];

// The rows of gStripDefTab the thumbs use.
enum : int
{
    kRi6StripLeftThumb = 3,
    kRi6StripRightThumb = 4,
    kRi6StripReleaseThumb = 5,
};

// The selector buttons' strip: one column of two frames.
extern const char* const kRi6SelectButtonImage;
extern const char* const kRi6NormalFontImage;
extern const char* const kRi6SelectedFontImage;
extern const char* const kRi6OverFontImage;
extern const char* const kRi6PanelImage;

// Typed value texts; row order is the order of keyboard focus.
struct Ri6EditTextDef
{
    int param;
    int x, y, width, height;
};
constexpr int kRi6NumEditTexts = 3;
extern const Ri6EditTextDef gEditTextTab[kRi6NumEditTexts];

// The row of gEditTextTab that shows "Release": hidden with automatic release.
constexpr int kRi6ReleaseTextRow = 2;

// Toggles: the strip row they draw from, their parameter and bounds.
struct Ri6ButtonDef
{
    int strip;
    int param;
    int x, y, width, height;
};
constexpr int kRi6NumToggles = 4;
extern const Ri6ButtonDef gButtonDefTab[kRi6NumToggles];

// The row of gButtonDefTab that switches "Auto Release".
constexpr int kRi6AutoReleaseRow = 2;

// Stepped selectors: a step button and the value text beside it.
struct Ri6SelectorDef
{
    int param;
    int buttonX, buttonY, buttonWidth, buttonHeight;
    int textX, textY, textWidth, textHeight;
};
constexpr int kRi6NumSelectors = 2;
extern const Ri6SelectorDef gSelectorTab[kRi6NumSelectors];

//==============================================================================
// Meters: every bar spans -36 dB to 0 dB, linear in dB.
constexpr int kRi6MeterTabSize = 7;
extern TableXYEntry gRi6MeterTab[kRi6MeterTabSize];
// Level meters rise from the bottom with a peak line; the gain-reduction
// meter hangs from the top.
extern const KoMeterBarParam gRi6MeterBarParam;
extern const KoMeterBarParam gRi6GainMeterBarParam;

// Reset values, lifetimes and fall of the meter value holders.
constexpr float kRi6LevelResetDb = -96.0f;
constexpr float kRi6GainResetDb = 0.0f;
constexpr int kRi6ReadingHoldMs = 200;
constexpr int kRi6PeakHoldMs = 500;
constexpr float kRi6PeakDecayDbPerSec = 24.0f;
// A reading of silence, and of a limiter gain of 0 or below.
constexpr float kRi6SilenceDb = -144.0f;

// Indexes of the peak reset areas.
enum : int
{
    kRi6ResetInputs = 0,
    kRi6ResetOutputs = 1,
};

// The meter period preference: default and limits, in milliseconds.
constexpr int kRi6MeterMsecDefault = 50;
constexpr int kRi6MeterMsecMin = 20;
constexpr int kRi6MeterMsecMax = 500;
