#pragma once

#include "eq/EqObjInterp.h"

#include <cstdint>
#include <utility>

// The change machinery of the EQ objects, written once for both orders. T
// names the order: Coeff, Param, kStates (state values per channel),
// kLogUnexpected, kBypass, Map(type, params), NeedsXFade(&a, &b) and the
// section loops MxNoInterp, MxInterp and MxInterpX.

// Helpers without a template (EqObjInterp.cpp).
int EqClampChans(int numChans);
double* EqStateNew(int numChans, int statesPerChan);
void EqStateDelete(double* state);
void EqStateClear(double* state, int numChans, int statesPerChan);
void EqObjLogUnexpected(uint64_t interpRemaining);

template <class T>
using EqObjOf = EqObj<typename T::Coeff, typename T::Param>;

// Fills in a zeroed record. When the state arrays cannot be had the object
// serves no channel, so that it can be processed and deleted all the same.
template <class T>
bool EqObjSetup(EqObjOf<T>* e, int type, int numChans)
{
    e->curType = e->nextType = type;
    e->numChans = EqClampChans(numChans);
    e->state = EqStateNew(e->numChans, T::kStates);
    e->xfadeState = EqStateNew(e->numChans, T::kStates);
    if (e->state && e->xfadeState)
        return true;
    EqStateDelete(e->state);
    EqStateDelete(e->xfadeState);
    e->state = e->xfadeState = nullptr;
    e->numChans = 0;
    return false;
}

template <class T>
void EqObjRelease(EqObjOf<T>* e)
{
    EqStateDelete(e->state);
    EqStateDelete(e->xfadeState);
    e->state = e->xfadeState = nullptr;
}

template <class T>
void EqObjClearState(EqObjOf<T>* e)
{
    EqStateClear(e->state, e->numChans, T::kStates);
    EqStateClear(e->xfadeState, e->numChans, T::kStates);
}

// The end of every change: the object now is what the change led to.
template <class T>
void EqObjHandOver(EqObjOf<T>* e)
{
    e->curType = e->nextType;
    e->curParams = e->nextParams;
    if (e->flags & kEqBypassRequested)
        e->flags |= kEqBypassOn;
    e->flags &= ~kEqXfadeRunning;
    e->interpRemaining = 0;
}

template <class T>
void EqObjEndXfade(EqObjOf<T>* e)
{
    e->cur = e->target;
    std::swap(e->state, e->xfadeState);
    EqObjHandOver<T>(e);
}

template <class T>
void EqObjEndSweep(EqObjOf<T>* e)
{
    // Exactly: the accumulated steps may be off by rounding.
    e->cur = e->sweepTarget;
    EqObjHandOver<T>(e);
}

template <class T>
void EqObjEndChange(EqObjOf<T>* e)
{
    if (e->flags & kEqXfadeRunning)
        EqObjEndXfade<T>(e);
    else
        EqObjEndSweep<T>(e);
}

// Ends a running change at once.
template <class T>
void EqObjComplete(EqObjOf<T>* e)
{
    if (e->interpRemaining != 0)
        EqObjEndChange<T>(e);
}

template <class T>
void EqObjSetParamType(EqObjOf<T>* e, const typename T::Param& params, int type, int interp)
{
    if (T::kLogUnexpected && EqObjChangeStarted(e))
        EqObjLogUnexpected(e->interpRemaining);
    // A sweep moves the coefficients in a straight line, which keeps the
    // section stable but only sounds right over a short way.
    bool xfade = type != e->curType || T::NeedsXFade(&e->curParams, &params);
    if (e->flags & kEqBypassRequested)
        xfade = true;
    e->nextType = type;
    e->nextParams = params;
    const typename T::Coeff next =
        (e->flags & kEqBypassRequested) ? *T::kBypass : T::Map(type, params);
    if (interp && e->interpLen != 0)
    {
        if (xfade)
        {
            e->target = next;
            e->xfadeGain = 0.0f;
            e->xfadeStep = 1.0f / static_cast<float>(e->interpLen);
            EqStateClear(e->xfadeState, e->numChans, T::kStates);
            e->flags |= kEqXfadeRunning;
        }
        else
        {
            e->sweepTarget = next;
            e->target = EqCoeffStep(e->cur, next, e->interpLen);
            e->flags &= ~kEqXfadeRunning;
        }
        e->interpRemaining = e->interpLen;
        return;
    }
    // At once; this also ends a running change, which would otherwise go on
    // and finish on its own, older target.
    e->cur = next;
    EqObjHandOver<T>(e);
}

template <class T>
void EqObjSetParam(EqObjOf<T>* e, const typename T::Param& params, int interp)
{
    EqObjSetParamType<T>(e, params, EqObjGetNextType(e), interp);
}

template <class T>
void EqObjSetType(EqObjOf<T>* e, int type, int interp)
{
    EqObjSetParamType<T>(e, EqObjGetNextParam(e), type, interp);
}

template <class T>
void EqObjSetBypass(EqObjOf<T>* e, int on, int interp)
{
    if (on)
        e->flags |= kEqBypassRequested;
    else
        e->flags &= ~(kEqBypassRequested | kEqBypassOn);
    EqObjSetParam<T>(e, EqObjGetNextParam(e), interp);
}

// Returns 1 while a change is still running.
template <class T>
int EqObjProc(EqObjOf<T>* e, float** in, float** out, uint64_t n)
{
    const int nch = e->numChans;
    float* inCur[kEqMaxChans];
    float* outCur[kEqMaxChans];
    for (int c = 0; c < nch; ++c)
    {
        inCur[c] = in[c];
        outCur[c] = out[c];
    }
    uint64_t left = n;
    while (left != 0)
    {
        if (e->interpRemaining == 0)
        {
            T::MxNoInterp(nch, inCur, outCur, left, &e->cur, e->state);
            break;
        }
        const uint64_t m = e->interpRemaining < left ? e->interpRemaining : left;
        if (e->flags & kEqXfadeRunning)
            e->xfadeGain = T::MxInterpX(nch, inCur, outCur, m, &e->cur, e->state, &e->target,
                                        e->xfadeState, e->xfadeGain, e->xfadeStep);
        else
            T::MxInterp(nch, inCur, outCur, m, &e->cur, &e->target, e->state);
        left -= m;
        e->interpRemaining -= m;
        if (e->interpRemaining == 0)
            EqObjEndChange<T>(e);
    }
    return e->interpRemaining != 0 ? 1 : 0;
}
