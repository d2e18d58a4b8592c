#include "BlPeakLimit.h"

#include "dsp/Gain.h"
#include "util/LibAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

static_assert(std::atomic<BlGainReduction>::is_always_lock_free,
              "the meter's hand-over must not lock on the render thread");

namespace
{
// The release ramp counts block positions in float; whole numbers stay exact
// up to here, which is a block of over 11 seconds.
constexpr double kMaxBlockLen = 16777216.0;

//==============================================================================
// Four lanes of floats. The per-sample passes are written on these so that
// the sum of squares and the peak, which a compiler may not reorder by itself,
// run four samples at a time.

using Vf = float __attribute__((vector_size(16)));
using Vi = int32_t __attribute__((vector_size(16)));
constexpr uint64_t kLanes = 4;

inline Vf Load(const float* p)
{
    Vf v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(float* p, Vf v)
{
    std::memcpy(p, &v, sizeof v);
}
inline Vf Splat(float x)
{
    return Vf{x, x, x, x};
}
inline Vf Abs(Vf v)
{
    return (Vf)((Vi)v & 0x7fffffff);
}
// A NaN never wins, as in the scalar tail.
inline Vf Max(Vf a, Vf b)
{
    return a > b ? a : b;
}
inline Vf Min(Vf a, Vf b)
{
    return a < b ? a : b;
}

//==============================================================================
// The output gain along a block, by block position.

struct SteadyGain
{
    float g;
    float At(uint64_t) const { return g; }
    Vf AtLanes(uint64_t) const { return Splat(g); }
};

// The raised-cosine fall of an attack block from gCur to gTarget (never
// above gCur). The blend is rounded three times; capped at gCur, where it
// starts, it cannot lift the samples still playing above the gain they were
// tested against.
struct AttackGain
{
    const float* w;
    float from;
    float to;
    float At(uint64_t p) const { return std::min(from * w[p] + (1.0f - w[p]) * to, from); }
    Vf AtLanes(uint64_t p) const
    {
        const Vf wv = Load(w + p);
        return Min(Splat(from) * wv + (Splat(1.0f) - wv) * Splat(to), Splat(from));
    }
};

// The release ramp is measured back from its end rather than accumulated
// sample by sample: accumulated float steps drift, and a ramp that ended above
// gTarget would let a peak tested against gTarget pass the ceiling. The cap
// keeps a falling step (a gain already at unity) from passing it either.
struct ReleaseGain
{
    float to;
    float step;
    float len;
    float At(uint64_t p) const { return std::min(to - (len - (float)p) * step, to); }
    Vf AtLanes(uint64_t p) const
    {
        const float left = len - (float)p;
        const Vf lefts = Splat(left) - Vf{0.0f, 1.0f, 2.0f, 3.0f};
        return Min(Splat(to) - lefts * Splat(step), Splat(to));
    }
};

// One channel of one chunk: writes the delayed samples of the bank times the
// gain, puts the new samples in their place, and gathers their energy and
// peak. The bank is read before it is written, so in and out may be one buffer
// (the new samples come from scratch).
template <class GainAt>
void LimitChannel(const float* fresh, float* bank, float* out, uint64_t pos, uint64_t n,
                  const GainAt& gain, float& sumSq, float& peak)
{
    Vf sq = Splat(0.0f);
    Vf pk = Splat(0.0f);
    uint64_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
    {
        const Vf x = Load(fresh + i);
        Store(out + i, Load(bank + pos + i) * gain.AtLanes(pos + i));
        Store(bank + pos + i, x);
        sq += x * x;
        pk = Max(Abs(x), pk);
    }
    float s = (sq[0] + sq[1]) + (sq[2] + sq[3]);
    float m = std::max(std::max(pk[0], pk[1]), std::max(pk[2], pk[3]));
    for (; i < n; ++i)
    {
        const float x = fresh[i];
        out[i] = bank[pos + i] * gain.At(pos + i);
        bank[pos + i] = x;
        s += x * x;
        const float a = std::fabs(x);
        m = a > m ? a : m;
    }
    sumSq += s;
    peak = std::max(peak, m);
}

// Two channels of one chunk side by side, each exactly as LimitChannel does
// it: their sums and peaks are independent chains, which then overlap. The
// first channel's energy and peak are taken in before the second's.
template <class GainAt>
void LimitPair(float* const* fresh, float* const* bank, float* const* out, uint64_t pos, uint64_t n,
               const GainAt& gain, float& sumSq, float& peak)
{
    Vf sq0 = Splat(0.0f), sq1 = Splat(0.0f);
    Vf pk0 = Splat(0.0f), pk1 = Splat(0.0f);
    uint64_t i = 0;
    for (; i + kLanes <= n; i += kLanes)
    {
        const Vf g = gain.AtLanes(pos + i);
        const Vf x0 = Load(fresh[0] + i);
        const Vf x1 = Load(fresh[1] + i);
        Store(out[0] + i, Load(bank[0] + pos + i) * g);
        Store(out[1] + i, Load(bank[1] + pos + i) * g);
        Store(bank[0] + pos + i, x0);
        Store(bank[1] + pos + i, x1);
        sq0 += x0 * x0;
        sq1 += x1 * x1;
        pk0 = Max(Abs(x0), pk0);
        pk1 = Max(Abs(x1), pk1);
    }
    float s[2] = {(sq0[0] + sq0[1]) + (sq0[2] + sq0[3]), (sq1[0] + sq1[1]) + (sq1[2] + sq1[3])};
    float m[2] = {std::max(std::max(pk0[0], pk0[1]), std::max(pk0[2], pk0[3])),
                  std::max(std::max(pk1[0], pk1[1]), std::max(pk1[2], pk1[3]))};
    for (int ch = 0; ch < 2; ++ch)
    {
        for (uint64_t k = i; k < n; ++k)
        {
            const float x = fresh[ch][k];
            out[ch][k] = bank[ch][pos + k] * gain.At(pos + k);
            bank[ch][pos + k] = x;
            s[ch] += x * x;
            const float a = std::fabs(x);
            m[ch] = a > m[ch] ? a : m[ch];
        }
        sumSq += s[ch];
        peak = std::max(peak, m[ch]);
    }
}

template <class GainAt>
void LimitChunk(BlPeakLimit* lim, float** out, uint64_t n, const GainAt& gain, float& sumSq,
                float& peak)
{
    float* const* bank = lim->banks[lim->bankIndex];
    int ch = 0;
    for (; ch + 2 <= lim->numChans; ch += 2)
        LimitPair(lim->scratch + ch, bank + ch, out + ch, lim->blockPos, n, gain, sumSq, peak);
    for (; ch < lim->numChans; ++ch)
        LimitChannel(lim->scratch[ch], bank[ch], out[ch], lim->blockPos, n, gain, sumSq, peak);
}

float ReleaseCoefFor(double ms)
{
    return (float)(1.0 + -1.5 / std::max(3.0, ms));
}

// The block written during block k is read out during block k+2. This
// boundary ends block k: it fixes the envelope of output block k+1 and plans,
// in gNext, the gain at the end of block k+2, when block k plays, so the peak
// of block k is tested against the very gain it will meet.
void BlockBoundary(BlPeakLimit* lim)
{
    lim->gCur = lim->gTarget;
    switch (lim->state)
    {
        case kBlPeakLimitIdle:
            lim->gNext = lim->gCur;
            break;
        case kBlPeakLimitAttack:
            lim->state = kBlPeakLimitHold;
            lim->gNext = lim->releaseCoef * lim->gCur + (1.0f - lim->releaseCoef);
            break;
        case kBlPeakLimitHold:
            lim->state = kBlPeakLimitRelease;
            if (lim->autoRelease)
                lim->releaseCoef = ReleaseCoefFor(lim->autoReleaseMs);
            [[fallthrough]];
        case kBlPeakLimitRelease:
        default:
            lim->gTarget = lim->gNext;
            lim->gStep = (lim->gTarget - lim->gCur) / (float)lim->blockLen;
            lim->gNext = lim->gTarget * lim->releaseCoef + (1.0f - lim->releaseCoef);
            break;
    }

    if (lim->gNext * lim->peak > lim->ceiling)
    {
        lim->state = kBlPeakLimitAttack;
        lim->gTarget = lim->gNext = std::min(lim->gCur, lim->ceiling / lim->peak);
        if (lim->autoRelease)
        {
            // Peaky material (a high crest factor) releases faster.
            float m;
            if (lim->crest < 4.0f)
                m = 1.0f;
            else if (lim->crest > 16.0f)
                m = 0.2f;
            else
                m = (float)(1.0 + (lim->crest - 4.0) * (-1.0 / 15.0));
            lim->autoReleaseMs =
                std::min(m * lim->baseReleaseMs, lim->autoReleaseMs) * lim->smoothing +
                (1.0f - lim->smoothing) * lim->baseReleaseMs;
        }
    }
    else if (lim->autoRelease)
    {
        lim->autoReleaseMs =
            lim->autoReleaseMs * lim->smoothing + (1.0f - lim->smoothing) * lim->baseReleaseMs;
    }

    lim->bankIndex ^= 1;
    lim->blockPos = 0;
    lim->peak = 0.0f;
    lim->meanSq = (1.0f - lim->msCoef) * lim->meanSq +
                  lim->msCoef * (lim->sumSq / (float)(lim->blockLen * (uint64_t)lim->numChans));
    // One non-finite input sample would otherwise leave the smoothed level,
    // and with it the crest factor that steers auto release, broken for good.
    if (!std::isfinite(lim->meanSq))
        lim->meanSq = 0.0f;
    lim->sumSq = 0.0f;
}

void ApplyMakeup(BlPeakLimit* lim, bool interp)
{
    lim->makeup = lim->ceiling / lim->threshold;
    GainSetGainEx(lim->makeupGain, interp ? 1 : 0, lim->makeup);
}

float DbToLinear(float dB)
{
    return std::pow(10.0f, dB / 20.0f);
}

// Folds one call's reading into the shared one; the meter's thread may take it
// between any two tries.
void FoldGainReduction(BlPeakLimit* lim, float minGain, uint64_t samples)
{
    BlGainReduction cur = lim->gainReduction.load(std::memory_order_relaxed);
    BlGainReduction next;
    do
    {
        next.minGain = std::min(cur.minGain, minGain);
        const uint64_t count = (uint64_t)cur.grCount + samples;
        next.grCount = (uint32_t)std::min<uint64_t>(count, std::numeric_limits<uint32_t>::max());
    } while (!lim->gainReduction.compare_exchange_weak(cur, next, std::memory_order_release,
                                                       std::memory_order_relaxed));
}

// Everything the audio fed so far has decided, back to where a new record
// starts, but for auto release, which starts from its resting time rather
// than from the 3 ms floor of a new record: a reset comes with every
// transport start, and the first peak of each playback should not release
// faster than the rest. The meter's reading and the tail are left alone.
void ForgetSignal(BlPeakLimit* lim)
{
    lim->blockPos = 0;
    lim->state = kBlPeakLimitIdle;
    lim->bankIndex = 0;
    for (int b = 0; b < 2; ++b)
        for (int ch = 0; ch < lim->numChans; ++ch)
            LibClear(lim->banks[b][ch], lim->blockLen * sizeof(float));
    ApplyMakeup(lim, false);
    lim->gCur = lim->gTarget = lim->gNext = 1.0f;
    lim->gStep = 0.0f;
    lim->peak = 0.0f;
    lim->sumSq = 0.0f;
    lim->meanSq = 0.0f;
    lim->crest = 0.0f;
    lim->autoReleaseMs = lim->baseReleaseMs;
    if (lim->autoRelease)
        lim->releaseCoef = ReleaseCoefFor(lim->autoReleaseMs);
}

// Adds what is left of the tail to the start of a call's output.
void MixTail(BlPeakLimit* lim, float** out, uint64_t n)
{
    const uint64_t k = std::min(n, lim->tailLeft);
    for (int ch = 0; ch < lim->numChans; ++ch)
    {
        const float* t = lim->tail[ch] + lim->tailPos;
        float* o = out[ch];
        for (uint64_t i = 0; i < k; ++i)
            o[i] += t[i];
    }
    lim->tailPos += k;
    lim->tailLeft -= k;
}

const float* SharedWindow(float sampleRate)
{
    for (const BlLimitTabEntry& e : gLimitTab)
        if ((double)sampleRate == (double)e.sampleRate)
            return e.window;
    return nullptr;
}
} // namespace

//==============================================================================

BlPeakLimit* BlPeakLimitNew(float sampleRate, int numChans)
{
    if (numChans < 1 || numChans > kBlPeakLimitMaxChans)
        return nullptr;
    // Without a whole sample per block the processing loop would never move.
    const double blockLenD = (double)sampleRate * 1.5 / 1000.0;
    if (!(blockLenD >= 1.0 && blockLenD < kMaxBlockLen))
        return nullptr;
    const uint64_t blockLen = (uint64_t)blockLenD;

    void* mem = LibAllocClear(sizeof(BlPeakLimit));
    if (mem == nullptr)
        return nullptr;
    BlPeakLimit* lim = new (mem) BlPeakLimit{};
    lim->blockLen = blockLen;
    lim->numChans = numChans;
    lim->sampleRate = sampleRate;
    lim->gainReduction.store({1.0f, 0});

    bool ok = true;
    lim->makeupGain = GainNew(numChans);
    ok = ok && lim->makeupGain != nullptr;
    if (ok)
        GainSetInterp(lim->makeupGain, blockLen);

    lim->smoothing = 0.985f;
    lim->baseReleaseMs = 100.0f;
    lim->msCoef = (float)(blockLen * 1000) / (sampleRate * 100.0f);

    const size_t bytes = blockLen * sizeof(float);
    for (int b = 0; b < 2; ++b)
        for (int ch = 0; ch < numChans; ++ch)
            ok = ok && (lim->banks[b][ch] = (float*)LibAllocClear(bytes)) != nullptr;
    for (int ch = 0; ch < numChans; ++ch)
        ok = ok && (lim->scratch[ch] = (float*)LibAlloc(bytes)) != nullptr;
    for (int ch = 0; ch < numChans; ++ch)
    {
        ok = ok && (lim->tail[ch] = (float*)LibAlloc(2 * bytes)) != nullptr;
        ok = ok && (lim->spareTail[ch] = (float*)LibAlloc(2 * bytes)) != nullptr;
    }

    lim->window = SharedWindow(sampleRate);
    if (lim->window == nullptr && ok)
    {
        float* w = (float*)LibAllocClear(bytes);
        ok = w != nullptr;
        if (ok)
        {
            for (uint64_t i = 0; i < blockLen; ++i)
                w[i] = (float)((std::cos((double)i * 3.1415926536 / (double)blockLen) + 1.0) * 0.5);
            lim->window = w;
            lim->windowOwned = true;
        }
    }
    if (!ok)
    {
        BlPeakLimitDelete(lim);
        return nullptr;
    }

    lim->threshold = 1.0f;
    lim->ceiling = 0.9885531f;
    ApplyMakeup(lim, false);
    lim->releaseMs = 100.0f;
    lim->releaseCoef = 0.985f;
    lim->gCur = lim->gTarget = 1.0f;
    return lim;
}

void BlPeakLimitDelete(BlPeakLimit* lim)
{
    if (lim == nullptr)
        return;
    if (lim->makeupGain != nullptr)
        GainDelete(lim->makeupGain);
    for (int ch = 0; ch < lim->numChans; ++ch)
    {
        LibFree(lim->banks[0][ch]);
        LibFree(lim->banks[1][ch]);
        LibFree(lim->scratch[ch]);
        LibFree(lim->tail[ch]);
        LibFree(lim->spareTail[ch]);
    }
    if (lim->windowOwned)
        LibFree(const_cast<float*>(lim->window));
    lim->~BlPeakLimit();
    LibFree(lim);
}

void BlPeakLimitReset(BlPeakLimit* lim)
{
    ForgetSignal(lim);
    lim->tailLeft = 0;

    // The count starts afresh, so that a take before the next block finds no
    // reading; the minimum is kept.
    BlGainReduction cur = lim->gainReduction.load(std::memory_order_relaxed);
    while (!lim->gainReduction.compare_exchange_weak(cur, {cur.minGain, 0}))
    {
    }
}

void BlPeakLimitRelocate(BlPeakLimit* lim, int64_t timelinePos) noexcept
{
    // The delay is played out into the spare tail by feeding silence, so that
    // its last peaks meet the envelope they would have met; the rest of an
    // earlier tail still playing is added on the way. Nothing new enters the
    // output before 2N samples have passed, so the tail never overlaps what
    // follows it and the ceiling holds across the jump.
    const uint64_t len = 2 * lim->blockLen;
    for (int ch = 0; ch < lim->numChans; ++ch)
        LibClear(lim->spareTail[ch], len * sizeof(float));
    BlPeakLimitProcess(lim, lim->spareTail, lim->spareTail, len);
    for (int ch = 0; ch < lim->numChans; ++ch)
        std::swap(lim->tail[ch], lim->spareTail[ch]);
    lim->tailPos = 0;
    lim->tailLeft = len;

    ForgetSignal(lim);
    const int64_t n = (int64_t)lim->blockLen;
    const int64_t phase = timelinePos % n;
    lim->blockPos = (uint64_t)(phase < 0 ? phase + n : phase);
}

//==============================================================================

void BlPeakLimitSetThresh(BlPeakLimit* lim, float dB, bool interp)
{
    lim->threshold = DbToLinear(dB);
    ApplyMakeup(lim, interp);
}

void BlPeakLimitSetOutLevel(BlPeakLimit* lim, float dB, bool interp)
{
    lim->ceiling = DbToLinear(dB);
    ApplyMakeup(lim, interp);
}

void BlPeakLimitSetRelease(BlPeakLimit* lim, float ms)
{
    lim->releaseMs = std::max(3.0f, ms);
    lim->releaseCoef = ReleaseCoefFor(lim->releaseMs);
}

void BlPeakLimitSetAutoRelease(BlPeakLimit* lim, bool on)
{
    // Auto release leaves its own coefficient behind: going back to manual
    // takes up the manual time again.
    if (lim->autoRelease && !on)
        BlPeakLimitSetRelease(lim, lim->releaseMs);
    lim->autoRelease = on ? 1 : 0;
}

//==============================================================================

void BlPeakLimitProcess(BlPeakLimit* lim, float** in, float** out, uint64_t n) noexcept
{
    float* inp[kBlPeakLimitMaxChans];
    float* outp[kBlPeakLimitMaxChans];
    for (int ch = 0; ch < lim->numChans; ++ch)
    {
        inp[ch] = in[ch];
        outp[ch] = out[ch];
    }

    const uint64_t blockLen = lim->blockLen;
    float callMin = 1.0f;
    for (uint64_t done = 0; done < n;)
    {
        if (lim->blockPos == blockLen)
            BlockBoundary(lim);
        const uint64_t pos = lim->blockPos;
        const uint64_t chunk = std::min(blockLen - pos, n - done);

        GainProc(lim->makeupGain, inp, lim->scratch, chunk);

        float sumSq = 0.0f;
        float peak = lim->peak;
        switch (lim->state)
        {
            case kBlPeakLimitAttack:
            {
                const AttackGain gain{lim->window, lim->gCur, lim->gTarget};
                LimitChunk(lim, outp, chunk, gain, sumSq, peak);
                callMin = std::min(callMin, gain.At(pos + chunk - 1));
                break;
            }
            case kBlPeakLimitRelease:
            {
                const ReleaseGain gain{lim->gTarget, lim->gStep, (float)blockLen};
                callMin = std::min(callMin, lim->gCur);
                LimitChunk(lim, outp, chunk, gain, sumSq, peak);
                lim->gCur = gain.At(pos + chunk);
                break;
            }
            default:
                LimitChunk(lim, outp, chunk, SteadyGain{lim->gCur}, sumSq, peak);
                callMin = std::min(callMin, lim->gCur);
                break;
        }
        lim->sumSq += sumSq;
        lim->peak = peak;
        lim->crest = lim->meanSq > 0.0f ? lim->peak * lim->peak / lim->meanSq : 0.0f;

        lim->blockPos += chunk;
        done += chunk;
        for (int ch = 0; ch < lim->numChans; ++ch)
        {
            inp[ch] += chunk;
            outp[ch] += chunk;
        }
    }
    if (lim->tailLeft != 0)
        MixTail(lim, out, n);
    if (n > 0)
        FoldGainReduction(lim, callMin, n);
}

bool BlPeakLimitTakeMinGain(BlPeakLimit* lim, float* gain)
{
    const BlGainReduction taken = lim->gainReduction.exchange({1.0f, 0}, std::memory_order_acquire);
    const bool any = taken.grCount != 0;
    *gain = any ? taken.minGain : 1.0f;
    return any;
}
