#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One picture of the art and the file name it is stored under.
struct ArtFile
{
    juce::String name;
    juce::Image image;
};

using ArtFiles = std::vector<ArtFile>;

// Writes image as a PNG file, replacing any file of that name. JUCE's writer
// stores no time or other varying chunk, so equal pixels give equal bytes.
bool PngOutWrite(const juce::Image& image, const juce::File& file);
