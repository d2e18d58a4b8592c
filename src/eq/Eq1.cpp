/*
 * Binds the first-order band to the shared change machinery. Each public call forwards to an EqObj
 * template instantiated with Eq1Order, which supplies the coefficient and parameter types, the
 * bypass coefficients, the parameter mapping, the crossfade test and the three per-block
 * processing routines. Requests are handed on at once, with no queue of their own.
 */
#include "eq/Eq1.h"

#include "eq/EqDesign1.h"
#include "eq/EqObjChange.h"
#include "eq/EqSection1.h"
#include "util/LibAlloc.h"

namespace
{
// What the change machinery needs to know of the first order.
struct Eq1Order
{
    using Coeff = Eq1Coeff;
    using Param = Eq1Param;
    static constexpr int kStates = 1;
    static constexpr bool kLogUnexpected = false;
    static constexpr const Coeff* kBypass = &gEq1BypassCoeff;
    static constexpr auto Map = &Eq1MapParam;
    static constexpr auto NeedsXFade = &Eq1NeedsXFade;
    static constexpr auto MxNoInterp = &Eq1MxProcNoInterp;
    static constexpr auto MxInterp = &Eq1MxProcInterp;
    static constexpr auto MxInterpX = &Eq1MxProcInterpX;
};
} // namespace

Eq1* Eq1New(int type, int numChans)
{
    auto* eq = static_cast<Eq1*>(LibAlloc(sizeof(Eq1)));
    if (!eq)
        return nullptr;
    *eq = Eq1{};
    // The record is zeroed before setup, so setup starts from null pointers and clear flags. When
    // setup fails, the record is freed and null returned, so a caller never holds a half-built
    // band.
    if (!EqObjSetup<Eq1Order>(eq, type, numChans))
    {
        LibFree(eq);
        return nullptr;
    }
    return eq;
}

void Eq1Init(Eq1* eq, int type, int numChans)
{
    *eq = Eq1{};
    EqObjSetup<Eq1Order>(eq, type, numChans);
}

void Eq1Release(Eq1* eq)
{
    if (eq)
        EqObjRelease<Eq1Order>(eq);
}

void Eq1Delete(Eq1* eq)
{
    // Release runs first so that the state arrays go before the record that points at them.
    Eq1Release(eq);
    LibFree(eq);
}

void Eq1SetInterp(Eq1* eq, uint64_t n)
{
    eq->interpLen = n;
}

void Eq1SetParamType(Eq1* eq, const Eq1Param* params, int type, int interp)
{
    // No waiting check here, unlike the second order: an interpolated request made during a change
    // goes straight to the machinery.
    EqObjSetParamType<Eq1Order>(eq, *params, type, interp);
}

void Eq1SetParam(Eq1* eq, const Eq1Param* params, int interp)
{
    EqObjSetParam<Eq1Order>(eq, *params, interp);
}

void Eq1SetType(Eq1* eq, int type, int interp)
{
    EqObjSetType<Eq1Order>(eq, type, interp);
}

void Eq1SetBypass(Eq1* eq, int on, int interp)
{
    EqObjSetBypass<Eq1Order>(eq, on, interp);
}

int Eq1IsBypassed(const Eq1* eq)
{
    return (eq->flags & kEqBypassOn) ? 1 : 0;
}

Eq1Param Eq1GetNextParam(const Eq1* eq)
{
    return EqObjGetNextParam(eq);
}

int Eq1GetNextType(const Eq1* eq)
{
    return EqObjGetNextType(eq);
}

bool Eq1NeedsXFade(const Eq1Param* a, const Eq1Param* b)
{
    // Only the frequencies decide; no other field of the first-order parameters takes part in the
    // test.
    return EqFreqsNeedXFade(a->freq, b->freq);
}

void Eq1Reset(Eq1* eq)
{
    // A change dropped half-way would leave coefficients that match neither
    // the old parameters nor the new ones that the object reports.
    EqObjComplete<Eq1Order>(eq);
    EqObjClearState<Eq1Order>(eq);
}

int Eq1Proc(Eq1* eq, float** in, float** out, uint64_t n) noexcept
{
    return EqObjProc<Eq1Order>(eq, in, out, n);
}
