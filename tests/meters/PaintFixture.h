#pragma once

// Helpers of the painting tests: images placed in the product's image folder
// of the test's own home, painting a component into an image, and pixels.

#include "KoMeterClock.h"
#include "KoPluginDef.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Where the plug-in looks for its images: the per-user data folder of the
// test's home (data folders of the system come after it).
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

// A transparent image of the component's size with only the component drawn.
inline juce::Image PaintAlone(juce::Component& c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paint(g);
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

// A press on c, as JUCE delivers it.
inline juce::MouseEvent PressOn(juce::Component& c)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {1.0f, 1.0f},
                            juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, now, {1.0f, 1.0f}, now, 1, false);
}

// The meter holders read a clock that stands still at t = 100 s.
class StoppedMeterClock
{
public:
    StoppedMeterClock() : previous(KoMeterClockSet([] { return 100.0; })) {}
    ~StoppedMeterClock() { KoMeterClockSet(previous); }
    StoppedMeterClock(const StoppedMeterClock&) = delete;
    StoppedMeterClock& operator=(const StoppedMeterClock&) = delete;

private:
    KoMeterClockFn previous;
};
