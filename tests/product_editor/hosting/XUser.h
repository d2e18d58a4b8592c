#pragma once

// A user at the X server of $DISPLAY, on a connection of its own: clicks and
// key presses as the server's input devices give them (XTest), and the
// windows the server shows at the top of the screen. Usable from a
// thread of its own while the message thread is held in a plug-in's modal
// loop. (Kept apart from the tests: Xlib's macros clash with JUCE's names.)

#include <juce_graphics/juce_graphics.h>

#include <vector>

class XUser
{
public:
    XUser();
    ~XUser();
    XUser(const XUser&) = delete;
    XUser& operator=(const XUser&) = delete;

    bool Connected() const;

    // A top-level window as shown: a child of the root (under a window
    // manager, the frame around a program's window), its area on the screen,
    // and whether it bypasses the window manager (a pop-up menu does).
    struct Shown
    {
        unsigned long window = 0;
        juce::Rectangle<int> area;
        bool popup = false;
    };

    // The root's children that are mapped, bottom first.
    std::vector<Shown> TopWindows();

    // The topmost mapped top-level window not in known, of the kind asked, or
    // nothing once timeoutMs has gone by.
    juce::Optional<Shown> WaitForNew(const std::vector<Shown>& known, bool popup, int timeoutMs);

    // The program's own window inside a top-level window (the frame a window
    // manager made around it), or 0.
    unsigned long ClientOf(unsigned long frame);

    // What a window holds by itself, read from the window (it may move on
    // the screen meanwhile); null when it has gone.
    juce::Image OwnImage(unsigned long window);

    // Where any window is on the screen now; empty when it has gone.
    juce::Rectangle<int> OnScreen(unsigned long window);

    // Where a top-level window is now (a window manager may move its frame
    // after it has mapped it); empty when it has gone.
    juce::Rectangle<int> Area(unsigned long window);

    // The pointer moved there (screen coordinates), and the first button
    // pressed and released, with the pauses a hand leaves.
    void Click(juce::Point<int> at);

    // A window of ours laid over the area for a moment: the windows under it
    // are told that all of it needs painting again, as when a window that
    // covered them goes.
    void Uncover(juce::Rectangle<int> area);

    // Asks the program whose window is in the frame (or is the window) to
    // close it, as the window manager's close button does.
    void AskToClose(unsigned long frame);

    // Escape pressed until no window but those in known is shown (a menu or
    // dialog left open would hold the test's thread in its loop for ever),
    // for at most timeoutMs.
    void DismissAll(const std::vector<Shown>& known, int timeoutMs = 5000);

private:
    void* display = nullptr;
};
