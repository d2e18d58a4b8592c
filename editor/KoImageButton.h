#pragma once

#include "KoImageStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A button drawn from a film strip: one frame per drawing state (normal,
// mouse over, pressed, disabled, and the same four when toggled on), chosen
// from the strip's frame count. It never takes the keyboard focus.
class KoImageButton : public juce::Button
{
public:
    explicit KoImageButton(KoImageStrip* strip);

    // The drawing state 0..7 (see frames) for the given mouse state.
    int drawingState(bool highlighted, bool down) const;
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

    // Frame number per drawing state: 0 normal, 1 mouse over, 2 pressed,
    // 3 disabled, plus 4 when the toggle state is on.
    int frames[8] = {};
    KoImageStrip* strip;
    // A disabled button shows its normal frame rather than the disabled one.
    bool disabledUsesNormalFrame = false;
};
