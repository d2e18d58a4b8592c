#pragma once

#include "ArtDraw.h"

// A film strip of frames stacked in one column, as the editor loads its
// buttons: frame f is drawn by draw(g, f) into a frameWidth x frameHeight
// area at the strip's row f.
template <typename DrawFrame>
juce::Image ArtStrip(int frameWidth, int frameHeight, int frames, DrawFrame draw)
{
    auto image = ArtDraw::NewImage(frameWidth, frameHeight * frames);
    juce::Graphics g(image);
    for (int f = 0; f < frames; ++f)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(0, f * frameHeight, frameWidth, frameHeight);
        g.setOrigin(0, f * frameHeight);
        draw(g, f);
    }
    return image;
}

// Frame meanings of the editor's toggles: a 4-frame strip holds off, off
// pressed, on and on pressed; a 2-frame strip normal and pressed (or on).
struct ToggleFrame
{
    bool on;
    bool pressed;
};

inline ToggleFrame ToggleFrameOf(int frames, int f)
{
    if (frames == 2)
        return {false, f == 1};
    return {f >= 2, (f & 1) != 0};
}
