#pragma once

#include "Ri6Bounds.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Where the editor places its children (editor coordinates, 561 x 295): the
// panel draws beneath each of them what it needs, and the strips are sized to
// the bounds their buttons get, so that no frame is ever scaled.
namespace ArtLayout
{
using R = juce::Rectangle<int>;

// The children the editor places by these bounds, shared with it.
using Ri6Bounds::grMeter;
using Ri6Bounds::grPeak;
using Ri6Bounds::inMeterL;
using Ri6Bounds::inMeterR;
using Ri6Bounds::inPeakL;
using Ri6Bounds::inPeakR;
using Ri6Bounds::outMeterL;
using Ri6Bounds::outMeterR;
using Ri6Bounds::outPeakL;
using Ri6Bounds::outPeakR;
using Ri6Bounds::outputFaderL;
using Ri6Bounds::outputFaderR;
using Ri6Bounds::panel;
using Ri6Bounds::plot;
using Ri6Bounds::releaseFader;
using Ri6Bounds::thresholdFaderL;
using Ri6Bounds::thresholdFaderR;
using Ri6Bounds::toolbar;

// The children the editor builds from its tables (product_editor/
// Ri6EditorLayout.cpp): a change there needs one here.

const R presetName{187, 6, 110, 18};
const int toolbarEnd = 397;

const R limiterEnable{8, 37, 58, 32};
const R ditherEnable{300, 37, 58, 32};
const R autoRelease{182, 41, 54, 32};
const R muteDither{493, 253, 58, 32};

const R bitsButton{363, 72, 32, 32};
const R shapeButton{513, 72, 32, 32};
const R bitsText{298, 76, 64, 24};
const R shapeText{400, 76, 112, 24};

const R thresholdText{19, 261, 70, 15};
const R outputText{106, 261, 70, 15};
const R releaseText{190, 261, 38, 15};

// The curve's rectangle inside the plot view, in the view's coordinates.
const R plotArea{23, 11, 199, 103};
const float plotMinDb = -40.0f;
const float plotMaxDb = 40.0f;

// Thumbs: the level faders' pointers are as high as their travel leaves to
// the 144-pixel meters (159 - 144), the release cap as wide as its fader.
const int pointerSize = 15;
const int capWidth = 19;
const int capHeight = 25;

// Meter and level-fader scale: -36 dB at the bottom, 0 dB at the top.
const float meterMinDb = -36.0f;
const float meterMaxDb = 0.0f;

// Release: 1 to 1000 ms on a logarithmic travel.
const float releaseMinMs = 1.0f;
const float releaseMaxMs = 1000.0f;

// y of a level in dB on a meter (the edge between lit and unlit rows).
inline float MeterY(const R& meter, float db)
{
    const float pos = juce::jlimit(0.0f, 1.0f, (db - meterMinDb) / (meterMaxDb - meterMinDb));
    return (float)meter.getBottom() - pos * (float)meter.getHeight();
}

// Centre row of the release cap for a release time in ms.
inline float ReleaseY(float ms)
{
    const float c = std::log(ms / releaseMinMs) / std::log(releaseMaxMs / releaseMinMs);
    const int travel = releaseFader.getHeight() - capHeight;
    return (float)releaseFader.getY() + (float)(capHeight / 2) +
           (float)juce::roundToInt((1.0f - c) * (float)travel) + 0.5f;
}
} // namespace ArtLayout
