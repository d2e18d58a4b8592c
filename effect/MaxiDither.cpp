#include "MaxiDither.h"

#include "MaxiDitherPaths.h"
#include "util/LibAlloc.h"

#include <cmath>
#include <cstring>

// The block paths' state, beside the stage's own record.
struct MaxiDitherFeed
{
    DitherTaps taps;
    DitherShapedChan chans[kMaxiDitherMaxChans];
    DitherPairRing rings[kMaxiDitherMaxChans / 2]; // channels 0 and 1, 2 and 3, ...
    uint32_t pos; // samples since the reset: the shaped path's groups begin at multiples of 4
    // Samples still to go sample by sample after a change of word length or
    // shape: until the errors made before it have left the filter, they may
    // exceed the step and a half the block paths' bound takes.
    uint32_t settle;
    int32_t noTaps; // every coefficient 0: nothing is ever fed back
    int32_t usable; // every channel has the same filter
    double tapsAbs; // the sum of the taps' magnitudes
    int32_t wide;   // AVX2 and FMA paths
    void* block;    // the allocation, before alignment
};

namespace
{
constexpr uint32_t kLcgMul = 0x6F31BD35u;
constexpr uint32_t kLcgAdd = 0xA6259467u;
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

int32_t ClampIndex(float value, int32_t lo, int32_t hi)
{
    // On the float, so that NaN and huge values never reach the conversion.
    if (!(value >= static_cast<float>(lo)))
        return lo;
    if (value >= static_cast<float>(hi))
        return hi;
    return static_cast<int32_t>(value);
}

struct Word
{
    double q;
    double invQ;
    double top;
    explicit Word(const MaxiDither* d) : q(2.0 / d->levels), invQ(d->levels * 0.5), top(1.0 - q) {}
};

//==============================================================================
// The sample-by-sample form: any filter, any input. It serves the blocks
// whose input the shaped path's chain would have to clamp (non-finite
// samples, or some within reach of the quantiser's limit, far beyond full
// scale), filters that differ between channels and a stage whose block
// state could not be allocated.
void ProcessChannel(MaxiDither* d, FirFilter* fir, float* x, unsigned long n, double& fb,
                    uint32_t& s) noexcept
{
    // levels is a power of two, so q and its inverse are exact and multiplying
    // by the inverse rounds exactly as dividing by q would.
    const Word word(d);
    const double q = word.q;
    const double invQ = word.invQ;
    const double top = word.top;
    const uint32_t mul = d->lcgMul;
    const uint32_t add = d->lcgAdd;
    const bool mute = d->mute != 0;
    const int32_t m = fir->activeOrder;
    const float* coef = fir->coef;
    float* hist = fir->history;
    int32_t w = fir->writeIndex;

    for (unsigned long i = 0; i < n; ++i)
    {
        const uint32_t r1 = mul * s + add;
        const uint32_t r2 = mul * r1 + add;
        s = r2;

        const float in = x[i];
        double v = (std::isfinite(in) ? static_cast<double>(in) : 0.0) - fb;
        v = v > kDitherInputLimit    ? kDitherInputLimit
            : v < -kDitherInputLimit ? -kDitherInputLimit
                                     : v;

        const double noise =
            mute ? 0.0 : (r2 * kTwoToMinus32 + r1 * kTwoToMinus32 - 1.0) * q; // within -q..q
        double t = (noise + v) * invQ;
        t += t > 0.0 ? 0.5 : -0.5; // half away from zero once truncated
        const int32_t k = static_cast<int32_t>(t);
        const double y = k * q;
        const float e = static_cast<float>(y - v);

        // Oldest error first, newest last, without moving the history.
        float acc = 0.0f;
        for (int32_t j = w; j < m; ++j)
            acc += hist[j] * coef[m - (j - w)];
        for (int32_t j = 0; j < w; ++j)
            acc += hist[j] * coef[w - j];
        hist[w] = e;
        if (++w >= m) // also for M = 0, where the history is a single slot
            w = 0;
        acc += e * coef[0];

        fb = mute ? 0.0 : static_cast<double>(acc);
        x[i] = static_cast<float>(y > top ? top : y < -1.0 ? -1.0 : y);
    }
    fir->writeIndex = w;
}

// The generator moved on by k samples (2k draws).
uint32_t SkipSamples(uint32_t s, unsigned long k)
{
    uint32_t mul = 1u;
    uint32_t add = 0u;
    uint32_t stepMul = kLcgMul * kLcgMul;
    uint32_t stepAdd = kLcgMul * kLcgAdd + kLcgAdd;
    for (; k != 0; k >>= 1)
    {
        if (k & 1u)
        {
            add = stepMul * add + stepAdd;
            mul = stepMul * mul;
        }
        stepAdd = stepMul * stepAdd + stepAdd;
        stepMul = stepMul * stepMul;
    }
    return mul * s + add;
}

void InvalidateShaped(MaxiDitherFeed* f) noexcept
{
    if (f != nullptr)
        for (DitherShapedChan& c : f->chans)
            c.valid = 0;
}

using ShapedFn = void (*)(const DitherShapedJob&) noexcept;
using OpenFn = void (*)(const DitherOpenJob&) noexcept;
using PeakFn = uint32_t (*)(const float*, unsigned long) noexcept;

struct PathSet
{
    ShapedFn shaped;
    OpenFn open;
    PeakFn peak;
};

PathSet Paths(const MaxiDitherFeed* f)
{
#if MAXIDITHER_HAVE_AVX2
    if (f != nullptr && f->wide == 1)
        return {maxidither_avx2::Shaped, maxidither_avx2::Open, maxidither_avx2::Peak};
#endif
    return {maxidither_plain::Shaped, maxidither_plain::Open, maxidither_plain::Peak};
}

// 1 for AVX2 and FMA, 0 for none.
int32_t WidestPaths()
{
#if MAXIDITHER_HAVE_AVX2
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma"))
        return 0;
    return 1;
#else
    return 0;
#endif
}

// The generator states of every channel for a block of n samples: channel
// ch draws its numbers after channels 0..ch-1 have drawn theirs.
void BlockStarts(MaxiDither* d, unsigned long n, uint32_t* start)
{
    uint32_t s = d->lcgState;
    for (int ch = 0; ch < d->numChans; ++ch)
    {
        start[ch] = s;
        s = SkipSamples(s, n);
    }
    d->lcgState = s;
}

// Takes the filters as the shape left them.
void LoadTaps(MaxiDither* d)
{
    MaxiDitherFeed* f = d->feed;
    if (f == nullptr || d->numChans < 1)
        return;
    const FirFilter* fir = d->fir[0];
    const int32_t m = fir->activeOrder;
    f->usable = 1;
    for (int ch = 1; ch < d->numChans; ++ch)
        f->usable = f->usable && d->fir[ch]->activeOrder == m &&
                    std::memcmp(d->fir[ch]->coef, fir->coef, sizeof(float) * size_t(m + 1)) == 0;
    DitherTaps& t = f->taps;
    t.order = m;
    t.coef = fir->coef;
    for (int j = 0; j < kDitherFar + 4; ++j)
        t.near[j] = j <= m && j < kDitherFar + 3 ? static_cast<double>(fir->coef[j]) : 0.0;
    for (int j = 0; j < kFirMaxOrder + 8; ++j)
        for (int lane = 0; lane < 8; ++lane)
        {
            const int lag = j + lane / 2;
            t.far[j][lane] = lag >= kDitherFar && lag <= m ? fir->coef[lag] : 0.0f;
        }
    t.turns = m >= kDitherFar ? (m - kDitherFar + 4) / 4 : 0;
    f->noTaps = 1;
    f->tapsAbs = 0.0;
    for (int32_t k = 0; k <= m; ++k)
    {
        f->tapsAbs += std::fabs(static_cast<double>(fir->coef[k]));
        f->noTaps = f->noTaps && fir->coef[k] == 0.0f;
    }
    // The feedback kept across the change is of the old shape.
    f->settle = static_cast<uint32_t>(m) + 1u;
    InvalidateShaped(f);
}
} // namespace

MaxiDither* MaxiDitherNew(int numChans, float sampleRate)
{
    auto* d = static_cast<MaxiDither*>(LibAllocClear(sizeof(MaxiDither)));
    if (d == nullptr)
        return nullptr;
    d->numChans = numChans < 0                     ? 0
                  : numChans > kMaxiDitherMaxChans ? kMaxiDitherMaxChans
                                                   : numChans;
    d->wordLength = 16;
    d->levels = 65536.0;
    d->sampleRate = sampleRate;
    d->lcgMul = kLcgMul;
    d->lcgAdd = kLcgAdd;
    for (int ch = 0; ch < d->numChans; ++ch)
    {
        d->fir[ch] = FirFilterNew();
        if (d->fir[ch] == nullptr)
        {
            MaxiDitherDelete(d);
            return nullptr;
        }
    }
    // Without it the stage still works, sample by sample. Aligned by hand:
    // the taps are loaded a whole vector at a time.
    void* block = LibAllocClear(sizeof(MaxiDitherFeed) + alignof(MaxiDitherFeed));
    if (block != nullptr)
    {
        const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + alignof(MaxiDitherFeed) - 1) &
                             ~uintptr_t(alignof(MaxiDitherFeed) - 1);
        d->feed = reinterpret_cast<MaxiDitherFeed*>(at);
        d->feed->block = block;
        d->feed->wide = WidestPaths();
    }
    return d;
}

void MaxiDitherDelete(MaxiDither* d)
{
    if (d == nullptr)
        return;
    for (FirFilter* fir : d->fir)
        FirFilterDelete(fir);
    if (d->feed != nullptr)
        LibFree(d->feed->block);
    LibFree(d);
}

void MaxiDitherReset(MaxiDither* d)
{
    d->lcgState = 0;
    for (int ch = 0; ch < d->numChans; ++ch)
    {
        if (d->shape != nullptr)
            FirFilterClearHistory(d->fir[ch]);
        d->errFeedback[ch] = 0.0;
    }
    if (d->feed != nullptr)
    {
        InvalidateShaped(d->feed);
        d->feed->pos = 0;
        d->feed->settle = 0;
    }
}

void MaxiDitherSetEnable(MaxiDither* d, float value)
{
    d->ditherOn = value != 0.0f;
}

void MaxiDitherSetNumBits(MaxiDither* d, float value)
{
    d->wordLength = ClampIndex(value, kMaxiDitherMinBits, kMaxiDitherMaxBits);
    d->levels = std::ldexp(1.0, d->wordLength);
    // The shaped path keeps its state in steps of the word, and errors of a
    // shorter word are many steps of a longer one.
    if (d->feed != nullptr)
    {
        InvalidateShaped(d->feed);
        d->feed->settle = static_cast<uint32_t>(d->fir[0]->activeOrder) + 1u;
    }
}

void MaxiDitherSetShape(MaxiDither* d, float value)
{
    d->shape = gDitherShapes[ClampIndex(value, 0, kDitherShapeCount - 1)];
    d->rateIndex = DitherShapeFindRate(d->shape, d->sampleRate);
    for (int ch = 0; ch < d->numChans; ++ch)
        FirFilterSetCoeff(d->fir[ch], d->shape->coefs[d->rateIndex],
                          d->shape->taps[d->rateIndex] - 1);
    LoadTaps(d);
}

void MaxiDitherSetMute(MaxiDither* d, float value)
{
    d->mute = value != 0.0f;
}

void MaxiDitherUseWidePaths(MaxiDither* d, bool wide)
{
    if (d->feed != nullptr)
        d->feed->wide = wide ? WidestPaths() : 0;
}

namespace
{
// n samples of every channel from the generator states given.
void ProcessBlock(MaxiDither* d, float** buf, unsigned long n, const uint32_t* start) noexcept
{
    MaxiDitherFeed* f = d->feed;

    const bool blockPaths =
        f != nullptr && d->shape != nullptr && f->usable && f->taps.order == d->fir[0]->activeOrder;
    const PathSet paths = Paths(blockPaths ? f : nullptr);
    const bool open = blockPaths && (d->mute != 0 || f->noTaps);

    // In steps, every quantiser input lies within |x| / q + 1 (the noise)
    // + 1.5 sum |b| (the errors fed back, a step and a half each at most),
    // and a step more covers all rounding. Unless the block's largest input
    // (infinite for a non-finite one) could bring that to the quantiser's
    // limit, the chain needs no clamp; unless it could bring it to the
    // word's end, no output needs one.
    bool everyBuffer = true;
    for (int ch = 0; ch < d->numChans; ++ch)
        everyBuffer = everyBuffer && buf[ch] != nullptr;
    int guard = 2;
    if (blockPaths && !open && everyBuffer)
    {
        uint32_t top = 0;
        for (int ch = 0; ch < d->numChans; ++ch)
        {
            const uint32_t p = paths.peak(buf[ch], n);
            top = p > top ? p : top;
        }
        float peak;
        std::memcpy(&peak, &top, sizeof peak);
        const double invQ = d->levels * 0.5;
        const double reach = static_cast<double>(peak) * invQ + 2.0 + 1.5 * f->tapsAbs;
        guard = !(reach < kDitherInputLimit * invQ) ? 2 : !(reach < invQ - 1.0) ? 1 : 0;
    }

    if (open)
    {
        for (int ch = 0; ch < d->numChans; ++ch)
            if (buf[ch] != nullptr)
                paths.open(
                    {buf[ch], n, start[ch], d->fir[ch], &d->errFeedback[ch], d->levels, d->mute});
        InvalidateShaped(f);
    }
    else if (guard == 2)
    {
        // Input the chain would have to clamp, a channel without a buffer,
        // filters that differ between channels, or no block state: sample
        // by sample.
        for (int ch = 0; ch < d->numChans; ++ch)
        {
            uint32_t s = start[ch];
            if (buf[ch] != nullptr)
                ProcessChannel(d, d->fir[ch], buf[ch], n, d->errFeedback[ch], s);
        }
        InvalidateShaped(f);
    }
    else
    {
        for (int a = 0; a < d->numChans; a += 2)
        {
            // Channels side by side in pairs; the last alone where their
            // number is odd.
            const int b = a + 1 < d->numChans ? a + 1 : a;
            DitherShapedJob job{{buf[a], buf[b]},
                                b - a + 1,
                                n,
                                {start[a], start[b]},
                                f->pos,
                                {&f->chans[a], &f->chans[b]},
                                &f->rings[a / 2],
                                {d->fir[a], d->fir[b]},
                                {&d->errFeedback[a], &d->errFeedback[b]},
                                &f->taps,
                                d->levels,
                                guard};
            paths.shaped(job);
        }
    }
    if (f != nullptr)
        f->pos += static_cast<uint32_t>(n);
}
} // namespace

void MaxiDitherProcess(MaxiDither* d, float** buf, unsigned long n) noexcept
{
    if (d->ditherOn == 0 || n == 0)
        return;
    uint32_t start[kMaxiDitherMaxChans];
    BlockStarts(d, n, start);
    MaxiDitherFeed* f = d->feed;
    if (f == nullptr || f->settle == 0 || d->mute != 0 || f->noTaps)
    {
        ProcessBlock(d, buf, n, start);
        return;
    }
    // The samples still settling sample by sample, then the rest: the
    // switch falls on the same sample however the host cuts its blocks.
    const unsigned long first = f->settle < n ? f->settle : n;
    f->settle -= static_cast<uint32_t>(first);
    for (int ch = 0; ch < d->numChans; ++ch)
    {
        uint32_t s = start[ch];
        if (buf[ch] != nullptr)
            ProcessChannel(d, d->fir[ch], buf[ch], first, d->errFeedback[ch], s);
        start[ch] = SkipSamples(start[ch], first);
    }
    InvalidateShaped(f);
    f->pos += static_cast<uint32_t>(first);
    if (first == n)
        return;
    float* rest[kMaxiDitherMaxChans];
    for (int ch = 0; ch < d->numChans; ++ch)
        rest[ch] = buf[ch] != nullptr ? buf[ch] + first : nullptr;
    ProcessBlock(d, rest, n - first, start);
}
