/*
 * Reads windows straight from the X server for the display tests: where a window sits on screen,
 * its pixels, its place in the stacking order, whether it holds the input focus, and how much of
 * it shows what JUCE would paint. Each public function opens its own connection with
 * XOpenDisplay(nullptr) and closes it again. When there is no server or no native window they fall
 * back to an empty rectangle, a null image, -1, false or 0. NativeWindow turns a component into
 * its peer's X window id, and TopLevel climbs from it to the child of the root. XHostWindow
 * instead keeps a plain mapped window and its connection for its lifetime.
 */
#include "XWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace
{
::Window NativeWindow(juce::Component& w)
{
    // A component with no peer (not on the desktop) gives 0, which the callers treat as no window.
    auto* peer = w.getPeer();
    return peer != nullptr ? (::Window)(juce::pointer_sized_uint)peer->getNativeHandle() : 0;
}

// The window's ancestor that is a child of the root: the window itself, or
// the frame a window manager put it in.
::Window TopLevel(Display* display, ::Window window)
{
    // Climbs parent by parent until the parent is the root. A failed XQueryTree, such as for a
    // destroyed window, gives 0. The child lists are freed at once since only the parent is used.
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
}
} // namespace

juce::Rectangle<int> XWindowOnScreen(juce::Component& w)
{
    return XWindowOnScreen(NativeWindow(w));
}

namespace
{
// Area r of a drawable (a window, or the root for the screen) as an image.
juce::Image DrawableImage(Display* display, Drawable drawable, juce::Rectangle<int> r)
{
    // ZPixmap with all planes gives whole pixel values; a null result, such as for an area outside
    // the drawable, becomes a null image.
    XImage* x = XGetImage(display, drawable, r.getX(), r.getY(), (unsigned)r.getWidth(),
                          (unsigned)r.getHeight(), AllPlanes, ZPixmap);
    if (x == nullptr)
        return {};
    juce::Image image(juce::Image::RGB, r.getWidth(), r.getHeight(), false);
    for (int y = 0; y < r.getHeight(); ++y)
        for (int i = 0; i < r.getWidth(); ++i)
        {
            const unsigned long p = XGetPixel(x, i, y);
            // Masks and fixed shifts take a 24-bit red-green-blue layout: p = 0x123456 gives red
            // 0x12, green 0x34, blue 0x56.
            image.setPixelAt(i, y,
                             juce::Colour((juce::uint8)((p & x->red_mask) >> 16),
                                          (juce::uint8)((p & x->green_mask) >> 8),
                                          (juce::uint8)(p & x->blue_mask)));
        }
    XDestroyImage(x);
    return image;
}
} // namespace

juce::Image XScreenImage(juce::Rectangle<int> area)
{
    // Clipping to the screen keeps the request inside the root window. An empty intersection
    // returns a null image without connecting.
    const juce::Rectangle<int> r = area.getIntersection(XScreenArea());
    Display* display = r.isEmpty() ? nullptr : XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    juce::Image image = DrawableImage(display, DefaultRootWindow(display), r);
    XCloseDisplay(display);
    return image;
}

juce::Image XOwnImage(juce::Component& w)
{
    const ::Window window = NativeWindow(w);
    Display* display = window != 0 ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr)
        return {};
    // Reads the component's size from the window's origin, in JUCE's units rather than the native
    // window's.
    juce::Image image = DrawableImage(display, window, {w.getWidth(), w.getHeight()});
    XCloseDisplay(display);
    return image;
}

juce::Rectangle<int> XWindowOnScreen(unsigned long window)
{
    Display* display = window != 0 ? XOpenDisplay(nullptr) : nullptr;
    juce::Rectangle<int> r;
    if (display == nullptr)
        return r;
    XWindowAttributes a{};
    int x = 0, y = 0;
    ::Window child = 0;
    // Translating the window's origin to root coordinates counts any frame around it. If either
    // call fails, r stays empty.
    if (XGetWindowAttributes(display, window, &a) != 0 &&
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        r = {x, y, a.width, a.height};
    XCloseDisplay(display);
    return r;
}

juce::Image XDrawableImage(void* display, unsigned long drawable, juce::Rectangle<int> r)
{
    // Uses the caller's connection and leaves it open.
    return display != nullptr ? DrawableImage(static_cast<Display*>(display), drawable, r)
                              : juce::Image();
}

juce::Image XWindowImage(juce::Component& w)
{
    // Read from the screen: a window inside it (a hosted plug-in's) may be of
    // another depth, which the window's own image leaves undefined.
    return XScreenImage(XWindowOnScreen(w));
}

XHostWindow::XHostWindow(int width, int height)
{
    // The connection stays open for the window's lifetime; if it fails, nothing is created and the
    // destructor does nothing.
    Display* d = XOpenDisplay(nullptr);
    display = d;
    if (d == nullptr)
        return;
    window =
        XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, (unsigned)width, (unsigned)height, 0,
                            BlackPixel(d, DefaultScreen(d)), BlackPixel(d, DefaultScreen(d)));
    XMapWindow(d, window);
    // The sync makes the window exist and be mapped on the server before the constructor returns.
    XSync(d, False);
}

XHostWindow::~XHostWindow()
{
    if (display == nullptr)
        return;
    auto* d = (Display*)display;
    XDestroyWindow(d, window);
    XCloseDisplay(d);
}

void* XHostWindow::Handle() const
{
    return (void*)(juce::pointer_sized_uint)window;
}

juce::Rectangle<int> XScreenArea()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    const juce::Rectangle<int> r(DisplayWidth(display, DefaultScreen(display)),
                                 DisplayHeight(display, DefaultScreen(display)));
    XCloseDisplay(display);
    return r;
}

int XStackingPosition(juce::Component& w)
{
    const ::Window window = NativeWindow(w);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || window == 0)
        return -1;
    int position = -1;
    // Comparing the top-level ancestor lets a window manager's frame stand for the window. A
    // higher index means nearer the top, and -1 means it was not found.
    const ::Window top = TopLevel(display, window);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // XQueryTree lists the root's children in stacking order, bottom first.
    if (top != 0 &&
        XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned i = 0; i < count; ++i)
            if (children[i] == top)
                position = (int)i;
        if (children != nullptr)
            XFree(children);
    }
    XCloseDisplay(display);
    return position;
}

bool XHasInputFocus(juce::Component& w)
{
    const ::Window window = NativeWindow(w);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || window == 0)
        return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // The focus may sit in a child window of JUCE's own.
    bool inside = false;
    // XGetInputFocus may give None (0) or PointerRoot, which end the climb with no match.
    // Otherwise the climb goes from the focus window towards the root, stopping at the root's
    // child.
    while (focus != 0 && focus != PointerRoot && !inside)
    {
        inside = focus == window;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, focus, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            XFree(children);
        focus = parent == root ? 0 : parent;
    }
    XCloseDisplay(display);
    return inside;
}

juce::Optional<juce::Point<int>> BlackBlock(const juce::Image& img)
{
    // Tests 4×4 blocks on a 2-pixel grid, row by row, ignoring alpha, and returns the top-left
    // corner of the first fully black one. An image smaller than 4×4 gives none.
    for (int y = 0; y + 4 <= img.getHeight(); y += 2)
        for (int x = 0; x + 4 <= img.getWidth(); x += 2)
        {
            bool black = true;
            for (int j = 0; j < 4 && black; ++j)
                for (int i = 0; i < 4 && black; ++i)
                    black = (img.getPixelAt(x + i, y + j).getARGB() & 0xffffff) == 0;
            if (black)
                return juce::Point<int>(x, y);
        }
    return {};
}

double XPaintedShare(juce::Component& w)
{
    const juce::Rectangle<int> native = XWindowOnScreen(w);
    const ::Window window = NativeWindow(w);
    Display* display = window != 0 && !native.isEmpty() ? XOpenDisplay(nullptr) : nullptr;
    if (display == nullptr)
        return 0.0;
    const juce::Image shown =
        DrawableImage(display, window, {native.getWidth(), native.getHeight()});
    XCloseDisplay(display);
    if (shown.isNull() || w.getWidth() <= 0)
        return 0.0;
    // Snapshotting at the native-to-logical width ratio matches the window's pixels: a native
    // width of 200 for a component 100 wide gives scale 2 and a 200-wide snapshot.
    const float scale = (float)native.getWidth() / (float)w.getWidth();
    const juce::Image want = w.createComponentSnapshot(w.getLocalBounds(), true, scale);
    const int width = juce::jmin(want.getWidth(), shown.getWidth());
    const int height = juce::jmin(want.getHeight(), shown.getHeight());
    long same = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const juce::Colour a = want.getPixelAt(x, y), b = shown.getPixelAt(x, y);
            // A pixel counts as painted when each channel is within 24 of the snapshot's.
            same += std::abs(a.getRed() - b.getRed()) <= 24 &&
                    std::abs(a.getGreen() - b.getGreen()) <= 24 &&
                    std::abs(a.getBlue() - b.getBlue()) <= 24;
        }
    // Dividing by the whole native area counts pixels outside the compared overlap as unpainted,
    // so the result runs from 0 to 1.
    return (double)same / ((double)native.getWidth() * (double)native.getHeight());
}
