#pragma once

#include "PngOut.h"

// The meters' fully lit images, as tall as the meters (the bars copy rows of
// them unscaled): the level meter green to amber to red from -36 dB at the
// bottom to 0 dB at the top, the gain-reduction meter blue. Every third row
// is a little darker, an LED ladder that never drops a row, so that the
// one-pixel peak line copied from the image always shows.
namespace MeterArt
{
// Colour of the level meter at dB, lit or as the dim unlit segment the panel
// shows beneath.
juce::Colour LevelColour(float db);

// Draws a lit meter column into area (rows counted from area's bottom).
void DrawColumn(juce::Graphics& g, juce::Rectangle<int> area, bool gainReduction, float brightness);

void Add(ArtFiles& files);
} // namespace MeterArt
