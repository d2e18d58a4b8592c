// JUCE's X connection is reached through its window system, whose header
// comes with Xlib's (and their macros) only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "KoXErrorTrap.h"

#include "log/KoLog.h"

#if JUCE_LINUX || JUCE_BSD
#include <array>
#include <atomic>
#include <cstdio>

namespace
{
// Our connections: JUCE's and a passing one of the host-window check.
std::array<std::atomic<Display*>, 4> gKoXTaken{};
std::atomic<int> gKoXCount{0};
// Whether our handler is in the process's chain, and the one it hands
// other errors to. Kept across a plug-in's instances and its reloads (the
// module is never unloaded): a handler still in the chain is never
// installed twice, which would make it hand errors to itself.
bool gKoXInstalled = false;
XErrorHandler gKoXPrevious = nullptr;

bool IsTaken(Display* d)
{
    for (auto& t : gKoXTaken)
        if (t.load() == d)
            return true;
    return false;
}

// A window that has gone makes every event queued for it fail the same
// way, dozens in a row: the log names one and counts the others.
struct Repeat
{
    unsigned char code = 0, request = 0, minor = 0;
    unsigned long resource = 0;
    int more = 0;
} gKoXRepeat;

void LogRepeats()
{
    if (gKoXRepeat.more > 0 && gKoLogLevel >= 2)
        KoLog2("KoXErrorTrap", "the X error before came %d more times", gKoXRepeat.more);
    gKoXRepeat.more = 0;
}

int TakeOurErrors(Display* d, XErrorEvent* e)
{
    if (!IsTaken(d))
        return gKoXPrevious != nullptr ? gKoXPrevious(d, e) : 0;
    ++gKoXCount;
    Repeat& r = gKoXRepeat;
    if (r.code == e->error_code && r.request == e->request_code && r.minor == e->minor_code &&
        r.resource == e->resourceid)
    {
        ++r.more;
        return 0;
    }
    LogRepeats();
    r = {e->error_code, e->request_code, e->minor_code, e->resourceid, 0};
    if (gKoLogLevel >= 2)
    {
        // Both read Xlib's own tables; neither sends a request.
        char text[80] = {0};
        char request[64] = {0};
        char number[16];
        XGetErrorText(d, e->error_code, text, sizeof text);
        std::snprintf(number, sizeof number, "%d", e->request_code);
        XGetErrorDatabaseText(d, "XRequest", number, "unknown", request, sizeof request);
        KoLog2("KoXErrorTrap",
               "X error on the plug-in's connection, kept from the host: %s, request %s "
               "(%d.%d), resource 0x%lx",
               text, request, e->request_code, e->minor_code, e->resourceid);
    }
    return 0;
}
} // namespace

void KoXErrorTrapTake(void* display)
{
    auto* d = static_cast<Display*>(display);
    if (d == nullptr || IsTaken(d))
        return;
    bool stored = false;
    for (auto& t : gKoXTaken)
    {
        Display* empty = nullptr;
        if (t.compare_exchange_strong(empty, d))
        {
            stored = true;
            break;
        }
    }
    if (!stored)
    {
        if (gKoLogLevel >= 1)
            KoLog1("KoXErrorTrap", "no room to take the errors of one more X connection");
        return;
    }
    if (!gKoXInstalled)
    {
        gKoXPrevious = XSetErrorHandler(TakeOurErrors);
        gKoXInstalled = true;
    }
}

void KoXErrorTrapRelease(void* display)
{
    auto* d = static_cast<Display*>(display);
    bool left = false;
    for (auto& t : gKoXTaken)
    {
        Display* mine = d;
        t.compare_exchange_strong(mine, nullptr);
        left = left || t.load() != nullptr;
    }
    LogRepeats();
    if (left || !gKoXInstalled)
        return;
    // Xlib tells which handler is current only by replacing it: the one we
    // replaced goes back, unless another has been chained to ours since.
    const XErrorHandler current = XSetErrorHandler(gKoXPrevious);
    if (current == TakeOurErrors)
        gKoXInstalled = false;
    else
        XSetErrorHandler(current);
}

int KoXErrorTrapCount()
{
    return gKoXCount.load();
}

namespace
{
// Holds JUCE's connection taken. Made after JUCE's window system, so that
// JUCE's shutdown deletes it first, while the connection is still open.
class JuceDisplayHold : public juce::DeletedAtShutdown
{
public:
    explicit JuceDisplayHold(Display* d) : display(d) { KoXErrorTrapTake(display); }
    ~JuceDisplayHold() override
    {
        // The answers to what JUCE last asked are ours too.
        XSync(display, False);
        KoXErrorTrapRelease(display);
        hold = nullptr;
    }

    static inline JuceDisplayHold* hold = nullptr;

private:
    Display* const display;
};
} // namespace

void KoXErrorTrapTakeJuceDisplay()
{
    if (JuceDisplayHold::hold != nullptr)
        return;
    if (Display* d = juce::XWindowSystem::getInstance()->getDisplay())
        JuceDisplayHold::hold = new JuceDisplayHold(d);
}
#else
void KoXErrorTrapTake(void*) {}
void KoXErrorTrapRelease(void*) {}
int KoXErrorTrapCount()
{
    return 0;
}
void KoXErrorTrapTakeJuceDisplay() {}
#endif
