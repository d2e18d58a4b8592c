// The plug-in's X error handler in the process's chain of handlers, on real
// connections to the X server: the errors of the connections it took stay
// with it, every other error reaches the handler before it as the server
// reported it, and a later handler chained to it (another plug-in's) keeps
// it in the chain, which it leaves when it is the current one again.
#include "KoXErrorTrap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// After gtest: Xlib's macros (None, Bool...) clash with its names.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace
{
// The host's handler, as any host has one before a plug-in is loaded.
std::vector<XErrorEvent> gHostSaw;

int HostHandler(Display*, XErrorEvent* e)
{
    gHostSaw.push_back(*e);
    return 0;
}

// Another plug-in's handler, chained later to the one before it.
XErrorHandler gLaterPrevious = nullptr;

int LaterHandler(Display* d, XErrorEvent* e)
{
    return gLaterPrevious(d, e);
}

XErrorHandler CurrentHandler()
{
    const XErrorHandler current = XSetErrorHandler(HostHandler);
    XSetErrorHandler(current);
    return current;
}

// A question about a window that has gone, answered with an error; the
// error as the server reports it.
XErrorEvent MakeError(Display* d)
{
    const ::Window gone = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(d, gone);
    XSync(d, False);
    XErrorEvent asked{};
    asked.display = d;
    asked.serial = NextRequest(d);
    asked.error_code = BadWindow;
    asked.request_code = X_QueryTree;
    asked.resourceid = gone;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(d, gone, &root, &parent, &children, &count) != 0 && children != nullptr)
        XFree(children);
    return asked;
}

// The host's handler received exactly that error, untouched, and nothing else.
void ExpectHostGotOnly(const XErrorEvent& asked)
{
    ASSERT_EQ(gHostSaw.size(), 1u);
    const XErrorEvent& e = gHostSaw[0];
    EXPECT_EQ(e.display, asked.display);
    EXPECT_EQ(e.serial, asked.serial);
    EXPECT_EQ(e.error_code, asked.error_code);
    EXPECT_EQ(e.request_code, asked.request_code);
    EXPECT_EQ(e.minor_code, 0);
    EXPECT_EQ(e.resourceid, asked.resourceid);
    gHostSaw.clear();
}

// An error of a taken connection stays with the trap, which counts it; the
// host's handler sees nothing.
void ExpectTaken(Display* d)
{
    const int taken = KoXErrorTrapCount();
    MakeError(d);
    EXPECT_TRUE(gHostSaw.empty());
    EXPECT_EQ(KoXErrorTrapCount(), taken + 1);
}

class KoXErrorTrapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/test.sh starts Xvfb)";
        ours = XOpenDisplay(nullptr);
        hosts = XOpenDisplay(nullptr);
        ASSERT_NE(ours, nullptr);
        ASSERT_NE(hosts, nullptr);
        before = XSetErrorHandler(HostHandler);
        gHostSaw.clear();
    }
    void TearDown() override
    {
        if (before != nullptr)
            XSetErrorHandler(before);
        if (ours != nullptr)
            XCloseDisplay(ours);
        if (hosts != nullptr)
            XCloseDisplay(hosts);
    }

    Display* ours = nullptr;
    Display* hosts = nullptr;
    XErrorHandler before = nullptr;
};
} // namespace

TEST_F(KoXErrorTrapTest, TakesItsConnectionsErrorsAndPassesTheHostsOnUntouched)
{
    KoXErrorTrapTake(ours);
    const XErrorHandler trap = CurrentHandler();
    EXPECT_NE(trap, HostHandler);
    ExpectTaken(ours);
    ExpectHostGotOnly(MakeError(hosts));

    // Released while it is the current handler: the host's is back, and the
    // errors of the connection are the host's again.
    XSync(ours, False);
    KoXErrorTrapRelease(ours);
    EXPECT_EQ(CurrentHandler(), HostHandler);
    const int taken = KoXErrorTrapCount();
    ExpectHostGotOnly(MakeError(ours));
    EXPECT_EQ(KoXErrorTrapCount(), taken);
}

TEST_F(KoXErrorTrapTest, StaysInTheChainUnderALaterHandlerUntilItIsTheCurrentOneAgain)
{
    KoXErrorTrapTake(ours);
    const XErrorHandler trap = CurrentHandler();
    gLaterPrevious = XSetErrorHandler(LaterHandler);
    ASSERT_EQ(gLaterPrevious, trap);

    // Released under the later handler: it stays, and passes errors on.
    XSync(ours, False);
    KoXErrorTrapRelease(ours);
    EXPECT_EQ(CurrentHandler(), LaterHandler);
    ExpectHostGotOnly(MakeError(hosts));

    // Taken again while still in the chain: not installed a second time
    // (it would hand errors to itself), and it takes them all the same.
    KoXErrorTrapTake(ours);
    EXPECT_EQ(CurrentHandler(), LaterHandler);
    ExpectTaken(ours);
    ExpectHostGotOnly(MakeError(hosts));
    XSync(ours, False);
    KoXErrorTrapRelease(ours);

    // The later handler leaves first, putting back the one before it; the
    // next release finds ours current and puts the host's back.
    XSetErrorHandler(gLaterPrevious);
    KoXErrorTrapTake(ours);
    XSync(ours, False);
    KoXErrorTrapRelease(ours);
    EXPECT_EQ(CurrentHandler(), HostHandler);
    ExpectHostGotOnly(MakeError(hosts));
}
