#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Where the editor places its children (editor coordinates, 561 x 295): the
// panel draws beneath each of them what it needs, and the strips are sized to
// the bounds their buttons get, so that no frame is ever scaled.
namespace ArtLayout
{
using R = juce::Rectangle<int>;

const R panel{0, 0, 561, 295};
const R toolbar{0, 0, 561, 30};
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

const R inMeterL{28, 111, 11, 144};
const R inMeterR{71, 111, 11, 144};
const R outMeterL{114, 111, 11, 144};
const R outMeterR{157, 111, 11, 144};
const R grMeter{259, 111, 11, 144};

const R inPeakL{18, 91, 30, 15};
const R inPeakR{59, 91, 30, 15};
const R outPeakL{104, 91, 30, 15};
const R outPeakR{145, 91, 30, 15};
const R grPeak{241, 91, 47, 15};

const R thresholdFaderL{14, 104, 15, 159};
const R thresholdFaderR{82, 104, 15, 159};
const R outputFaderL{100, 104, 15, 159};
const R outputFaderR{168, 104, 15, 159};
const R releaseFader{199, 99, 19, 144};

const R plot{309, 117, 234, 134};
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
