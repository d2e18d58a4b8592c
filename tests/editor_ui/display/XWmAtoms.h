#pragma once

// A bare X server (Xvfb without a window manager) has none of the window
// manager's atoms yet, and JUCE's X11 windowing uses them without creating
// them: showing a window then fails with BadAtom. This opens a connection to
// $DISPLAY and creates them there; the connection stays open so that the
// server keeps them. Null when there is no display.
void* XWmAtomsOpen();
void XWmAtomsClose(void* display);
