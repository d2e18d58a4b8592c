#include "KoImageKnob.h"

#include <algorithm>
#include <cmath>

KoImageKnob::KoImageKnob(KoImageStrip* s)
    : juce::Slider(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox), strip(s)
{
}

int KoImageKnob::frameFor(float pos) const
{
    const int used = std::max(1, strip != nullptr ? strip->usedFrames : 1);
    // Limited before the conversion: a position out of range or not a number
    // must not make an integer of it.
    const float p = std::isnan(pos) ? 0.0f : std::clamp(pos, 0.0f, 1.0f);
    return std::min((int)((float)used * p), used - 1);
}

void KoImageKnob::draw(juce::Graphics& g, int x, int y, int width, int height, float pos)
{
    if (!isEnabled() || strip == nullptr)
        return;
    strip->drawFrame(g, frameFor(pos), {x, y, width, height});
}
