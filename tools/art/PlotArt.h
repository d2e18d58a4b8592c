#pragma once

#include "ArtFonts.h"
#include "PngOut.h"

// The noise-shape plot's background: a dark screen with the decibel grid
// (+40 dB at the top of the curve's area, -40 dB at its bottom) and the
// frequency grid of the rate the plot shows. The curve runs linearly in
// frequency from 0 Hz to half the rate over the 199 columns. The image shows
// the 44.1 kHz grid; the panel carries the same screen with the 96 kHz grid
// beneath, for the plots drawn in that wider frame, without the image.
namespace PlotArt
{
// Draws the whole plot view (234 x 134) with its top-left at origin.
void Draw(juce::Graphics& g, juce::Point<int> origin, const ArtFonts& fonts, double rate);

void Add(ArtFiles& files, const ArtFonts& fonts);
} // namespace PlotArt
