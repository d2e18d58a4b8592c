#pragma once

// Images placed where the plug-in looks for its own (the "gui" folder of the
// product in the test home's per-user data folder, which comes before any
// folder of the system), and comparing painted images. For JUCE tests.

#include "KoPluginDef.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

inline juce::File TestGuiFile(const juce::String& name)
{
    const char* data = std::getenv("XDG_DATA_HOME");
    return juce::File(data != nullptr ? data : "/nonexistent")
        .getChildFile("Kovaro")
        .getChildFile(gKoPluginDef.name)
        .getChildFile("gui")
        .getChildFile(name);
}

inline void WriteGuiImage(const juce::String& name, const juce::Image& image)
{
    const juce::File file = TestGuiFile(name);
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

inline void RemoveGuiImage(const juce::String& name)
{
    TestGuiFile(name).deleteFile();
}

inline juce::Image Solid(int w, int h, juce::Colour c)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    image.clear(image.getBounds(), c);
    return image;
}

inline bool SamePixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}
