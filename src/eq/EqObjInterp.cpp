/*
 * Helpers shared by the EQ objects' change machinery: channel clamping; allocating, clearing and
 * freeing the zeroed state arrays; a log line for a request that arrives mid-change; and the
 * octave test that picks a crossfade over a sweep.
 */
#include "eq/EqObjChange.h"
#include "log/KoLog.h"
#include "util/LibAlloc.h"

#include <climits>

int EqClampChans(int numChans)
{
    // The cursors of Eq1Proc and Eq2Proc live on the stack, one per channel.
    if (numChans < 0)
        return 0;
    return numChans > kEqMaxChans ? kEqMaxChans : numChans;
}

double* EqStateNew(int numChans, int statesPerChan)
{
    // At least one channel's worth: an object of no channels still gets arrays.
    const int chans = numChans > 0 ? numChans : 1;
    // statesPerChan values per channel, back to back; e.g. 8 channels of 2 states take 16 doubles.
    const size_t n = static_cast<size_t>(chans) * static_cast<size_t>(statesPerChan);
    auto* state = static_cast<double*>(LibAllocClear(n * sizeof(double)));
    if (!state && gKoLogLevel >= 1)
        KoLog1("EqObjInterp", "no memory for the state of %d channels", numChans);
    return state;
}

void EqStateDelete(double* state)
{
    LibFree(state);
}

void EqStateClear(double* state, int numChans, int statesPerChan)
{
    if (state)
        LibClear(state, static_cast<size_t>(numChans) * static_cast<size_t>(statesPerChan) *
                            sizeof(double));
}

void EqObjLogUnexpected(uint64_t interpRemaining)
{
    if (gKoLogLevel >= 4)
    {
        // Capped so the cast for %d cannot overflow.
        const uint64_t shown = interpRemaining < INT_MAX ? interpRemaining : INT_MAX;
        KoLog4("EqObjInterp", "unexpected interpCount %d", static_cast<int>(shown));
    }
}

bool EqFreqsNeedXFade(float a, float b)
{
    if (a == 0.0f || b == 0.0f)
        return false;
    const float lo = a < b ? a : b;
    const float hi = a < b ? b : a;
    // Strictly more than twice: 100 to 200 Hz sweeps, while 100 to 201 Hz crossfades.
    return hi > 2.0f * lo;
}
