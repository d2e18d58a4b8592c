#pragma once

// The host's side of the X server, as a Linux DAW built on GTK 2 (Ardour) has
// it: one X error handler for the whole process, installed before any
// plug-in is loaded, that ends the process on an X error of any connection
// but the host's own; and windows of the host's own that hold a plug-in's
// view under the window manager. (Kept apart from the tests: Xlib's macros
// clash with JUCE's names.)

#include <vector>

// An X error as the host's handler received it.
struct XHostError
{
    void* display = nullptr;
    unsigned long serial = 0;
    int code = 0;
    int request = 0;
    int minor = 0;
    unsigned long resource = 0;
};

// Installs the host's handler (once per process; later calls do nothing).
// The host's own connections are the test's JUCE connection and those of
// XHostSide; an error of any other ends the process with exit status 3 and a
// line naming it on stderr.
void XHostErrorsInstall();

// The host's own errors the handler has received so far, oldest first.
std::vector<XHostError> XHostErrorsSeen();

// Whether the handler that Xlib calls now is the host's own.
bool XHostErrorsHandlerIsCurrent();

class XHostSide
{
public:
    XHostSide();
    ~XHostSide();
    XHostSide(const XHostSide&) = delete;
    XHostSide& operator=(const XHostSide&) = delete;

    bool Connected() const;

    // A top-level window of the host, mapped, once the window manager has
    // put its frame around it; 0 when that does not happen.
    unsigned long MakeWindow(int width, int height);

    // The window manager's frame around a top-level window, or 0.
    unsigned long FrameOf(unsigned long window);

    // A plug-in's own window somewhere inside the window: one that speaks
    // XEmbed (it carries _XEMBED_INFO) and is not among the host's (its
    // JUCE windows); 0 when there is none yet.
    unsigned long PluginWindowIn(unsigned long window,
                                 const std::vector<unsigned long>& hostWindows);

    // An XEmbed message to the window, as the embedder sends it.
    void SendXEmbed(unsigned long window, long message);

    // Destroys the window, with everything inside it, and waits (without
    // running anybody's event loop) until the window manager has destroyed
    // its frame; false when the frame is still there after a few seconds.
    bool Destroy(unsigned long window, unsigned long frame);

    // Makes an X error on the host's own connection (a question about a
    // window that does not exist) and returns it as the server reports it.
    XHostError MakeOwnError();

private:
    void* display = nullptr;
};
