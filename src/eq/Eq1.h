#pragma once

#include "eq/EqCoeff.h"
#include "eq/EqObjInterp.h"

#include <cstdint>

// One first-order EQ band for 1 to 8 channels: a section type (Eq1Type),
// its parameters, and click-free changes between them. A request made while
// a change runs replaces that change at once.
struct Eq1 : EqObj<Eq1Coeff, Eq1Param>
{
};

// A band of section type `type`; numChans is limited to 0..kEqMaxChans. Null
// when memory runs out.
Eq1* Eq1New(int type, int numChans);
// Sets a band up in place; its coefficients stay zero until parameters are set.
void Eq1Init(Eq1* eq, int type, int numChans);
// Frees the state arrays / and the record made by Eq1New (null is ignored).
void Eq1Release(Eq1* eq);
void Eq1Delete(Eq1* eq);

// Length of interpolated changes in samples; 0 makes every change immediate.
void Eq1SetInterp(Eq1* eq, uint64_t n);
// New parameters and type; with interp, a sweep or a crossfade of interpLen samples.
void Eq1SetParamType(Eq1* eq, const Eq1Param* params, int type, int interp);
void Eq1SetParam(Eq1* eq, const Eq1Param* params, int interp);
void Eq1SetType(Eq1* eq, int type, int interp);
// Bypass on or off; on takes effect when the change to the bypass record ends.
void Eq1SetBypass(Eq1* eq, int on, int interp);
int Eq1IsBypassed(const Eq1* eq);
// What a running change leads to, else what is in use.
Eq1Param Eq1GetNextParam(const Eq1* eq);
int Eq1GetNextType(const Eq1* eq);
// Whether a change from a to b is too far for a sweep.
bool Eq1NeedsXFade(const Eq1Param* a, const Eq1Param* b);
// Finishes a running change at once, then silences the state.
void Eq1Reset(Eq1* eq);

// Filters numChans channels; in may be out. Returns 1 while a change runs.
int Eq1Proc(Eq1* eq, float** in, float** out, uint64_t n) noexcept;
