#pragma once

#include "eq/EqCoeff.h"
#include "eq/EqObjInterp.h"

#include <cstdint>

// One second-order EQ band for 1 to 8 channels: a section type (Eq2Type),
// its parameters, and click-free changes between them. Interpolated requests
// made while a change runs wait until it has ended; of several, the last of
// each kind is kept.
struct Eq2 : EqObj<Eq2Coeff, Eq2Param>
{
    int paramPending;
    Eq2Param cachedParams;
    int typePending;
    int cachedType;
    int bypassPending;
    int cachedBypass;
};

// A band of section type `type`; numChans is limited to 0..kEqMaxChans. Null
// when memory runs out.
Eq2* Eq2New(int type, int numChans);
// Sets a band up in place; its coefficients stay zero until parameters are set.
void Eq2Init(Eq2* eq, int type, int numChans);
// Frees the state arrays / and the record made by Eq2New (null is ignored).
void Eq2Release(Eq2* eq);
void Eq2Delete(Eq2* eq);

// Length of interpolated changes in samples; 0 makes every change immediate.
void Eq2SetInterp(Eq2* eq, uint64_t n);
// New parameters and type, whatever runs; with interp, a sweep or a
// crossfade of interpLen samples.
void Eq2SetParamType(Eq2* eq, const Eq2Param* params, int type, int interp);
void Eq2SetParam(Eq2* eq, const Eq2Param* params, int interp);
void Eq2SetType(Eq2* eq, int type, int interp);
// Bypass on or off; on takes effect when the change to the bypass record ends.
void Eq2SetBypass(Eq2* eq, int on, int interp);
int Eq2IsBypassed(const Eq2* eq);
// What a running change leads to, else what is in use.
Eq2Param Eq2GetNextParam(const Eq2* eq);
int Eq2GetNextType(const Eq2* eq);
// Whether a change from a to b is too far for a sweep.
bool Eq2NeedsXFade(const Eq2Param* a, const Eq2Param* b);
// No change has started yet: a request now takes effect without waiting.
int Eq2IsReadyForUpdate(const Eq2* eq);

// Finish a running change at once, then apply the waiting requests at once.
void Eq2CompleteInterp(Eq2* eq);
void Eq2EndXfadeInterp(Eq2* eq);
void Eq2EndSweepInterp(Eq2* eq);
// Applies the waiting requests: parameters, then type, then bypass.
void Eq2ApplyCachedParams(Eq2* eq, int interp);
// Finishes a running change and the waiting requests, then silences the state.
void Eq2Reset(Eq2* eq);

// Filters numChans channels; in may be out. Returns 1 while a change runs.
int Eq2Proc(Eq2* eq, float** in, float** out, uint64_t n) noexcept;
