#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A film strip: one image cut into a grid of equal frames, from which buttons,
// fader thumbs and knobs pick their pictures. Owned by value by the editor or
// toolbar that loads it; widgets hold plain pointers to it.
struct KoImageStrip
{
    // Reads the image and derives the grid. columns or rows 0 means "square
    // frames along the other"; both 0 means one frame. A file that cannot be
    // read is logged and leaves a blank strip of one frame.
    void load(const juce::File& file, int columns, int rows);

    // The frame shown for frame number n (first and used frames applied),
    // always one of the strip's frames.
    int pickFrame(int n) const;
    // Where frame f lies in the image, at the strip's frame size.
    juce::Rectangle<int> frameBounds(int f) const;
    // Draws frame number n scaled into dest at the context's opacity.
    void drawFrame(juce::Graphics& g, int n, juce::Rectangle<int> dest) const;

    int frameWidth = 0;
    int frameHeight = 0;
    int columns = 1;
    int rows = 1;
    int frameCount = 1;
    int firstFrame = 0;
    int usedFrames = 1;
    // false: frames run down each column first; true: along each row first.
    bool rowMajor = false;
    juce::Image image;
};
