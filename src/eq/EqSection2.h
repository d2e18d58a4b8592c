#pragma once

#include "eq/EqCoeff.h"

#include <cstdint>

// Second-order section processors: float samples in and out, arithmetic in
// double, two state values (w1, w2) per channel. in and out may be the same
// buffer. The Mx forms take one pointer per channel and advance each by the
// samples done; the MxILeaf form works on one interleaved buffer.

void Eq2ProcNoInterp(const float* in, float* out, uint64_t n, const Eq2Coeff* coef, double* state);
// Sweeps: coef += step before each sample; coef ends where the sweep got to.
void Eq2ProcInterp(const float* in, float* out, uint64_t n, Eq2Coeff* coef, const Eq2Coeff* step,
                   double* state);

void Eq2MxILeafProcNoInterp(int nch, const float* in, float* out, uint64_t n, const Eq2Coeff* coef,
                            double* state);
void Eq2MxProcNoInterp(int nch, float** in, float** out, uint64_t n, const Eq2Coeff* coef,
                       double* state);
// Every channel sweeps from the same coef.
void Eq2MxProcInterp(int nch, float** in, float** out, uint64_t n, Eq2Coeff* coef,
                     const Eq2Coeff* step, double* state);
// Crossfade from the old section to the new one, both running: y = yNew g +
// yOld (1 - g), g += dg after each sample, every channel from the given g.
// Returns the g reached.
float Eq2MxProcInterpX(int nch, float** in, float** out, uint64_t n, const Eq2Coeff* coefOld,
                       double* stateOld, const Eq2Coeff* coefNew, double* stateNew, float g,
                       float dg);
