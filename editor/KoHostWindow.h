#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window a host gives a plug-in view: the native window that the view's
// own window lives in. Message thread.

// That window's size in the component's pixels, for a component whose native
// window was put inside a host's window; empty for a window of its own (its
// parent is the screen or a window manager's frame), without a native
// window, or when the size cannot be read.
juce::Rectangle<int> KoHostWindowSize(juce::Component& topLevel);
