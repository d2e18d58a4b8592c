#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's look and feel: rotary sliders that are KoImageKnobs are
// drawn from their film strip.
class KoLookAndFeel : public juce::LookAndFeel_V2
{
public:
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float rotaryStartAngle, float rotaryEndAngle,
                          juce::Slider& slider) override;
};
