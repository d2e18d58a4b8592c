// JUCE's own X connection of the host (the test program's copy of JUCE) is
// one of the host's: its X declarations come with JUCE's, Xlib's macros
// included.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "XHostSide.h"

#include <X11/Xproto.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace
{
Display* Dpy(void* d)
{
    return static_cast<Display*>(d);
}

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The host's own connections: errors there are the host's business.
std::array<std::atomic<Display*>, 8> gHostDisplays{};
std::mutex gSeenLock;
std::vector<XHostError> gSeen;
// Set once per process, so a later install keeps the handler and display list it already has.
bool gInstalled = false;

bool IsHosts(Display* d)
{
    for (auto& h : gHostDisplays)
        if (h.load() == d)
            return true;
    return false;
}

// Claims the first empty slot of the eight by compare-and-swap; with all eight taken the display
// goes unrecorded, and its errors then reach the exiting branch of HostHandler.
void AddHostDisplay(Display* d)
{
    for (auto& h : gHostDisplays)
    {
        Display* empty = nullptr;
        if (h.compare_exchange_strong(empty, d))
            return;
    }
}

// Clears every slot that holds this display, so one added twice is removed fully.
void RemoveHostDisplay(Display* d)
{
    for (auto& h : gHostDisplays)
    {
        Display* mine = d;
        h.compare_exchange_strong(mine, nullptr);
    }
}

// As GTK 2 in Ardour: any X error it did not ask for ends the program.
int HostHandler(Display* d, XErrorEvent* e)
{
    // Errors of the host's own connections are kept with their serial and codes for ExpectHostGot
    // to match; returning 0 lets Xlib carry on.
    if (IsHosts(d))
    {
        const std::lock_guard<std::mutex> lock(gSeenLock);
        gSeen.push_back(
            {d, e->serial, e->error_code, e->request_code, e->minor_code, e->resourceid});
        return 0;
    }
    char text[128] = {0};
    char request[64] = {0};
    char number[16];
    XGetErrorText(d, e->error_code, text, sizeof text);
    // The request code as a decimal string is the key Xlib's error database looks up under
    // XRequest, giving the request's name or "unknown".
    std::snprintf(number, sizeof number, "%d", e->request_code);
    XGetErrorDatabaseText(d, "XRequest", number, "unknown", request, sizeof request);
    std::fprintf(stderr,
                 "The host's X error handler received an error of a connection not its own: "
                 "%s, request %s (%d.%d), resource 0x%lx, serial %lu. The host ends here.\n",
                 text, request, e->request_code, e->minor_code, e->resourceid, e->serial);
    // _exit skips stdio's flushing at exit, so the message is flushed here or it could be lost.
    std::fflush(stderr);
    _exit(3);
}

::Window Parent(Display* d, ::Window w, ::Window* root)
{
    ::Window parent = 0, *children = nullptr;
    unsigned count = 0;
    // A failed query gives 0, which callers read as no parent.
    if (XQueryTree(d, w, root, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree(children);
    return parent;
}

bool IsChildOfRoot(Display* d, ::Window w)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool found = false;
    if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0)
        return false;
    for (unsigned i = 0; i < count; ++i)
        found = found || children[i] == w;
    if (children != nullptr)
        XFree(children);
    return found;
}

// Reads at most two longs of the _XEMBED_INFO property; a property that is absent comes back with
// type None.
bool SpeaksXEmbed(Display* d, ::Window w, Atom info)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool has = XGetWindowProperty(d, w, info, 0, 2, False, AnyPropertyType, &type, &format,
                                        &items, &after, &data) == Success &&
                     type != None;
    if (data != nullptr)
        XFree(data);
    return has;
}

::Window FindPluginWindow(Display* d, ::Window w, Atom info,
                          const std::vector<unsigned long>& hostWindows)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count) == 0)
        return 0;
    ::Window found = 0;
    // Depth first, stopping at the first match: a child that is not one of the host's JUCE windows
    // and carries _XEMBED_INFO is the plug-in's window, and any other child is searched in turn.
    for (unsigned i = 0; i < count && found == 0; ++i)
    {
        bool hosts = false;
        for (unsigned long h : hostWindows)
            hosts = hosts || h == children[i];
        if (!hosts && SpeaksXEmbed(d, children[i], info))
            found = children[i];
        else
            found = FindPluginWindow(d, children[i], info, hostWindows);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}
} // namespace

void XHostErrorsInstall()
{
    if (gInstalled)
        return;
    // JUCE's own connection counts as the host's, so its errors are recorded rather than ending
    // the process.
    if (auto* juceDisplay = juce::XWindowSystem::getInstance()->getDisplay())
        AddHostDisplay(juceDisplay);
    XSetErrorHandler(HostHandler);
    gInstalled = true;
}

std::vector<XHostError> XHostErrorsSeen()
{
    const std::lock_guard<std::mutex> lock(gSeenLock);
    return gSeen;
}

bool XHostErrorsHandlerIsCurrent()
{
    // Xlib tells the handler in place only by replacing it.
    const XErrorHandler current = XSetErrorHandler(HostHandler);
    XSetErrorHandler(current);
    return current == HostHandler;
}

XHostSide::XHostSide() : display(XOpenDisplay(nullptr))
{
    if (display == nullptr)
        return;
    // A connection opened where a closed one was counts its requests from
    // the start again: the closed one's errors would pass for its own.
    {
        const std::lock_guard<std::mutex> lock(gSeenLock);
        gSeen.erase(std::remove_if(gSeen.begin(), gSeen.end(),
                                   [this](const XHostError& e) { return e.display == display; }),
                    gSeen.end());
    }
    AddHostDisplay(Dpy(display));
}

XHostSide::~XHostSide()
{
    if (display == nullptr)
        return;
    // Syncing first makes pending errors of this connection arrive while it is still registered,
    // where they are recorded instead of ending the process.
    XSync(Dpy(display), False);
    RemoveHostDisplay(Dpy(display));
    XCloseDisplay(Dpy(display));
}

bool XHostSide::Connected() const
{
    return display != nullptr;
}

unsigned long XHostSide::MakeWindow(int width, int height)
{
    Display* d = Dpy(display);
    if (d == nullptr)
        return 0;
    const ::Window w =
        XCreateSimpleWindow(d, DefaultRootWindow(d), 40, 40, (unsigned)width, (unsigned)height, 0,
                            BlackPixel(d, DefaultScreen(d)), BlackPixel(d, DefaultScreen(d)));
    XStoreName(d, w, "Plug-in window of the host");
    XMapWindow(d, w);
    XSync(d, False);
    // Waits up to 250 × 20 ms, 5 s, for the window manager to reparent the window; without a frame
    // the window is destroyed and 0 returned.
    for (int i = 0; i < 250; ++i)
    {
        if (FrameOf(w) != 0)
            return w;
        Sleep(20);
    }
    XDestroyWindow(d, w);
    XSync(d, False);
    return 0;
}

unsigned long XHostSide::FrameOf(unsigned long window)
{
    Display* d = Dpy(display);
    if (d == nullptr)
        return 0;
    ::Window root = 0;
    ::Window w = window;
    ::Window parent = Parent(d, w, &root);
    // Climbs until the parent is the root: for a window W inside frame F under the root, Parent(W)
    // is F and Parent(F) is root, so F is returned; an unreparented window yields 0.
    while (parent != 0 && parent != root)
    {
        w = parent;
        parent = Parent(d, w, &root);
    }
    return parent == root && w != window ? w : 0;
}

unsigned long XHostSide::PluginWindowIn(unsigned long window,
                                        const std::vector<unsigned long>& hostWindows)
{
    Display* d = Dpy(display);
    if (d == nullptr)
        return 0;
    return FindPluginWindow(d, window, XInternAtom(d, "_XEMBED_INFO", False), hostWindows);
}

void XHostSide::SendXEmbed(unsigned long window, long message)
{
    Display* d = Dpy(display);
    if (d == nullptr)
        return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "_XEMBED", False);
    e.xclient.format = 32;
    // XEmbed messages carry a timestamp in the first long and the opcode, such as 4 for focus-in,
    // in the second.
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = message;
    XSendEvent(d, window, False, NoEventMask, &e);
    // Flushes the event to the server before the caller goes on.
    XSync(d, False);
}

bool XHostSide::Destroy(unsigned long window, unsigned long frame)
{
    Display* d = Dpy(display);
    if (d == nullptr)
        return false;
    XDestroyWindow(d, window);
    XSync(d, False);
    // Waits up to 5 s for the window manager to take its frame off the root; a frame of 0 counts
    // as already gone.
    for (int i = 0; i < 250; ++i)
    {
        if (frame == 0 || !IsChildOfRoot(d, frame))
            return true;
        Sleep(20);
    }
    return false;
}

XHostError XHostSide::MakeOwnError()
{
    Display* d = Dpy(display);
    if (d == nullptr)
        return {};
    // A window created and destroyed leaves an id the server no longer knows, so querying it fails
    // with BadWindow.
    const ::Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, gone);
    XSync(d, False);
    XHostError asked;
    asked.display = d;
    // The serial the next request, the XQueryTree in Parent, will carry; the handler records the
    // error under that serial.
    asked.serial = NextRequest(d);
    asked.code = BadWindow;
    asked.request = X_QueryTree;
    asked.resource = gone;
    ::Window root = 0;
    Parent(d, gone, &root);
    // Syncing makes the error reach HostHandler before the caller reads XHostErrorsSeen.
    XSync(d, False);
    return asked;
}
