/*
 * Runs the fixed order of an effect's processing call. Pending parameter values are propagated
 * first, streaming is switched on at the first call, and the block then goes to ProcessBlock
 * either whole or cut into tick-sized chunks, with Tick called at each tick start. Channel
 * pointers are copied to stack arrays so that chunking can advance them without touching the
 * caller's arrays. Channel counts are clamped to kFxMaxChans throughout.
 */
#include "fx/Fx.h"

#include <climits>

namespace
{
int ClampChans(int n, int most)
{
    return n < 0 ? 0 : n > most ? most : n;
}
} // namespace

Fx::Fx(float rate, int nIn, int nOut, const char* name)
    : params(name, 16), sampRate(rate), numIn(ClampChans(nIn, kFxMaxChans)),
      numOut(ClampChans(nOut, kFxMaxChans))
{
}

Fx::~Fx() = default;

void Fx::Reset()
{
    // The hook runs before the flag changes, so it can still read the previous state through
    // IsStreaming.
    OnSetStreaming(false);
    streaming = false;
    OnReset();
}

void Fx::Process(float** in, float** out, unsigned long n)
{
    // A set callback may add parameters: the count is read on every step.
    for (int i = 0; i < params.GetNumParam(); ++i)
        params.GetParam(i)->PropagateIfDirty();

    if (!streaming)
    {
        OnSetStreaming(true);
        streaming = true;
    }

    if (!ticking)
    {
        ProcessBlock(in, out, n);
        if (needsPostProcess)
            PostProcessBlock(in, out, n);
        return;
    }

    ChanPtrs p = CopyChanPtrs(in, out);
    unsigned long remaining = n;
    // Example: with tickLen 100, tickPos 70 and n 64, a 30-sample chunk ends the tick and tickPos
    // returns to 0. Tick then runs, and the remaining 34 samples follow.
    while (remaining > 0)
    {
        if (tickPos == 0 && !tickNoCallback)
            Tick();
        // A tick callback that moved the position past the tick starts a new
        // one rather than wrapping the chunk length around.
        if (tickPos >= tickLen)
            tickPos = 0;
        const unsigned long left = tickLen - tickPos;
        const unsigned long chunk = left < remaining ? left : remaining;
        ProcessBlock(p.in, p.out, chunk);
        if (needsPostProcess)
            PostProcessBlock(p.in, p.out, chunk);
        p.Advance(chunk);
        remaining -= chunk;
        tickPos += chunk;
        // Without callbacks the position never carries over, so each chunk is at most tickLen long
        // and Tick is never called.
        if (tickPos >= tickLen || tickNoCallback)
            tickPos = 0;
    }
}

void Fx::SetStreaming(bool s)
{
    OnSetStreaming(s);
    streaming = s;
}

void Fx::SetTick(bool on, bool noCallback)
{
    ticking = on;
    tickNoCallback = noCallback;
    // A length of 0 would give zero-length chunks, and the loop in Process would never finish.
    if (on && tickLen == 0)
        tickLen = 1;
}

void Fx::SetTickLen(unsigned long n)
{
    tickLen = n == 0 ? 1 : n;
}

void Fx::SetTickTime(float seconds)
{
    // Converting a negative, NaN or oversized length would be undefined.
    const float samples = seconds * sampRate;
    // Example: 0.01 s at 48000 Hz gives 480 samples; anything under one sample becomes 1.
    if (!(samples >= 1.0f))
        SetTickLen(0);
    else if (samples >= static_cast<float>(ULONG_MAX))
        SetTickLen(ULONG_MAX);
    else
        SetTickLen(static_cast<unsigned long>(samples));
}

float Fx::GetTickTime() const
{
    return static_cast<float>(tickLen) / sampRate;
}

void Fx::SetNumScChans(int n)
{
    numSc = ClampChans(n, kFxMaxChans - numIn);
    OnSetNumScChans();
}

void Fx::SetNumOutChans(int n)
{
    numOut = ClampChans(n, kFxMaxChans);
}

bool Fx::SetInterpolationEnable(bool e)
{
    const bool previous = interpEnable;
    interpEnable = e;
    return previous;
}

Fx::ChanPtrs Fx::CopyChanPtrs(float** in, float** out) const
{
    ChanPtrs p = {};
    p.numIn = ClampChans(numIn + numSc, kFxMaxChans);
    p.numOut = numOut;
    for (int i = 0; i < p.numIn; ++i)
        p.in[i] = in[i];
    for (int i = 0; i < p.numOut; ++i)
        p.out[i] = out[i];
    return p;
}

void Fx::ChanPtrs::Advance(unsigned long n)
{
    for (int i = 0; i < numIn; ++i)
        if (in[i])
            in[i] += n;
    for (int i = 0; i < numOut; ++i)
        if (out[i])
            out[i] += n;
}
