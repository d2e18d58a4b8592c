/*
 * Opens a connection to the X server named by $DISPLAY and interns each window-manager atom name
 * below with only_if_exists set to False, so the server creates any that are absent. XWmAtomsClose
 * ends that connection and accepts the null that a failed open returns.
 */
#include "XWmAtoms.h"

#include <X11/Xlib.h>

void* XWmAtomsOpen()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    static const char* const names[] = {
        "WM_PROTOCOLS",
        "WM_TAKE_FOCUS",
        "WM_DELETE_WINDOW",
        "WM_CHANGE_STATE",
        "WM_STATE",
        "_NET_WM_PING",
        "_NET_WM_WINDOW_TYPE",
        "_NET_WM_WINDOW_TYPE_NORMAL",
        "_NET_WM_WINDOW_TYPE_COMBO",
        "_NET_WM_STATE",
        "_NET_WM_STATE_HIDDEN",
        "_NET_WM_STATE_FULLSCREEN",
        "_NET_FRAME_EXTENTS",
        "_NET_WORKAREA",
        "_NET_WM_ALLOWED_ACTIONS",
        "_NET_WM_ACTION_MOVE",
        "_NET_WM_ACTION_RESIZE",
        "_NET_WM_ACTION_FULLSCREEN",
        "_NET_WM_ACTION_MINIMIZE",
        "_NET_WM_ACTION_CLOSE",
        "_MOTIF_WM_HINTS",
        "_WIN_HINTS",
        "KWM_WIN_DECORATION",
        "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
    };
    // False asks the server to create the atom when it does not exist yet, rather than return
    // None.
    for (const char* name : names)
        XInternAtom(display, name, False);
    // XSync waits until the server has processed every request sent so far before the caller goes
    // on to show windows.
    XSync(display, False);
    return display;
}

void XWmAtomsClose(void* display)
{
    if (display != nullptr)
        XCloseDisplay(static_cast<Display*>(display));
}
