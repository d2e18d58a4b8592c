/*
 * Forwards the press unchanged to KoImageButton's mouse handling.
 */
#include "KoPresetMenuButton.h"

void KoPresetMenuButton::mouseDown(const juce::MouseEvent& e)
{
    KoImageButton::mouseDown(e);
}
