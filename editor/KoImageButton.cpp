#include "KoImageButton.h"

namespace
{
// Frames per drawing state for the strips the product draws: two frames
// (off, on), four (off, pressed, on, on pressed) and eight (every state).
const int kFrames2[8] = {0, 0, 1, 0, 1, 1, 1, 1};
const int kFrames4[8] = {0, 0, 1, 0, 2, 2, 3, 2};
const int kFrames8[8] = {0, 1, 2, 3, 4, 5, 6, 7};
} // namespace

KoImageButton::KoImageButton(KoImageStrip* s) : juce::Button({}), strip(s)
{
    setWantsKeyboardFocus(false);
    const int used = strip != nullptr ? strip->usedFrames : 0;
    const int* table = used == 2 ? kFrames2 : used == 4 ? kFrames4 : used == 8 ? kFrames8 : nullptr;
    if (table != nullptr)
        std::copy(table, table + 8, frames);
}

int KoImageButton::drawingState(bool highlighted, bool down) const
{
    int state;
    if (isEnabled())
        state = down ? 2 : highlighted ? 1 : 0;
    else
        state = disabledUsesNormalFrame ? 0 : 3;
    return getToggleState() ? state + 4 : state;
}

void KoImageButton::paintButton(juce::Graphics& g, bool highlighted, bool down)
{
    if (strip != nullptr)
        strip->drawFrame(g, frames[drawingState(highlighted, down)], getLocalBounds());
}
