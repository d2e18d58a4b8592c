/*
 * Binds the second-order band to the shared change machinery through Eq2Order, and adds a one-slot
 * queue for each kind of request. An interpolated parameter, type or bypass request that arrives
 * once a change has started is cached with its pending flag instead of restarting the change. A
 * later request of the same kind overwrites the cached one. Eq2Proc replays the cached requests,
 * interpolated, at the start of a block in which no change has started. Eq2CompleteInterp finishes
 * the change and then replays them at once.
 */
#include "eq/Eq2.h"

#include "eq/EqDesign2.h"
#include "eq/EqObjChange.h"
#include "eq/EqSection2.h"
#include "util/LibAlloc.h"

#include <cmath>

namespace
{
// What the change machinery needs to know of the second order.
struct Eq2Order
{
    using Coeff = Eq2Coeff;
    using Param = Eq2Param;
    static constexpr int kStates = 2;
    static constexpr bool kLogUnexpected = true;
    static constexpr const Coeff* kBypass = &gEq2BypassCoeff;
    static constexpr auto Map = &Eq2MapParam;
    static constexpr auto NeedsXFade = &Eq2NeedsXFade;
    static constexpr auto MxNoInterp = &Eq2MxProcNoInterp;
    static constexpr auto MxInterp = &Eq2MxProcInterp;
    static constexpr auto MxInterpX = &Eq2MxProcInterpX;
};

// An interpolated request in the middle of a change would restart it from
// wherever it got to; it waits for the change to end instead.
bool Eq2MustWait(const Eq2* eq, int interp)
{
    // Requests with interp 0 never wait, so immediate requests, and the interp-0 replay in
    // Eq2CompleteInterp, go through even in the middle of a change.
    return interp && EqObjChangeStarted(eq);
}
} // namespace

Eq2* Eq2New(int type, int numChans)
{
    auto* eq = static_cast<Eq2*>(LibAlloc(sizeof(Eq2)));
    if (!eq)
        return nullptr;
    *eq = Eq2{};
    if (!EqObjSetup<Eq2Order>(eq, type, numChans))
    {
        LibFree(eq);
        return nullptr;
    }
    return eq;
}

void Eq2Init(Eq2* eq, int type, int numChans)
{
    *eq = Eq2{};
    EqObjSetup<Eq2Order>(eq, type, numChans);
}

void Eq2Release(Eq2* eq)
{
    if (eq)
        EqObjRelease<Eq2Order>(eq);
}

void Eq2Delete(Eq2* eq)
{
    Eq2Release(eq);
    LibFree(eq);
}

void Eq2SetInterp(Eq2* eq, uint64_t n)
{
    eq->interpLen = n;
}

void Eq2SetParamType(Eq2* eq, const Eq2Param* params, int type, int interp)
{
    EqObjSetParamType<Eq2Order>(eq, *params, type, interp);
}

void Eq2SetParam(Eq2* eq, const Eq2Param* params, int interp)
{
    if (Eq2MustWait(eq, interp))
    {
        // Only the latest waiting parameters are kept: two requests during one change leave just
        // the second.
        eq->paramPending = 1;
        eq->cachedParams = *params;
        return;
    }
    EqObjSetParam<Eq2Order>(eq, *params, interp);
}

void Eq2SetType(Eq2* eq, int type, int interp)
{
    if (Eq2MustWait(eq, interp))
    {
        eq->typePending = 1;
        eq->cachedType = type;
        return;
    }
    EqObjSetType<Eq2Order>(eq, type, interp);
}

void Eq2SetBypass(Eq2* eq, int on, int interp)
{
    if (Eq2MustWait(eq, interp))
    {
        eq->bypassPending = 1;
        eq->cachedBypass = on;
        return;
    }
    EqObjSetBypass<Eq2Order>(eq, on, interp);
}

int Eq2IsBypassed(const Eq2* eq)
{
    return (eq->flags & kEqBypassOn) ? 1 : 0;
}

Eq2Param Eq2GetNextParam(const Eq2* eq)
{
    return EqObjGetNextParam(eq);
}

int Eq2GetNextType(const Eq2* eq)
{
    return EqObjGetNextType(eq);
}

bool Eq2NeedsXFade(const Eq2Param* a, const Eq2Param* b)
{
    // A zero frequency on either side never forces a crossfade.
    if (a->freq == 0.0f || b->freq == 0.0f)
        return false;
    // Any one test is enough. For example, a gain change from 0 dB to 15 dB differs by 15, which
    // is above 12, so it takes a crossfade even at the same frequency and Q.
    return EqFreqsNeedXFade(a->freq, b->freq) || std::fabs(a->q - b->q) > 0.5f ||
           std::fabs(a->gainDb - b->gainDb) > 12.0f;
}

int Eq2IsReadyForUpdate(const Eq2* eq)
{
    return EqObjChangeStarted(eq) ? 0 : 1;
}

void Eq2EndXfadeInterp(Eq2* eq)
{
    EqObjEndXfade<Eq2Order>(eq);
}

void Eq2EndSweepInterp(Eq2* eq)
{
    EqObjEndSweep<Eq2Order>(eq);
}

void Eq2ApplyCachedParams(Eq2* eq, int interp)
{
    // Each flag is cleared before its request is made, so that a request that
    // has to wait again is kept.
    if (eq->paramPending)
    {
        eq->paramPending = 0;
        // Parameters go first, then type, then bypass. If the parameter request starts a change,
        // the type and bypass requests after it find that change started and are cached again for
        // a later block.
        Eq2SetParam(eq, &eq->cachedParams, interp);
    }
    if (eq->typePending)
    {
        eq->typePending = 0;
        Eq2SetType(eq, eq->cachedType, interp);
    }
    if (eq->bypassPending)
    {
        eq->bypassPending = 0;
        Eq2SetBypass(eq, eq->cachedBypass, interp);
    }
}

void Eq2CompleteInterp(Eq2* eq)
{
    EqObjComplete<Eq2Order>(eq);
    // With interp 0 no cached request can wait, so the queue is empty when this returns.
    Eq2ApplyCachedParams(eq, 0);
}

void Eq2Reset(Eq2* eq)
{
    // The change and any waiting requests are finished first, so the cleared state belongs to the
    // parameters the band now reports.
    Eq2CompleteInterp(eq);
    EqObjClearState<Eq2Order>(eq);
}

int Eq2Proc(Eq2* eq, float** in, float** out, uint64_t n) noexcept
{
    // Cached requests are tried only between changes. While a change runs they stay queued, and
    // the running change is processed undisturbed.
    if (!EqObjChangeStarted(eq))
        Eq2ApplyCachedParams(eq, 1);
    return EqObjProc<Eq2Order>(eq, in, out, n);
}
