#pragma once

#include "ArtFonts.h"
#include "PngOut.h"

// The toolbar's nine button strips. Each frame repeats the toolbar's own
// background, which depends on y only, so the buttons sit seamlessly on the
// strip the panel draws.
namespace ToolbarArt
{
// The toolbar's background over area (its top is the toolbar's top).
void Background(juce::Graphics& g, juce::Rectangle<int> area);

void Add(ArtFiles& files, const ArtFonts& fonts);
} // namespace ToolbarArt
