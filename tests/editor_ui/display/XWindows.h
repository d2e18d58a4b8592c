#pragma once

// What the X server of $DISPLAY shows of JUCE's windows, which JUCE's own
// view of them may not match. (Kept apart from the tests: Xlib's macros clash
// with JUCE's names.)

#include <juce_gui_basics/juce_gui_basics.h>

// Where the server shows the window of a component on the desktop: its place
// on the screen and its size; empty when unknown.
juce::Rectangle<int> XWindowOnScreen(juce::Component& w);

// What the server shows on the screen where the window of a component on the
// desktop is, the windows inside it (a hosted plug-in's) and any window on
// top of it included; null when unknown.
juce::Image XWindowImage(juce::Component& w);

// The default screen's size.
juce::Rectangle<int> XScreenArea();

// The place of the window's top-level window (its frame, under a window
// manager) in the server's stacking order of the screen's windows, bottom
// first; -1 when it is not there.
int XStackingPosition(juce::Component& w);

// Whether the server's input focus (where typed keys go) is in the window.
bool XHasInputFocus(juce::Component& w);
