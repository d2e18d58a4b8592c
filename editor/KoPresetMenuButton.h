#pragma once

#include "KoImageButton.h"

// The toolbar button a pop-up menu opens from. The toolbar sets it to act on
// the press, so the menu opens while the mouse button is still down, as
// menus do elsewhere on the desktop; the menu then runs inside this press.
class KoPresetMenuButton : public KoImageButton
{
public:
    using KoImageButton::KoImageButton;

    // The standard press: the down state, the auto-repeat timer when a delay
    // is set, and the click at once when the button triggers on the press.
    void mouseDown(const juce::MouseEvent& e) override;
};
