#pragma once

#include "KoImageStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary slider drawn from a film strip by KoLookAndFeel: the frame follows
// the slider's position, the first frame at the start, the last at the end.
class KoImageKnob : public juce::Slider
{
public:
    explicit KoImageKnob(KoImageStrip* strip = nullptr);

    // Draws the frame for position pos (0..1) scaled into the given area;
    // nothing when the knob is disabled or has no strip.
    void draw(juce::Graphics& g, int x, int y, int width, int height, float pos);
    // The frame number drawn for position pos.
    int frameFor(float pos) const;

    KoImageStrip* strip;
};
