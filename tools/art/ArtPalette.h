#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours of the editor's art: a graphite panel, light-grey labels, one
// amber accent for the states that are on, and the meter colours.
namespace ArtPalette
{
// Panel and its plates.
const juce::Colour panelTop{0xff34373c};
const juce::Colour panelBottom{0xff25272b};
const juce::Colour plateTop{0xff2e3136};
const juce::Colour plateBottom{0xff222428};
const juce::Colour plateEdge{0xff17181b};
const juce::Colour highlight{0x1effffff};
const juce::Colour toolbarTop{0xff27292d};
const juce::Colour toolbarBottom{0xff1b1c1f};

// Recessed boxes: text readouts, meter wells, fader slots, the plot.
const juce::Colour well{0xff0e0f11};
const juce::Colour wellEdgeDark{0xff070808};
const juce::Colour wellEdgeLight{0x30ffffff};
const juce::Colour lcd{0xff0b1013};

// Texts.
const juce::Colour label{0xffc9cdd3};
const juce::Colour labelDim{0xff8b9199};
const juce::Colour scale{0xff7d848c};
const juce::Colour tick{0xff5c636b};

// Buttons.
const juce::Colour faceTop{0xff4a4e55};
const juce::Colour faceBottom{0xff35383e};
const juce::Colour facePressedTop{0xff2a2c31};
const juce::Colour facePressedBottom{0xff34373c};
const juce::Colour faceEdge{0xff121315};
const juce::Colour accent{0xffffae3d};
const juce::Colour accentText{0xffffd08a};
const juce::Colour ledOff{0xff3b3530};

// Value fonts.
const juce::Colour fontBlue{0xff9fd3ff};
const juce::Colour fontRed{0xffff5f52};
const juce::Colour fontNegInk{0xff0b1013};

// Meters.
const juce::Colour meterGreen{0xff3fd46e};
const juce::Colour meterAmber{0xffffb02e};
const juce::Colour meterRed{0xffff4336};
const juce::Colour meterGr{0xff4ba3ff};

// Noise-shape plot.
const juce::Colour plotFill{0xff0d1315};
const juce::Colour plotGrid{0xff233036};
const juce::Colour plotGridZero{0xff3b4d56};
const juce::Colour plotLabel{0xff7f8c94};
} // namespace ArtPalette
