#pragma once

#include "fx/FxCoeff.h"
#include "fx/FxInterp.h"

// An interpolating effect that ramps individual coefficients during each
// interpolation. At its start the coefficients that changed are gathered into
// flat arrays (pointers to their current values and their steps: linear, then
// exponential, then integer) for the derived ProcessInterp to apply.
class InterpTabFx : public InterpFx
{
public:
    // Room for nLin, nExp and nInt distinct ramping coefficients.
    InterpTabFx(float sampRate, int nIn, int nOut, const char* name, int nLin, int nExp, int nInt);
    ~InterpTabFx() override;

    void OnStartInterp() override;
    // Linear coefficients land on their targets; the others keep what their
    // ramps reached. All lists are emptied.
    void OnEndInterp() override;

    FxCoeffList linCoeffs;
    FxCoeffList expCoeffs;
    FxCoeffList intCoeffs;

protected:
    float** coeffPtrs = nullptr;
    float* coeffSteps = nullptr;
    int** intPtrs = nullptr;
    int numLin = 0;
    int numExp = 0;
    int numInt = 0;
};
