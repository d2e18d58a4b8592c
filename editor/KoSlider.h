#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A JUCE slider that stands for one host parameter, so that the host can tell
// which parameter it edits.
class KoSlider : public juce::Slider
{
public:
    explicit KoSlider(int index) : paramIndex(index) {}

    int paramIndex;
};
