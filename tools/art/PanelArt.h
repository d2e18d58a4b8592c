#pragma once

#include "ArtFonts.h"
#include "PngOut.h"

// The editor's 561 x 295 panel, behind every widget: the toolbar's strip
// with the preset-name box and the product's name, the limiter and dither
// plates with their titles, the dark boxes under every text, the meter wells
// with their unlit segments and scales, the fader slots with their ticks, the
// labels, and the plot's screen with the 96 kHz grid.
namespace PanelArt
{
juce::Image Draw(const ArtFonts& fonts);

void Add(ArtFiles& files, const ArtFonts& fonts);
} // namespace PanelArt
