#pragma once

#include <juce_graphics/juce_graphics.h>

// Bounds of the product editor's children that are not built from its tables
// (editor coordinates). The art program draws the panel beneath these same
// bounds, so it includes this header too.
namespace Ri6Bounds
{
using R = juce::Rectangle<int>;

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

// The reset areas lie over the two readouts of their side.
const R inPeakReset{18, 91, 71, 15};
const R outPeakReset{104, 91, 71, 15};

const R thresholdFaderL{14, 104, 15, 159};
const R thresholdFaderR{82, 104, 15, 159};
const R outputFaderL{100, 104, 15, 159};
const R outputFaderR{168, 104, 15, 159};
const R releaseFader{199, 99, 19, 144};

const R toolbar{0, 0, 561, 30};
const R plot{309, 117, 234, 134};
const R panel{0, 0, 561, 295};
} // namespace Ri6Bounds
