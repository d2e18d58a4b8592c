#include "MaxiDither.h"

#include "util/LibAlloc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr uint32_t kLcgMul = 0x6F31BD35u;
constexpr uint32_t kLcgAdd = 0xA6259467u;
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

// The quantiser's input is limited to this magnitude: at 24 bits a value of
// 64 is 2^29 steps, so the rounded step count always fits 32 bits, and the
// rounding error fed back stays within a step and a half however wild the
// input. Anything beyond full scale is clamped at the output anyway.
constexpr double kQuantiserLimit = 64.0;

// Largest rounding error any word length can leave: a step and a half at 4
// bits (q = 1/8), with room for the float rounding of the error.
constexpr double kMaxError = 1.5 * 0.125 * 1.001;

int32_t ClampIndex(float value, int32_t lo, int32_t hi)
{
    // On the float, so that NaN and huge values never reach the conversion.
    if (!(value >= static_cast<float>(lo)))
        return lo;
    if (value >= static_cast<float>(hi))
        return hi;
    return static_cast<int32_t>(value);
}

//==============================================================================
// Vectors of the fast path. GCC's vector types compile to whatever the target
// has (two SSE registers for eight floats on a plain x86-64) and to plain
// code elsewhere; none of the operations below is contracted or reordered.

using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
constexpr uint32_t kLanes = 4;
using D2 = double __attribute__((vector_size(16)));
using L2 = int64_t __attribute__((vector_size(16)));
using F2 = float __attribute__((vector_size(8)));
using I2 = int32_t __attribute__((vector_size(8)));
using U4 = uint32_t __attribute__((vector_size(16)));
using U2 = uint32_t __attribute__((vector_size(8)));
using UL2 = uint64_t __attribute__((vector_size(16)));

inline F4 Load4(const float* p)
{
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Samples are taken in chunks: the noise and the widened input of a chunk
// are made ahead of the serial loop, on the stack.
constexpr unsigned long kChunk = 64;

// The errors' taps kept in transposed form: ring[slot of sample s] holds the
// sum, oldest error first, of every tap that already reaches sample s. A new
// error adds its taps to the next M samples' sums, a vector at a time; the
// sample's own sum then needs only its newest error's tap. The sums are built
// in exactly the order of the direct form, so they are bit for bit its sums.
constexpr uint32_t kRing = 128; // power of two above M + 2 x kLanes
constexpr int kPad = 96;        // kLanes more than the most lanes a spread takes (68)
} // namespace

struct MaxiDitherFeed
{
    alignas(32) float ring[kMaxiDitherMaxChans][kRing];
    // b[1..M] with kLanes zeros before and zeros after: the coefficients of a
    // spread whose first sum sits at lane o of its vector start at kLanes - o.
    alignas(32) float pad[kPad];
    alignas(32) int32_t keep[kLanes][kLanes]; // lanes after o: sums still to come
    float b0;
    int32_t vectors; // vectors a spread touches
    int32_t order;   // M the rings were built for
    uint32_t pos;    // sample count, mod kRing: the slot of the next sample
    int32_t stale;   // the rings no longer follow the histories
    int32_t noTaps;  // every coefficient 0: nothing is ever fed back
    int32_t usable;  // every channel has the same filter
    double fbBound;  // largest feedback the taps can produce
    void* block;     // the allocation, before alignment
};

namespace
{
MaxiDitherFeed* NewFeed()
{
    void* block = LibAllocClear(sizeof(MaxiDitherFeed) + 32);
    if (block == nullptr)
        return nullptr;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + 31) & ~uintptr_t(31);
    auto* f = reinterpret_cast<MaxiDitherFeed*>(at);
    f->block = block;
    for (uint32_t o = 0; o < kLanes; ++o)
        for (uint32_t l = 0; l < kLanes; ++l)
            f->keep[o][l] = l > o ? -1 : 0;
    f->stale = 1;
    return f;
}

// Takes the filters as the shape left them.
void LoadFeed(MaxiDither* d)
{
    MaxiDitherFeed* f = d->feed;
    if (f == nullptr || d->numChans < 1)
        return;
    const FirFilter* fir = d->fir[0];
    const int32_t m = fir->activeOrder;
    f->usable = 1;
    for (int ch = 1; ch < d->numChans; ++ch)
        f->usable = f->usable && d->fir[ch]->activeOrder == m &&
                    std::memcmp(d->fir[ch]->coef, fir->coef, sizeof(float) * (m + 1)) == 0;
    f->order = m;
    f->b0 = fir->coef[0];
    f->vectors = (int32_t(kLanes) - 1 + m) / int32_t(kLanes) + 1;
    double sum = 0.0;
    f->noTaps = 1;
    for (int k = 0; k < kPad; ++k)
        f->pad[k] = k > int(kLanes) && k - int(kLanes) <= m ? fir->coef[k - int(kLanes)] : 0.0f;
    for (int32_t k = 0; k <= m; ++k)
    {
        sum += std::fabs(static_cast<double>(fir->coef[k]));
        f->noTaps = f->noTaps && fir->coef[k] == 0.0f;
    }
    f->fbBound = sum * kMaxError + 1e-6;
    f->stale = 1;
}

// Rebuilds one channel's sums from its history: what the taps of the last M
// errors contribute to each of the next M samples, oldest error first.
void RebuildRing(const FirFilter* fir, float* ring)
{
    std::memset(ring, 0, sizeof(float) * kRing);
    const int32_t m = fir->activeOrder;
    for (int32_t s = 0; s < m; ++s)
    {
        float acc = 0.0f;
        for (int32_t k = m; k > s; --k)
        {
            int32_t j = fir->writeIndex + (m - k + s);
            j = j >= m ? j - m : j;
            acc += fir->history[j] * fir->coef[k];
        }
        ring[s] = acc;
    }
}

// Adds the taps of the newest error e to the sums of the next M samples and
// retires the sum of the present one (slot pos).
inline void Spread(const MaxiDitherFeed* f, float* ring, uint32_t pos, float e)
{
    const uint32_t o = pos & (kLanes - 1);
    const uint32_t base = pos - o;
    const float* b = f->pad + (kLanes - o);
    const F4 ev = {e, e, e, e};
    float* first = ring + (base & (kRing - 1));
    F4 keep;
    std::memcpy(&keep, f->keep[o], sizeof keep);
    F4 v;
    std::memcpy(&v, first, sizeof v);
    v = (F4)((I4)v & (I4)keep) + Load4(b) * ev;
    std::memcpy(first, &v, sizeof v);
    for (int32_t j = 1; j < f->vectors; ++j)
    {
        float* r = ring + ((base + kLanes * uint32_t(j)) & (kRing - 1));
        std::memcpy(&v, r, sizeof v);
        v += Load4(b + kLanes * uint32_t(j)) * ev;
        std::memcpy(r, &v, sizeof v);
    }
}

// Appends a chunk's errors to a filter's history as the direct form would
// have written them one by one; only the last M survive there.
void PushErrors(FirFilter* fir, const float* e, unsigned long n)
{
    const int32_t m = fir->activeOrder;
    if (m <= 0)
    {
        fir->history[0] = e[n - 1];
        return;
    }
    const unsigned long keep =
        n < static_cast<unsigned long>(m) ? n : static_cast<unsigned long>(m);
    int32_t w = static_cast<int32_t>((static_cast<unsigned long>(fir->writeIndex) + (n - keep)) %
                                     static_cast<unsigned long>(m));
    for (unsigned long i = n - keep; i < n; ++i)
    {
        fir->history[w] = e[i];
        if (++w >= m)
            w = 0;
    }
    fir->writeIndex = w;
}

//==============================================================================
// The generator. Every sample draws two numbers; the noise is their sum less
// 2^32, scaled to -q..q, which is exactly what adding their values scaled to
// 0..1 gives: every step is exact in double.

struct Affine
{
    uint32_t mul;
    uint32_t add;
    uint32_t operator()(uint32_t s) const { return mul * s + add; }
    Affine Then(Affine next) const { return {next.mul * mul, next.mul * add + next.add}; }
};

constexpr Affine kDraw{kLcgMul, kLcgAdd};

// The generator moved on by k samples (2k draws).
Affine Samples(uint64_t k)
{
    Affine result{1u, 0u};
    Affine step = kDraw.Then(kDraw);
    for (; k != 0; k >>= 1)
    {
        if (k & 1u)
            result = result.Then(step);
        step = step.Then(step);
    }
    return result;
}

struct Lanes
{
    Affine at[8]; // lane j starts j samples on
    Affine eight;
    Lanes()
    {
        for (int j = 0; j < 8; ++j)
            at[j] = Samples(uint64_t(j));
        eight = Samples(8);
    }
};

// n noise values from state s (which moves on past them); scale = q / 2^32,
// or 0 for no noise.
void Noise(uint32_t& s, double* out, unsigned long n, double scale)
{
    static const Lanes lanes;
    if (scale == 0.0)
    {
        // Muted: the generator still moves on, and the noise is +0 exactly.
        s = Samples(n)(s);
        std::memset(out, 0, sizeof(double) * n);
        return;
    }
    unsigned long i = 0;
    if (n >= 8)
    {
        U4 st[2];
        U4 mul[2], add[2];
        for (int j = 0; j < 8; ++j)
        {
            st[j / 4][j % 4] = lanes.at[j](s);
            mul[j / 4][j % 4] = lanes.eight.mul;
            add[j / 4][j % 4] = lanes.eight.add;
        }
        const U4 a = {kLcgMul, kLcgMul, kLcgMul, kLcgMul};
        const U4 b = {kLcgAdd, kLcgAdd, kLcgAdd, kLcgAdd};
        // r1 + r2 - 2^32 as a double: the sum's bits under the exponent of
        // 2^52, less 2^52 + 2^32, all exact.
        const UL2 bias = {0x4330000000000000ull, 0x4330000000000000ull};
        const D2 offset = {4503599627370496.0 + 4294967296.0, 4503599627370496.0 + 4294967296.0};
        const D2 sc = {scale, scale};
        for (; i + 8 <= n; i += 8)
        {
            for (int g = 0; g < 2; ++g)
            {
                const U4 r1 = a * st[g] + b;
                const U4 r2 = a * r1 + b;
                st[g] = mul[g] * st[g] + add[g];
                const UL2 lo = __builtin_convertvector((U2){r1[0], r1[1]}, UL2) +
                               __builtin_convertvector((U2){r2[0], r2[1]}, UL2);
                const UL2 hi = __builtin_convertvector((U2){r1[2], r1[3]}, UL2) +
                               __builtin_convertvector((U2){r2[2], r2[3]}, UL2);
                const D2 nlo = ((D2)(lo | bias) - offset) * sc;
                const D2 nhi = ((D2)(hi | bias) - offset) * sc;
                std::memcpy(out + i + 4 * g, &nlo, sizeof nlo);
                std::memcpy(out + i + 4 * g + 2, &nhi, sizeof nhi);
            }
        }
        s = st[0][0];
    }
    for (; i < n; ++i)
    {
        const uint32_t r1 = kDraw(s);
        const uint32_t r2 = kDraw(r1);
        s = r2;
        out[i] = (static_cast<double>(r2) + static_cast<double>(r1) - 4294967296.0) * scale;
    }
}

// The input as the quantiser takes it: a non-finite sample counts as silence.
void Widen(const float* x, double* out, unsigned long n)
{
    const F4 big = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    unsigned long i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const F4 v = Load4(x + i);
        const F4 a = (F4)((I4)v & 0x7fffffff);
        const F4 ok = (F4)((I4)v & (a <= big));
        const D2 lo = __builtin_convertvector((F2){ok[0], ok[1]}, D2);
        const D2 hi = __builtin_convertvector((F2){ok[2], ok[3]}, D2);
        std::memcpy(out + i, &lo, sizeof lo);
        std::memcpy(out + i + 2, &hi, sizeof hi);
    }
    for (; i < n; ++i)
    {
        const float a = std::fabs(x[i]);
        out[i] = a <= std::numeric_limits<float>::max() ? static_cast<double>(x[i]) : 0.0;
    }
}

// Largest finite magnitude of a block.
float Peak(const float* x, unsigned long n)
{
    const F4 big = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    F4 tops = {};
    unsigned long i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const F4 a = (F4)((I4)Load4(x + i) & 0x7fffffff);
        const F4 finite = (F4)((I4)a & (a <= big));
        tops = finite > tops ? finite : tops;
    }
    float top = std::max(std::max(tops[0], tops[1]), std::max(tops[2], tops[3]));
    for (; i < n; ++i)
    {
        float a = std::fabs(x[i]);
        a = a <= std::numeric_limits<float>::max() ? a : 0.0f;
        top = a > top ? a : top;
    }
    return top;
}

struct Word
{
    double q;
    double invQ;
    double top;
    explicit Word(const MaxiDither* d) : q(2.0 / d->levels), invQ(d->levels * 0.5), top(1.0 - q) {}
};

//==============================================================================
// The sample-by-sample form: any filter, any input. Blocks with input beyond
// what the fast path can take without clamping come here.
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
        v = v > kQuantiserLimit ? kQuantiserLimit : v < -kQuantiserLimit ? -kQuantiserLimit : v;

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

// Rounding half away from zero once truncated: t plus half a step of its own
// sign. At t = +0 this adds +0.5 where the sample-by-sample form adds -0.5;
// both truncate to 0.
inline D2 CopySignHalf(D2 t)
{
    const L2 sign = (L2)t & (L2){INT64_MIN, INT64_MIN};
    const D2 half = {0.5, 0.5};
    return (D2)((L2)half | sign);
}

inline D2 Splat2(double x)
{
    return D2{x, x};
}

// The output word: clamped to 1 - q and -1.
inline F2 OutputWord(D2 y, D2 top)
{
    const D2 low = Splat2(-1.0);
    return __builtin_convertvector(y > top ? top : y < low ? low : y, F2);
}

//==============================================================================
// Without feedback (mute, "Flat", a shape without taps at this rate) every
// sample stands alone but the first, which still takes the feedback left by
// the block before. The loops run over whole chunks, vectorised.
void ProcessOpenChannel(const MaxiDither* d, FirFilter* fir, float* x, unsigned long n, double& fb,
                        uint32_t& s) noexcept
{
    const Word word(d);
    const double scale = d->mute ? 0.0 : word.q * kTwoToMinus32;
    const D2 limit = Splat2(kQuantiserLimit);
    const D2 invQ = Splat2(word.invQ);
    const D2 q = Splat2(word.q);
    const D2 top = Splat2(word.top);
    alignas(32) double v[kChunk + 1];
    alignas(32) double noise[kChunk + 1];
    alignas(32) float err[kChunk];
    for (unsigned long at = 0; at < n; at += kChunk)
    {
        const unsigned long len = n - at < kChunk ? n - at : kChunk;
        float* xs = x + at;
        Noise(s, noise, len, scale);
        Widen(xs, v, len);
        if (at == 0)
            v[0] -= fb;
        // Pairs of samples; an odd chunk's last sample is paired with itself.
        v[len] = v[len - 1];
        noise[len] = noise[len - 1];
        for (unsigned long i = 0; i < len; i += 2)
        {
            D2 vi, ni;
            std::memcpy(&vi, v + i, sizeof vi);
            std::memcpy(&ni, noise + i, sizeof ni);
            vi = vi > limit ? limit : vi < -limit ? -limit : vi;
            const D2 t = (ni + vi) * invQ;
            const D2 u = t + CopySignHalf(t);
            const D2 y = __builtin_convertvector(__builtin_convertvector(u, I2), D2) * q;
            const F2 e = __builtin_convertvector(y - vi, F2);
            const F2 out = OutputWord(y, top);
            err[i] = e[0];
            xs[i] = out[0];
            if (i + 1 < len)
            {
                err[i + 1] = e[1];
                xs[i + 1] = out[1];
            }
        }
        PushErrors(fir, err, len);
    }
    // Muted the feedback is 0; without taps it is the empty sum, +0.
    fb = 0.0;
}

//==============================================================================
// With feedback: the chain from one sample's error to the next sample's input
// is what sets the pace, so it carries nothing that can be done beside it.
// The noise and the widened input come ahead of it, the older errors' taps
// are already summed in the rings, and channels go through it in pairs, side
// by side in the lanes of one vector, so that their chains overlap. No clamp
// is needed: the caller has checked that no input and feedback reach it.

// chans channels (1 or 2) from x[0], x[1] with their filters and states.
void ProcessShapedPair(const MaxiDither* d, MaxiDitherFeed* f, float* const* x,
                       FirFilter* const* fir, double* fb, uint32_t* s, float** rings, int chans,
                       unsigned long n) noexcept
{
    const Word word(d);
    const double scale = word.q * kTwoToMinus32;
    const D2 q = {word.q, word.q};
    const D2 invQ = {word.invQ, word.invQ};
    const float b0 = f->b0;
    alignas(32) double v[2][kChunk];
    alignas(32) double noise[2][kChunk];
    alignas(32) float err[2][kChunk];
    alignas(32) double outY[2][kChunk + 1];
    const int second = chans > 1 ? 1 : 0;
    D2 fbv = {fb[0], fb[second]};
    uint32_t pos = f->pos;
    for (unsigned long at = 0; at < n; at += kChunk)
    {
        const unsigned long len = n - at < kChunk ? n - at : kChunk;
        for (int c = 0; c < chans; ++c)
        {
            Noise(s[c], noise[c], len, scale);
            Widen(x[c] + at, v[c], len);
        }
        if (chans == 1)
        {
            std::memcpy(noise[1], noise[0], sizeof(double) * len);
            std::memcpy(v[1], v[0], sizeof(double) * len);
        }
        float* ring0 = rings[0];
        float* ring1 = rings[second];
        for (unsigned long i = 0; i < len; ++i)
        {
            const D2 vi = D2{v[0][i], v[1][i]} - fbv;
            const D2 t = (D2{noise[0][i], noise[1][i]} + vi) * invQ;
            const D2 k =
                __builtin_convertvector(__builtin_convertvector(t + CopySignHalf(t), I2), D2);
            const D2 y = k * q;
            const F2 e = __builtin_convertvector(y - vi, F2);
            const uint32_t slot = pos & (kRing - 1);
            const F2 acc = F2{ring0[slot], ring1[slot]} + e * F2{b0, b0};
            fbv = __builtin_convertvector(acc, D2);
            err[0][i] = e[0];
            err[1][i] = e[1];
            outY[0][i] = y[0];
            outY[1][i] = y[1];
            Spread(f, ring0, pos, e[0]);
            if (chans > 1)
                Spread(f, ring1, pos, e[1]);
            ++pos;
        }
        for (int c = 0; c < chans; ++c)
        {
            float* xs = x[c] + at;
            const D2 top = Splat2(word.top);
            outY[c][len] = outY[c][len - 1];
            for (unsigned long i = 0; i < len; i += 2)
            {
                D2 y;
                std::memcpy(&y, outY[c] + i, sizeof y);
                const F2 out = OutputWord(y, top);
                xs[i] = out[0];
                if (i + 1 < len)
                    xs[i + 1] = out[1];
            }
            PushErrors(fir[c], err[c], len);
        }
    }
    fb[0] = fbv[0];
    if (chans > 1)
        fb[1] = fbv[1];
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
    // Without it the stage still works, sample by sample.
    d->feed = NewFeed();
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
        d->feed->stale = 1;
}

void MaxiDitherSetEnable(MaxiDither* d, float value)
{
    d->ditherOn = value != 0.0f;
}

void MaxiDitherSetNumBits(MaxiDither* d, float value)
{
    d->wordLength = ClampIndex(value, kMaxiDitherMinBits, kMaxiDitherMaxBits);
    d->levels = std::ldexp(1.0, d->wordLength);
}

void MaxiDitherSetShape(MaxiDither* d, float value)
{
    d->shape = gDitherShapes[ClampIndex(value, 0, kDitherShapeCount - 1)];
    d->rateIndex = DitherShapeFindRate(d->shape, d->sampleRate);
    for (int ch = 0; ch < d->numChans; ++ch)
        FirFilterSetCoeff(d->fir[ch], d->shape->coefs[d->rateIndex],
                          d->shape->taps[d->rateIndex] - 1);
    LoadFeed(d);
}

void MaxiDitherSetMute(MaxiDither* d, float value)
{
    d->mute = value != 0.0f;
}

void MaxiDitherProcess(MaxiDither* d, float** buf, unsigned long n) noexcept
{
    if (d->ditherOn == 0 || n == 0)
        return;
    // Channel ch draws its numbers after channels 0..ch-1 have drawn theirs.
    uint32_t start[kMaxiDitherMaxChans];
    const Affine block = Samples(n);
    uint32_t s = d->lcgState;
    for (int ch = 0; ch < d->numChans; ++ch)
    {
        start[ch] = s;
        s = block(s);
    }

    MaxiDitherFeed* f = d->feed;
    bool fast =
        f != nullptr && d->shape != nullptr && f->usable && f->order == d->fir[0]->activeOrder;
    const bool open = fast && (d->mute != 0 || f->noTaps);
    if (fast && !open)
    {
        // Without clamping, no input plus feedback may reach the quantiser's limit.
        double reach = f->fbBound;
        float top = 0.0f;
        for (int ch = 0; ch < d->numChans; ++ch)
        {
            if (buf[ch] == nullptr)
                continue;
            reach = std::max(reach, std::fabs(d->errFeedback[ch]));
            top = std::max(top, Peak(buf[ch], n));
        }
        fast = static_cast<double>(top) + reach < kQuantiserLimit - 1.0;
    }

    if (!fast)
    {
        for (int ch = 0; ch < d->numChans; ++ch)
            if (buf[ch] != nullptr)
                ProcessChannel(d, d->fir[ch], buf[ch], n, d->errFeedback[ch], start[ch]);
        if (f != nullptr)
            f->stale = 1;
    }
    else if (open)
    {
        for (int ch = 0; ch < d->numChans; ++ch)
            if (buf[ch] != nullptr)
                ProcessOpenChannel(d, d->fir[ch], buf[ch], n, d->errFeedback[ch], start[ch]);
        // Muted, the errors went into the histories but not into the rings.
        if (!f->noTaps)
            f->stale = 1;
    }
    else
    {
        if (f->stale)
        {
            for (int ch = 0; ch < d->numChans; ++ch)
                RebuildRing(d->fir[ch], f->ring[ch]);
            f->pos = 0;
            f->stale = 0;
        }
        const uint32_t pos = f->pos;
        int ch = 0;
        while (ch < d->numChans)
        {
            // The next two channels that have buffers, side by side.
            int pair[2];
            int count = 0;
            for (; ch < d->numChans && count < 2; ++ch)
                if (buf[ch] != nullptr)
                    pair[count++] = ch;
            if (count == 0)
                break;
            float* x[2] = {buf[pair[0]], buf[pair[count - 1]]};
            FirFilter* fir[2] = {d->fir[pair[0]], d->fir[pair[count - 1]]};
            double fb[2] = {d->errFeedback[pair[0]], d->errFeedback[pair[count - 1]]};
            uint32_t st[2] = {start[pair[0]], start[pair[count - 1]]};
            float* rings[2] = {f->ring[pair[0]], f->ring[pair[count - 1]]};
            f->pos = pos;
            ProcessShapedPair(d, f, x, fir, fb, st, rings, count, n);
            for (int c = 0; c < count; ++c)
                d->errFeedback[pair[c]] = fb[c];
        }
        f->pos = pos + static_cast<uint32_t>(n);
        // A channel without a buffer skipped its samples: its ring is behind.
        for (int c = 0; c < d->numChans; ++c)
            if (buf[c] == nullptr)
                f->stale = 1;
    }
    d->lcgState = s;
}
