#pragma once

// What the X server of $DISPLAY shows of JUCE's windows, which JUCE's own
// view of them may not match. (Kept apart from the tests: Xlib's macros clash
// with JUCE's names.)

#include <juce_gui_basics/juce_gui_basics.h>

// Where the server shows the window of a component on the desktop: its place
// on the screen and its size; empty when unknown.
juce::Rectangle<int> XWindowOnScreen(juce::Component& w);

// What the server shows on the screen in that area, whichever windows show
// there; null when unknown.
juce::Image XScreenImage(juce::Rectangle<int> area);

// What the window of a component on the desktop holds by itself, read from
// the window (windows on top of it left out); null when unknown.
juce::Image XOwnImage(juce::Component& w);

// The same for a window known by its X id (another program's, or one a
// plug-in's own copy of JUCE made).
juce::Rectangle<int> XWindowOnScreen(unsigned long window);

// Area r of a drawable (a window, or the root for the screen) read on a
// connection of the caller's (an Xlib Display), as an image; null when the
// server refuses (a window that has just gone).
juce::Image XDrawableImage(void* display, unsigned long drawable, juce::Rectangle<int> r);

// What the server shows on the screen where the window of a component on the
// desktop is, the windows inside it (a hosted plug-in's) and any window on
// top of it included; null when unknown.
juce::Image XWindowImage(juce::Component& w);

// A plain black window at the top left of the screen, as a host makes one to
// hold a plug-in's view (the parent to give addToDesktop), kept at its size.
class XHostWindow
{
public:
    XHostWindow(int width, int height);
    ~XHostWindow();
    void* Handle() const;

private:
    void* display = nullptr;
    unsigned long window = 0;
};

// The default screen's size.
juce::Rectangle<int> XScreenArea();

// The place of the window's top-level window (its frame, under a window
// manager) in the server's stacking order of the screen's windows, bottom
// first; -1 when it is not there.
int XStackingPosition(juce::Component& w);

// Whether the server's input focus (where typed keys go) is in the window.
bool XHasInputFocus(juce::Component& w);

// The first place where a 4 x 4 block of the picture is all black, which no
// part of the panel's art is: nothing painted there.
juce::Optional<juce::Point<int>> BlackBlock(const juce::Image& img);

// The share (0..1) of the window's pixels on the server that show what the
// component paints (its snapshot at the window's own scale), within a
// small difference per channel; 0 when the window cannot be read. A window
// that shows some of its parts unpainted, or another window's pixels left
// on it, stays well below 1.
double XPaintedShare(juce::Component& w);
