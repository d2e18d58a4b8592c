#include "XUser.h"

#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>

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

// Windows come and go while the user looks at them: a question about one
// that has just gone is answered with an error, which Xlib's default
// handler would end the program for. Errors on the user's connection are
// ignored; the others go to the handler there was before.
XErrorHandler gPrevious = nullptr;
Display* gUserDisplay = nullptr;

int IgnoreUsersErrors(Display* d, XErrorEvent* e)
{
    if (d == gUserDisplay || gPrevious == nullptr)
        return 0;
    return gPrevious(d, e);
}

// The window in the tree under w that a program made and named (the one a
// window manager's frame holds), or 0.
::Window Client(Display* d, ::Window w, Atom wmState)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items,
                           &after, &data) == Success)
    {
        if (data != nullptr)
            XFree(data);
        if (type != None)
            return w;
    }
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count) != 0)
    {
        for (unsigned i = 0; i < count && found == 0; ++i)
            found = Client(d, children[i], wmState);
        if (children != nullptr)
            XFree(children);
    }
    return found;
}
} // namespace

XUser::XUser() : display(XOpenDisplay(nullptr))
{
    if (display == nullptr)
        return;
    gUserDisplay = Dpy(display);
    gPrevious = XSetErrorHandler(IgnoreUsersErrors);
}

XUser::~XUser()
{
    if (display == nullptr)
        return;
    XSync(Dpy(display), False);
    XSetErrorHandler(gPrevious);
    XCloseDisplay(Dpy(display));
    gUserDisplay = nullptr;
}

bool XUser::Connected() const
{
    return display != nullptr;
}

std::vector<XUser::Shown> XUser::TopWindows()
{
    std::vector<Shown> shown;
    Display* d = Dpy(display);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (d == nullptr || XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0)
        return shown;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes a{};
        // A window may go between the two questions.
        if (XGetWindowAttributes(d, children[i], &a) == 0 || a.map_state != IsViewable ||
            a.c_class == InputOnly)
            continue;
        shown.push_back({children[i],
                         {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width},
                         a.override_redirect != False});
    }
    if (children != nullptr)
        XFree(children);
    return shown;
}

juce::Optional<XUser::Shown> XUser::WaitForNew(const std::vector<Shown>& known, bool popup,
                                               int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do
    {
        // The topmost one: a window the user cannot see (under others) is
        // not the one that just opened.
        const auto shown = TopWindows();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        {
            const Shown& s = *it;
            bool old = false;
            for (const Shown& k : known)
                old = old || k.window == s.window;
            // A program's window is in a frame of the window manager's (which
            // may map windows of its own), a pop-up menu on its own.
            if (!old && s.popup == popup && (popup || ClientOf(s.window) != 0))
                return s;
        }
        Sleep(2);
    } while (std::chrono::steady_clock::now() < end);
    return {};
}

unsigned long XUser::ClientOf(unsigned long frame)
{
    Display* d = Dpy(display);
    return d == nullptr ? 0 : Client(d, frame, XInternAtom(d, "WM_STATE", False));
}

juce::Image XUser::OwnImage(unsigned long window)
{
    XWindowAttributes a{};
    if (display == nullptr || XGetWindowAttributes(Dpy(display), window, &a) == 0 ||
        a.map_state != IsViewable)
        return {};
    return XDrawableImage(display, window, {a.width, a.height});
}

juce::Rectangle<int> XUser::OnScreen(unsigned long window)
{
    Display* d = Dpy(display);
    XWindowAttributes a{};
    int x = 0, y = 0;
    ::Window child = 0;
    if (d == nullptr || XGetWindowAttributes(d, window, &a) == 0 || a.map_state != IsViewable ||
        !XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return {};
    return {x, y, a.width, a.height};
}

juce::Rectangle<int> XUser::Area(unsigned long window)
{
    XWindowAttributes a{};
    if (display == nullptr || XGetWindowAttributes(Dpy(display), window, &a) == 0 ||
        a.map_state != IsViewable)
        return {};
    return {a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
}

void XUser::Click(juce::Point<int> at)
{
    Display* d = Dpy(display);
    if (d == nullptr)
        return;
    // JUCE's pop-up menus follow the pointer and its buttons on a timer:
    // they act on a press only once they have seen the pointer over them
    // and the button down.
    XTestFakeMotionEvent(d, -1, at.x, at.y, CurrentTime);
    XFlush(d);
    Sleep(150);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    Sleep(150);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}

void XUser::Uncover(juce::Rectangle<int> area)
{
    Display* d = Dpy(display);
    if (d == nullptr || area.isEmpty())
        return;
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = WhitePixel(d, DefaultScreen(d));
    const ::Window w =
        XCreateWindow(d, DefaultRootWindow(d), area.getX(), area.getY(), (unsigned)area.getWidth(),
                      (unsigned)area.getHeight(), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(d, w);
    XSync(d, False);
    Sleep(50);
    XDestroyWindow(d, w);
    XSync(d, False);
}

void XUser::AskToClose(unsigned long frame)
{
    Display* d = Dpy(display);
    if (d == nullptr)
        return;
    const ::Window client = ClientOf(frame);
    if (client == 0)
        return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = client;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, client, False, NoEventMask, &e);
    XFlush(d);
}

void XUser::DismissAll(const std::vector<Shown>& known, int timeoutMs)
{
    Display* d = Dpy(display);
    if (d == nullptr)
        return;
    const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        std::vector<unsigned long> extra;
        for (const Shown& s : TopWindows())
        {
            bool old = false;
            for (const Shown& k : known)
                old = old || k.window == s.window;
            if (!old)
                extra.push_back(s.window);
        }
        if (extra.empty() || std::chrono::steady_clock::now() >= end)
            return;
        Sleep(200);
        // A menu closes on Escape, a dialog when asked as by its close button.
        for (unsigned long w : extra)
            AskToClose(w);
        XTestFakeKeyEvent(d, escape, True, CurrentTime);
        XTestFakeKeyEvent(d, escape, False, CurrentTime);
        XFlush(d);
    }
}
