#include "dsp/Gain.h"

#include "util/LibAlloc.h"

namespace
{
int ClampChans(int numChans)
{
    if (numChans < 0)
        return 0;
    return numChans > kGainMaxChans ? kGainMaxChans : numChans;
}

struct Assign
{
    static void Put(float& dst, float v) { dst = v; }
};
struct Accumulate
{
    static void Put(float& dst, float v) { dst += v; }
};

// One body for both write modes, so that the ramp arithmetic (and so the exact
// gains used) is the same whether the stage replaces or sums into out.
template <typename Write>
void Process(Gain* g, float** in, float** out, uint64_t n) noexcept
{
    uint64_t start = 0;
    if (g->rampRemaining != 0)
    {
        const uint64_t m = g->rampRemaining < n ? g->rampRemaining : n;
        for (int c = 0; c < g->numChans; ++c)
        {
            // Every channel walks the same float sequence from the same start,
            // so the channels stay bit-identical in gain.
            float cur = g->gain;
            const float* src = in[c];
            float* dst = out[c];
            for (uint64_t i = 0; i < m; ++i)
            {
                Write::Put(dst[i], src[i] * cur);
                cur += g->step;
            }
        }
        float endGain = g->gain;
        for (uint64_t i = 0; i < m; ++i)
            endGain += g->step;
        g->gain = endGain;
        g->rampRemaining -= m;
        // Accumulated rounding would leave the gain a hair off its target.
        if (g->rampRemaining == 0)
            g->gain = g->target;
        start = m;
    }

    const float gain = g->gain;
    for (int c = 0; c < g->numChans; ++c)
    {
        const float* src = in[c];
        float* dst = out[c];
        for (uint64_t i = start; i < n; ++i)
            Write::Put(dst[i], src[i] * gain);
    }
}
} // namespace

Gain* GainNew(int numChans)
{
    auto* g = static_cast<Gain*>(LibAlloc(sizeof(Gain)));
    if (g != nullptr)
        GainInit(g, numChans);
    return g;
}

void GainInit(Gain* g, int numChans)
{
    *g = Gain{};
    g->numChans = ClampChans(numChans);
    g->gain = 1.0f;
    g->interpLen = 128;
}

void GainRelease(Gain*) {}

void GainReset(Gain*) {}

void GainDelete(Gain* g)
{
    LibFree(g);
}

void GainSetInterp(Gain* g, uint64_t n)
{
    g->interpLen = n;
}

void GainSetGainEx(Gain* g, int interp, float v)
{
    // v != gain also holds when either is NaN, so a NaN always takes the ramp
    // path rather than being mistaken for "no change".
    if (interp != 0 && g->interpLen != 0 && v != g->gain)
    {
        g->step = (v - g->gain) / static_cast<float>(g->interpLen);
        g->rampRemaining = g->interpLen;
        g->target = v;
        return;
    }
    g->gain = v;
    g->rampRemaining = 0;
}

void GainUpdateGain(Gain* g, float v)
{
    GainSetGainEx(g, 1, v);
}

void GainSetGain(Gain* g, float v)
{
    GainSetGainEx(g, 0, v);
}

void GainProc(Gain* g, float** in, float** out, uint64_t n) noexcept
{
    Process<Assign>(g, in, out, n);
}

void GainProcSum(Gain* g, float** in, float** out, uint64_t n) noexcept
{
    Process<Accumulate>(g, in, out, n);
}
