#pragma once

#include <juce_graphics/juce_graphics.h>

// The panel's own texts are set in DejaVu, read from the font files that the
// setup installs (fonts-dejavu-core), so every machine draws the same pixels.
struct ArtFonts
{
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr bold;

    // Label text: capitals with a little tracking.
    juce::Font Label(float height) const;
    juce::Font Title(float height) const;
    juce::Font Scale(float height) const;
};

// Loads the two faces from folder; false (with a message on stderr) when a
// file is missing or unreadable.
bool ArtFontsLoad(ArtFonts& fonts, const juce::File& folder);
