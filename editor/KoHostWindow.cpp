#include "KoHostWindow.h"

#include "KoXErrorTrap.h"

#if JUCE_LINUX || JUCE_BSD
// After JUCE: Xlib's macros (None, Bool, Status...) clash with JUCE's names.
#include <X11/Xlib.h>

namespace
{
// A window manager marks the top-level windows it manages; their parent is
// its frame, no host's window.
bool IsManagedTopLevel(Display* display, ::Window w)
{
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    if (wmState == 0)
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool marked = XGetWindowProperty(display, w, wmState, 0, 2, False, AnyPropertyType, &type,
                                           &format, &items, &after, &data) == Success &&
                        type != 0;
    if (data != nullptr)
        XFree(data);
    return marked;
}
} // namespace

juce::Rectangle<int> KoHostWindowSize(juce::Component& topLevel)
{
    juce::ComponentPeer* peer = topLevel.getPeer();
    // A window of its own is one the framework made itself.
    if (peer == nullptr || dynamic_cast<juce::ResizableWindow*>(&topLevel) != nullptr)
        return {};
    const auto own = (::Window)(juce::pointer_sized_uint)peer->getNativeHandle();
    // A connection of our own: JUCE's is not ours to use, and this is asked
    // only a few times after the editor resized itself.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    // The host's window may go between two of these questions (the host
    // closing the editor); the errors that leaves are ours, not the host's.
    KoXErrorTrapTake(display);
    juce::Rectangle<int> size;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    XWindowAttributes a{};
    if (XQueryTree(display, own, &root, &parent, &children, &count) != 0)
    {
        if (children != nullptr)
            XFree(children);
        if (parent != 0 && parent != root && !IsManagedTopLevel(display, own) &&
            XGetWindowAttributes(display, parent, &a) != 0)
        {
            const double scale = peer->getPlatformScaleFactor();
            size = {(int)(a.width / scale), (int)(a.height / scale)};
        }
    }
    XSync(display, False);
    KoXErrorTrapRelease(display);
    XCloseDisplay(display);
    return size;
}
#else
juce::Rectangle<int> KoHostWindowSize(juce::Component&)
{
    return {};
}
#endif
