#pragma once

#include <cstdint>

// What the first- and second-order EQ objects share: the coefficients and
// per-channel state of one band, and click-free parameter changes, either by
// sweeping the coefficients sample by sample or, for changes too large for a
// sweep to pass through cleanly, by crossfading to a second section.

// Channels an object serves; Eq1Proc and Eq2Proc keep a cursor per channel.
constexpr int kEqMaxChans = 8;

// Bits of EqObj::flags.
enum : int
{
    kEqBypassRequested = 1,
    kEqBypassOn = 2,
    kEqXfadeRunning = 4, // the running change is a crossfade, not a sweep
};

// Whether two corner frequencies lie too far apart for a sweep: more than an
// octave. A frequency of 0 (parameters never set) never asks for a crossfade.
bool EqFreqsNeedXFade(float a, float b);

template <class Coeff, class Param>
struct EqObj
{
    int flags;
    int curType;
    int nextType; // the type a running change ends on
    int numChans;
    Param curParams;
    Param nextParams;   // the parameters a running change ends on
    Coeff cur;          // coefficients in use
    Coeff target;       // sweep: the per-sample step; crossfade: the new section
    Coeff sweepTarget;  // a sweep's final coefficients, taken exactly at its end
    double* state;      // kStates x numChans, owned
    double* xfadeState; // the new section's state during a crossfade, owned
    float xfadeGain;
    float xfadeStep;
    uint64_t interpLen; // length of an interpolated change; 0 makes every change immediate
    uint64_t interpRemaining;
};

// A change has started once Proc has run part of it; before that a new request
// can simply take its place.
template <class Coeff, class Param>
bool EqObjChangeStarted(const EqObj<Coeff, Param>* e)
{
    return e->interpRemaining != 0 && e->interpRemaining != e->interpLen;
}

template <class Coeff, class Param>
Param EqObjGetNextParam(const EqObj<Coeff, Param>* e)
{
    return e->interpRemaining != 0 ? e->nextParams : e->curParams;
}

template <class Coeff, class Param>
int EqObjGetNextType(const EqObj<Coeff, Param>* e)
{
    return e->interpRemaining != 0 ? e->nextType : e->curType;
}
