#pragma once

#include "KoPresetBanks.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What a dialog command tells the menu that ran it: whether the user
// confirmed, and a failure to show (result.ok false, result.message in words
// the user can read; it has been logged already).
struct KoDialogResult
{
    bool accepted = false;
    KoPresetResult result;
};

// Ends the modal state of the window that holds c, the end of its parent
// chain, with result.
void KoExitModalWindow(juce::Component& c, int result);

// Puts a modal dialog up the same way every time: centred on the screen at
// its size, visible in its modal state (the caller then runs its modal
// loop, or the window deletes itself when dismissed), above other windows
// and in front of the window it serves, with the keyboard focus, and
// painted whole the moment it shows. The window's content must be set.
void KoShowDialogWindow(juce::DialogWindow& w, bool deleteWhenDismissed = false);

// Shows w (KoShowDialogWindow) and runs its modal loop for the command under
// way (KoRunModalLoop): its answer, or 0 without showing it when the window
// the command serves is gone already, or once that window is deleted.
int KoRunDialogWindow(juce::DialogWindow& w);

// Makes a window that is already on the desktop stay above other windows
// while it is still hidden: one native window from its first show on.
void KoKeepWindowOnTop(juce::Component& w);

// Paints the whole of a window on the desktop now, into its native window.
void KoPaintWindowNow(juce::Component& w);

// The work area of the screen that holds w, in w's own units: the dialogs
// show the interface scale (KoEditor::getInterfaceScale) as their desktop
// scale, and are placed in its units.
juce::Rectangle<int> KoDialogScreenArea(const juce::Component& w);

// The background of the dialogs' content.
constexpr juce::uint32 kKoDialogBackground = 0xff323e44;
