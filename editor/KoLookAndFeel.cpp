/*
 * Rotary sliders that are not KoImageKnobs draw nothing here, as the base drawing is never called.
 */
#include "KoLookAndFeel.h"

#include "KoImageKnob.h"

void KoLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height,
                                     float sliderPos, float, float, juce::Slider& slider)
{
    if (auto* knob = dynamic_cast<KoImageKnob*>(&slider))
        knob->draw(g, x, y, width, height, sliderPos);
}
