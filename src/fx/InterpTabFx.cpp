/*
 * Ramps the coefficients queued in three lists during an interpolation. The constructor sizes two
 * flat arrays for all three lists and one for the integer list. OnStartInterp fills them in
 * linear, exponential, integer order from the coefficients queued since the last interpolation,
 * and OnEndInterp empties the lists for the next change.
 */
#include "fx/InterpTabFx.h"

#include "util/LibAlloc.h"

#include <initializer_list>

namespace
{
// Negative counts add nothing to the array sizes.
int AtLeast0(int n)
{
    return n > 0 ? n : 0;
}

template <typename Coeff>
void SetListAt(FxCoeffList& list)
{
    for (int i = 0; i < list.Count(); ++i)
    {
        auto* c = static_cast<Coeff*>(list.Get(i));
        c->SetAt(c->target);
    }
    // Emptied after snapping, so the next interpolation starts with no queued coefficients.
    list.Reset();
}
} // namespace

InterpTabFx::InterpTabFx(float rate, int nIn, int nOut, const char* name, int nLin, int nExp,
                         int nInt)
    : InterpFx(rate, nIn, nOut, name), linCoeffs(nLin), expCoeffs(nExp), intCoeffs(nInt)
{
    const int total = AtLeast0(nLin) + AtLeast0(nExp) + AtLeast0(nInt);
    if (total > 0)
    {
        coeffPtrs = static_cast<float**>(LibAlloc(total * sizeof(float*)));
        coeffSteps = static_cast<float*>(LibAlloc(total * sizeof(float)));
    }
    if (nInt > 0)
        intPtrs = static_cast<int**>(LibAlloc(nInt * sizeof(int*)));
}

InterpTabFx::~InterpTabFx()
{
    LibFree(coeffPtrs);
    LibFree(coeffSteps);
    LibFree(intPtrs);
}

void InterpTabFx::OnStartInterp()
{
    // intPtrs is needed only when integer coefficients are queued.
    const bool haveArrays = coeffPtrs && coeffSteps && (intCoeffs.Count() == 0 || intPtrs);
    if (!haveArrays)
    {
        // Without working arrays nothing can ramp: every change lands at once.
        SetListAt<FxCoeff>(linCoeffs);
        SetListAt<FxCoeff>(expCoeffs);
        SetListAt<FxIntCoeff>(intCoeffs);
        numLin = numExp = numInt = 0;
        return;
    }
    numLin = linCoeffs.Count();
    numExp = expCoeffs.Count();
    numInt = intCoeffs.Count();
    int k = 0;
    for (FxCoeffList* list : {&linCoeffs, &expCoeffs, &intCoeffs})
    {
        FxCoeffListIterator it;
        it.Init(list);
        while (FxCoeff* c = it.ForEach())
        {
            // k runs across all three lists, so integer coefficient i sits at numLin + numExp + i
            // here and at i in intPtrs.
            coeffPtrs[k] = &c->current;
            coeffSteps[k] = c->step;
            ++k;
        }
    }
    for (int i = 0; i < numInt; ++i)
        intPtrs[i] = &static_cast<FxIntCoeff*>(intCoeffs.Get(i))->intValue;
}

void InterpTabFx::OnEndInterp()
{
    for (int i = 0; i < linCoeffs.Count(); ++i)
        linCoeffs.Get(i)->current = linCoeffs.Get(i)->target;
    linCoeffs.Reset();
    expCoeffs.Reset();
    intCoeffs.Reset();
}
