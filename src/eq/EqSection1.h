#pragma once

#include "eq/EqCoeff.h"

#include <cstdint>

// First-order section processors: float samples in and out, arithmetic in
// double, one state value (w1) per channel. in and out may be the same
// buffer. The Mx forms take one pointer per channel and advance each by the
// samples done; the MxILeaf form works on one interleaved buffer.

void Eq1ProcNoInterp(const float* in, float* out, uint64_t n, const Eq1Coeff* coef, double* state);
// Sweeps: coef += step before each sample; coef ends where the sweep got to.
void Eq1ProcInterp(const float* in, float* out, uint64_t n, Eq1Coeff* coef, const Eq1Coeff* step,
                   double* state);

void Eq1MxILeafProcNoInterp(int nch, const float* in, float* out, uint64_t n, const Eq1Coeff* coef,
                            double* state);
void Eq1MxProcNoInterp(int nch, float** in, float** out, uint64_t n, const Eq1Coeff* coef,
                       double* state);
// Every channel sweeps from the same coef.
void Eq1MxProcInterp(int nch, float** in, float** out, uint64_t n, Eq1Coeff* coef,
                     const Eq1Coeff* step, double* state);
// Crossfade from the old section to the new one, both running: y = yNew g +
// yOld (1 - g), g += dg after each sample, every channel from the given g.
// Returns the g reached.
float Eq1MxProcInterpX(int nch, float** in, float** out, uint64_t n, const Eq1Coeff* coefOld,
                       double* stateOld, const Eq1Coeff* coefNew, double* stateNew, float g,
                       float dg);
