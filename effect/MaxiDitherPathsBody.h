// The body of the dither's block paths (MaxiDitherPaths.h). Each
// MaxiDitherPaths<Set>.cpp includes it inside its own namespace, after
// defining DITHER_TARGET (the target attribute of every function here, or
// nothing) and DITHER_FMA (1 where fused multiply-adds may be used). No
// include guard: it is meant to be compiled once per instruction set.
//
// GCC's vector types compile to whatever the target has; no operation here is
// contracted or reordered (the project builds without -ffast-math and with
// ISO C++, which turns contraction off), so every set computes the same bits.

namespace
{
using D2 = double __attribute__((vector_size(16)));
using D4 = double __attribute__((vector_size(32)));
using F8 = float __attribute__((vector_size(32)));
using F2 = float __attribute__((vector_size(8)));
using F4 = float __attribute__((vector_size(16)));
using I4 = int32_t __attribute__((vector_size(16)));
using U4 = uint32_t __attribute__((vector_size(16)));
using L4 = int64_t __attribute__((vector_size(32)));
using U8 = uint32_t __attribute__((vector_size(32)));
using I8 = int32_t __attribute__((vector_size(32)));

#define DITHER_INLINE DITHER_TARGET inline __attribute__((always_inline))

constexpr uint32_t kLcgMul = 0x6F31BD35u;
constexpr uint32_t kLcgAdd = 0xA6259467u;
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;
// Adding and taking away 1.5 x 2^52 rounds any magnitude below 2^51 to the
// nearest integer, ties to even, in two additions.
constexpr double kRoundMagic = 6755399441055744.0;

DITHER_INLINE D2 Load2(const double* p)
{
    D2 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

DITHER_INLINE void Store2(double* p, D2 v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

DITHER_INLINE D2 Splat2(double x)
{
    return D2{x, x};
}

// a * b + c where a * b is exact: fused or not, the same bits.
DITHER_INLINE D2 ExactMulAdd(D2 a, D2 b, D2 c)
{
#if DITHER_FMA
    return (D2)_mm_fmadd_pd((__m128d)a, (__m128d)b, (__m128d)c);
#else
    return a * b + c;
#endif
}

// Widening and narrowing four lanes at once (g++ lowers the generic forms
// piece by piece).
DITHER_INLINE D4 Widen4(I4 v)
{
#if DITHER_FMA
    return (D4)_mm256_cvtepi32_pd((__m128i)v);
#else
    return __builtin_convertvector(v, D4);
#endif
}

DITHER_INLINE D4 Widen4(F4 v)
{
#if DITHER_FMA
    return (D4)_mm256_cvtps_pd((__m128)v);
#else
    return __builtin_convertvector(v, D4);
#endif
}

DITHER_INLINE F4 Narrow4(D4 v)
{
#if DITHER_FMA
    return (F4)_mm256_cvtpd_ps((__m256d)v);
#else
    return __builtin_convertvector(v, F4);
#endif
}

DITHER_INLINE D2 Low(D4 v)
{
    return __builtin_shufflevector(v, v, 0, 1);
}

DITHER_INLINE D2 High(D4 v)
{
    return __builtin_shufflevector(v, v, 2, 3);
}

// a < b ? a : b, and a > b ? a : b, lane by lane (g++ lowers the generic
// forms of four lanes piece by piece where the registers hold two).
DITHER_INLINE D4 Min4(D4 a, D4 b)
{
#if DITHER_FMA
    return (D4)_mm256_min_pd((__m256d)a, (__m256d)b);
#elif defined(__SSE2__)
    const D2 lo = (D2)_mm_min_pd((__m128d)Low(a), (__m128d)Low(b));
    const D2 hi = (D2)_mm_min_pd((__m128d)High(a), (__m128d)High(b));
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
#else
    return a < b ? a : b;
#endif
}

DITHER_INLINE D4 Max4(D4 a, D4 b)
{
#if DITHER_FMA
    return (D4)_mm256_max_pd((__m256d)a, (__m256d)b);
#elif defined(__SSE2__)
    const D2 lo = (D2)_mm_max_pd((__m128d)Low(a), (__m128d)Low(b));
    const D2 hi = (D2)_mm_max_pd((__m128d)High(a), (__m128d)High(b));
    return __builtin_shufflevector(lo, hi, 0, 1, 2, 3);
#else
    return a > b ? a : b;
#endif
}

DITHER_INLINE F2 Narrow2(D2 v)
{
#if DITHER_FMA
    const __m128 f = _mm_cvtpd_ps((__m128d)v);
    F2 r;
    __builtin_memcpy(&r, &f, sizeof r);
    return r;
#else
    return __builtin_convertvector(v, F2);
#endif
}

DITHER_INLINE D4 ExactMulAdd4(const D4& a, const D4& b, const D4& c)
{
#if DITHER_FMA
    return (D4)_mm256_fmadd_pd((__m256d)a, (__m256d)b, (__m256d)c);
#else
    return a * b + c;
#endif
}

DITHER_INLINE void ExactMulAdd4(D4& acc, const double* a, const D4& b)
{
    D4 av;
    __builtin_memcpy(&av, a, sizeof av);
#if DITHER_FMA
    acc = (D4)_mm256_fmadd_pd((__m256d)av, (__m256d)b, (__m256d)acc);
#else
    acc = av * b + acc;
#endif
}

//==============================================================================
// The generator. Every sample draws two numbers; the noise is their sum less
// 2^32, which is the sum of both taken as signed numbers less 2^31 each:
// exact in double, and scaled by a power of two.

struct Affine
{
    uint32_t mul;
    uint32_t add;
    constexpr uint32_t operator()(uint32_t s) const { return mul * s + add; }
    constexpr Affine Then(Affine next) const { return {next.mul * mul, next.mul * add + next.add}; }
};

constexpr Affine kDraw{kLcgMul, kLcgAdd};

// The generator moved on by k samples (2k draws).
constexpr Affine Samples(uint64_t k)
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

constexpr Affine kLane[8] = {Samples(0), Samples(1), Samples(2), Samples(3),
                             Samples(4), Samples(5), Samples(6), Samples(7)};
constexpr Affine kEight = Samples(8);

// The inverse of an odd number modulo 2^32 (Newton's iteration: each step
// doubles the bits that hold).
constexpr uint32_t InverseOdd(uint32_t a)
{
    uint32_t x = a;
    for (int i = 0; i < 5; ++i)
        x *= 2u - a * x;
    return x;
}

// A generator's first draw from the state before it, and back again.
constexpr Affine kFirstDraw = kDraw;
constexpr Affine kFirstDrawBack{InverseOdd(kLcgMul), 0u - InverseOdd(kLcgMul) * kLcgAdd};
// The first draw four samples on.
constexpr Affine kFirstDrawFour = kFirstDrawBack.Then(Samples(4)).Then(kFirstDraw);
static_assert(kLcgMul * InverseOdd(kLcgMul) == 1u, "the multiplier has an inverse");
static_assert(kFirstDrawBack(kFirstDraw(12345u)) == 12345u, "the first draw gives its state back");

// Writes the errors of a run of n samples into a filter's history as the
// sample-by-sample form would have written them one by one; only the last M
// survive there, and tail holds at least that many: the run's last count.
DITHER_INLINE void PushErrors(FirFilter* fir, const float* tail, unsigned long count,
                              unsigned long n)
{
    const int32_t m = fir->activeOrder;
    if (m <= 0)
    {
        fir->history[0] = tail[count - 1];
        return;
    }
    const unsigned long keep =
        n < static_cast<unsigned long>(m) ? n : static_cast<unsigned long>(m);
    const unsigned long w =
        (static_cast<unsigned long>(fir->writeIndex) + (n - keep)) % static_cast<unsigned long>(m);
    // Up to the history's end, then from its start.
    const unsigned long first =
        keep < static_cast<unsigned long>(m) - w ? keep : static_cast<unsigned long>(m) - w;
    const float* from = tail + (count - keep);
    __builtin_memcpy(fir->history + w, from, sizeof(float) * first);
    __builtin_memcpy(fir->history, from + first, sizeof(float) * (keep - first));
    fir->writeIndex = static_cast<int32_t>((w + keep) % static_cast<unsigned long>(m));
}
} // namespace

//==============================================================================
// The open path: every sample stands alone but the first, which still takes
// the feedback left by the block before. Exactly the sample-by-sample form's
// arithmetic, eight samples at a time in one pass.

namespace
{
template <bool Mute>
DITHER_INLINE void OpenRun(const DitherOpenJob& job)
{
    const double q = 2.0 / job.levels;
    const double invQ = job.levels * 0.5;
    const D4 limit = {kDitherInputLimit, kDitherInputLimit, kDitherInputLimit, kDitherInputLimit};
    const D4 iq = {invQ, invQ, invQ, invQ};
    const D4 qv = {q, q, q, q};
    const D4 top = {1.0 - q, 1.0 - q, 1.0 - q, 1.0 - q};
    const D4 low = {-1.0, -1.0, -1.0, -1.0};
    const L4 signBit = {INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
    const D4 half = {0.5, 0.5, 0.5, 0.5};
    const D4 scale = {q * kTwoToMinus32, q * kTwoToMinus32, q * kTwoToMinus32, q * kTwoToMinus32};
    const F4 big = {__FLT_MAX__, __FLT_MAX__, __FLT_MAX__, __FLT_MAX__};
    // The last errors, by sample mod kErrs, for the filter's history.
    constexpr unsigned long kErrs = 128;
    alignas(32) float errs[kErrs];
    uint32_t s = job.start;
    D4 fb = {*job.feedback, 0.0, 0.0, 0.0}; // the first sample only
    float* x = job.x;
    const unsigned long n = job.n;
    unsigned long i = 0;
    if (n >= 8)
    {
        // Lanes: eight samples in a row, each generator its sample on; the
        // draws come out with their top bit flipped (r + 2^31), ready to be
        // taken as signed numbers. Their sum less 2^32 is exact in double.
        U8 gen = {kLane[0](s), kLane[1](s), kLane[2](s), kLane[3](s),
                  kLane[4](s), kLane[5](s), kLane[6](s), kLane[7](s)};
        const U8 a = {kLcgMul, kLcgMul, kLcgMul, kLcgMul, kLcgMul, kLcgMul, kLcgMul, kLcgMul};
        const uint32_t add1 = kLcgAdd + 0x80000000u;
        const uint32_t add2 = kLcgAdd + 0x80000000u - kLcgMul * 0x80000000u;
        const U8 b1 = {add1, add1, add1, add1, add1, add1, add1, add1};
        const U8 b2 = {add2, add2, add2, add2, add2, add2, add2, add2};
        for (; i + 8 <= n; i += 8)
        {
            D4 nlo = {}, nhi = {};
            if (!Mute)
            {
                const U8 r1 = a * gen + b1;
                const U8 r2 = a * r1 + b2;
                const I8 s1 = (I8)r1;
                const I8 s2 = (I8)r2;
                nlo = (Widen4(__builtin_shufflevector(s1, s1, 0, 1, 2, 3)) +
                       Widen4(__builtin_shufflevector(s2, s2, 0, 1, 2, 3))) *
                      scale;
                nhi = (Widen4(__builtin_shufflevector(s1, s1, 4, 5, 6, 7)) +
                       Widen4(__builtin_shufflevector(s2, s2, 4, 5, 6, 7))) *
                      scale;
            }
            gen = kEight.mul * gen + kEight.add;

            // By halves of four samples, which every instruction set holds
            // in one register. A non-finite sample counts as silence.
            const D4 noise[2] = {nlo, nhi};
            for (int h = 0; h < 2; ++h)
            {
                F4 in;
                __builtin_memcpy(&in, x + i + 4 * h, sizeof in);
                in = (F4)((I4)in & ((F4)((I4)in & 0x7fffffff) <= big));
                D4 v = Widen4(in) - fb;
                fb = D4{};
                v = Max4(Min4(v, limit), -limit); // v is finite
                const D4 t = (noise[h] + v) * iq;
                // Half a step of t's own sign, then truncation: half away
                // from zero. At t = +0 this adds +0.5 where the scalar form
                // adds -0.5; both truncate to 0.
                const D4 u = t + (D4)((L4)half | ((L4)t & signBit));
                const D4 y = Widen4(__builtin_convertvector(u, I4)) * qv;
                const F4 e = Narrow4(y - v);
                const F4 o = Narrow4(Max4(Min4(y, top), low));
                __builtin_memcpy(x + i + 4 * h, &o, sizeof o);
                __builtin_memcpy(errs + ((i + 4 * h) & (kErrs - 1)), &e, sizeof e);
            }
        }
        s = gen[0];
    }
    for (; i < n; ++i)
    {
        const uint32_t r1 = kDraw(s);
        const uint32_t r2 = kDraw(r1);
        s = r2;
        const float in = x[i];
        double v = (__builtin_fabsf(in) <= __FLT_MAX__ ? static_cast<double>(in) : 0.0) - fb[0];
        fb = D4{};
        v = v > kDitherInputLimit    ? kDitherInputLimit
            : v < -kDitherInputLimit ? -kDitherInputLimit
                                     : v;
        const double noise = Mute ? 0.0
                                  : (static_cast<double>(static_cast<int32_t>(r1 ^ 0x80000000u)) +
                                     static_cast<double>(static_cast<int32_t>(r2 ^ 0x80000000u))) *
                                        scale[0];
        double t = (noise + v) * invQ;
        t += t > 0.0 ? 0.5 : -0.5;
        const double y = static_cast<int32_t>(t) * q;
        errs[i & (kErrs - 1)] = static_cast<float>(y - v);
        x[i] = static_cast<float>(y > top[0] ? top[0] : y < -1.0 ? -1.0 : y);
    }

    // The last errors, in order, for the filter's history.
    const unsigned long keep = n < static_cast<unsigned long>(kDitherKeep) ? n : kDitherKeep;
    float last[kDitherKeep];
    for (unsigned long k = 0; k < keep; ++k)
        last[k] = errs[(n - keep + k) & (kErrs - 1)];
    PushErrors(job.fir, last, keep, n);
    // Muted the feedback is 0; without taps it is the empty sum, +0.
    *job.feedback = 0.0;
}
} // namespace

DITHER_TARGET void Open(const DitherOpenJob& job) noexcept
{
    if (job.mute)
        OpenRun<true>(job);
    else
        OpenRun<false>(job);
}

//==============================================================================
// The shaped path.

namespace
{
constexpr long kRing = kDitherRing;

constexpr long kNearRing = kDitherNearRing;

// The pairs from position i on, in one piece.
DITHER_INLINE double* RingAt(double* ring, long i)
{
    return ring + 2 * (i & (kNearRing - 1));
}

DITHER_INLINE float* RingAt(float* ring, long i)
{
    return ring + 2 * (i & (kRing - 1));
}

// Lane c of position i, in both copies.
DITHER_INLINE void RingPutLane(DitherPairRing& r, long i, int c, double v)
{
    double* e = RingAt(r.e, i);
    float* f = RingAt(r.f, i);
    e[c] = e[c + 2 * kNearRing] = v;
    f[c] = f[c + 2 * kRing] = static_cast<float>(v);
}

// A pair of errors as doubles.
DITHER_INLINE D2 Pair(const float* p)
{
    F2 v;
    __builtin_memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, D2);
}

// A pair of doubles in both halves.
DITHER_INLINE D4 Broadcast2(const double* p)
{
#if DITHER_FMA
    return (D4)_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(p));
#else
    return D4{p[0], p[1], p[0], p[1]};
#endif
}

// A pair of floats in every sample's place: one load of the pair exactly as
// it was stored, so that it comes straight from the store.
DITHER_INLINE F8 Broadcast2(const float* p)
{
#if DITHER_FMA
    double pair;
    __builtin_memcpy(&pair, p, sizeof pair);
    return (F8)_mm256_set1_pd(pair);
#else
    return F8{p[0], p[1], p[0], p[1], p[0], p[1], p[0], p[1]};
#endif
}

// One noise value in steps; the generator moves on by a sample.
DITHER_INLINE double NoiseStep(uint32_t& s)
{
    const uint32_t r1 = kDraw(s);
    const uint32_t r2 = kDraw(r1);
    s = r2;
    return (static_cast<double>(static_cast<int32_t>(r1 ^ 0x80000000u)) +
            static_cast<double>(static_cast<int32_t>(r2 ^ 0x80000000u))) *
           kTwoToMinus32;
}

// The far sums (see DitherTaps), made the other way round: the four errors
// of each group, as they come, go into the sums of every later group they
// reach, which wait in the ring's accumulators, one per group. Lanes (sample
// s, channel c) of the group starting at sample G take lag j + s of each error
// at lag j >= kDitherFar before G, as floats: the product rounded, then the
// sum, as the sample-by-sample form does it, error after error. Group G's sums
// are whole once the errors up to G - 5 have gone in, at the start of group
// G - 4; the accumulator goes on to group G + kRing, which the errors begin
// to reach only after group G is over.

DITHER_INLINE float* Accumulator(DitherPairRing& r, long g)
{
    return r.acc[(g >> 2) & (kRing / 4 - 1)];
}

// The errors of the group before g into every later group's sums.
DITHER_INLINE void FarPass(DitherPairRing& r, float* ring, long g, const DitherTaps& taps)
{
    const int32_t turns = taps.turns;
    if (turns == 0)
        return;
    const float* e = RingAt(ring, g - 4);
    const F8 e0 = Broadcast2(e);
    const F8 e1 = Broadcast2(e + 2);
    const F8 e2 = Broadcast2(e + 4);
    const F8 e3 = Broadcast2(e + 6);
    constexpr long kSlots = kRing / 4;
    long slot = ((g >> 2) + 1) & (kSlots - 1);
    // Lags 4k + 3 .. 4k of these errors at group g + 4k's first sample.
    const float(*w)[8] = taps.far + 4;
    for (int32_t k = 1; k < turns; ++k, w += 4, slot = (slot + 1) & (kSlots - 1))
    {
        F8 a, c0, c1, c2, c3;
        __builtin_memcpy(&a, r.acc[slot], sizeof a);
        __builtin_memcpy(&c0, w[3], sizeof c0);
        __builtin_memcpy(&c1, w[2], sizeof c1);
        __builtin_memcpy(&c2, w[1], sizeof c2);
        __builtin_memcpy(&c3, w[0], sizeof c3);
        a += c0 * e0;
        a += c1 * e1;
        a += c2 * e2;
        a += c3 * e3;
        __builtin_memcpy(r.acc[slot], &a, sizeof a);
    }
    // The first errors to reach the farthest group.
    F8 a, c0, c1, c2, c3;
    __builtin_memcpy(&c0, w[3], sizeof c0);
    __builtin_memcpy(&c1, w[2], sizeof c1);
    __builtin_memcpy(&c2, w[1], sizeof c2);
    __builtin_memcpy(&c3, w[0], sizeof c3);
    a = c0 * e0;
    a += c1 * e1;
    a += c2 * e2;
    a += c3 * e3;
    __builtin_memcpy(r.acc[slot], &a, sizeof a);
}

// Group g's far sums as pairs of doubles by sample.
DITHER_INLINE void FarSums(DitherPairRing& r, long g, double* far)
{
    F8 sum;
    __builtin_memcpy(&sum, Accumulator(r, g), sizeof sum);
    const D4 lo = Widen4(__builtin_shufflevector(sum, sum, 0, 1, 2, 3));
    const D4 hi = Widen4(__builtin_shufflevector(sum, sum, 4, 5, 6, 7));
    __builtin_memcpy(far, &lo, sizeof lo);
    __builtin_memcpy(far + 4, &hi, sizeof hi);
}

// Whether a block's outputs may need clamping to the word, from its largest input.
enum class Guard
{
    none,  // every output stays within the word
    output // outputs may need clamping
};

// What a block of the shaped path holds constant, two channels side by side
// (a single channel fills both lanes). Samples are counted from the start of
// the group the block begins in, so that groups never straddle the ring's end.
struct ShapedConsts
{
    D2 b0, b1, nb2, magic;
    D2 near[kDitherFar + 3]; // b[j], for the taps summed one sample at a time
    D4 nearHigh[4];          // the same for samples 2 and 3 of a group side by side
    D4 b0x4, b1x4, invQx4, lo4, hi4, q4;
    const DitherTaps* taps;
    DitherPairRing* pair;
    double* ring;
    float* ringF;
    long off;  // ring position of sample t: t + off
    float* x0; // channel 0's samples, indexed as the ring is
    float* x1;
    int chans;
    double invQ;
    double q;
    double lo;
    double hi;
};

// What runs from one sample to the next, kept in registers (no arrays).
struct Near
{
    D2 d1, d2; // the rounding errors k - u of the last two samples
    D4 nu;     // the noise of the last two samples, pairs (t - 2, t - 1)
};

// What a group prepares for its four samples, pairs (channel 0, channel 1)
// by sample: the part of the chain's input known ahead, the noise and the
// far sums. Read back one pair at a time, each from inside what one store
// wrote.
struct GroupAhead
{
    alignas(32) double known[8];
    alignas(32) double nu[8];
    alignas(32) double far[8];
};

// The near taps of a group's samples that fall on the four errors before
// the group, oldest first: sample P of the group takes lags P + 3 down to 2,
// that is errors g - 4 .. g - 1 where their lag is 2 or more (back is the
// group's first pair in the ring's second copy, so going back never leaves
// it). Lag 2 of sample 3 is the group's own first error and waits for it.
template <int P>
DITHER_INLINE D2 NearLane(const ShapedConsts& c, const double* back)
{
    D2 t = c.near[P + 3] * Load2(back - 8); // exact, as every product below
    t = ExactMulAdd(c.near[P + 2], Load2(back - 6), t);
    if (P >= 1)
        t = ExactMulAdd(c.near[P + 1], Load2(back - 4), t);
    if (P >= 2)
        t = ExactMulAdd(c.near[P], Load2(back - 2), t);
    return t;
}

// Samples 2 and 3 of a group at once, lane for lane as NearLane computes them.
DITHER_INLINE D4 NearHigh(const ShapedConsts& c, const double* back)
{
    D4 t = c.nearHigh[0] * Broadcast2(back - 8);
    t = ExactMulAdd4(c.nearHigh[1], Broadcast2(back - 6), t);
    t = ExactMulAdd4(c.nearHigh[2], Broadcast2(back - 4), t);
    return ExactMulAdd4(c.nearHigh[3], Broadcast2(back - 2), t);
}

// The quantiser's input of sample P of a group (the group's first pair at
// back in the ring's second copy): what is known ahead less the filtered
// errors, the far and the near ones, float-valued, then -b1 d and -b0 d of the
// last two, whose noise is already in known. Only the last, b0 d, is on the
// chain from one sample to the next.
template <int P>
DITHER_INLINE D2 Input(const ShapedConsts& c, const Near& s, D2 pre, const double* back)
{
    D2 u = pre;
    if (P == 3)
        u = ExactMulAdd(c.nb2, Load2(back), u);
    u = u - c.b1 * s.d2;
    return u - c.b0 * s.d1;
}

template <int P>
DITHER_INLINE D2 Input(const ShapedConsts& c, const Near& s, D2 known, D2 far, D2 near,
                       const double* back)
{
    return Input<P>(c, s, (known - far) - near, back);
}

// Rounds a sample's input u and keeps its error at e.
template <Guard G>
DITHER_INLINE D2 Round(const ShapedConsts& c, Near& s, D2 u, D2 nu, double* e, float* f)
{
    const D2 k = (u + c.magic) - c.magic;
    const D2 d = k - u;
    const F2 e32 = Narrow2(d + nu);
    const D2 ef = __builtin_convertvector(e32, D2);
    Store2(e, ef);
    Store2(e + 2 * kNearRing, ef);
    __builtin_memcpy(f, &e32, sizeof e32);
    __builtin_memcpy(f + 2 * kRing, &e32, sizeof e32);
    s.d2 = s.d1;
    s.d1 = d;
    return k;
}

template <Guard G, int P>
DITHER_INLINE D2 Step(const ShapedConsts& c, Near& s, D2 pre, D2 nu, const double* back, double* e,
                      float* f)
{
    return Round<G>(c, s, Input<P>(c, s, pre, back), nu, e, f);
}

DITHER_INLINE float Output(const ShapedConsts& c, double k)
{
    return static_cast<float>((k > c.hi ? c.hi : k < c.lo ? c.lo : k) * c.q);
}

// One sample at any place of its group: the start and the end of a block.
// After a restart the first sample's input is what is known less the
// stage's feedback as it stands.
template <Guard G>
DITHER_INLINE void OneSample(const ShapedConsts& c, Near& s, GroupAhead& g, uint32_t& s0,
                             uint32_t& s1, long t, bool farDue, const D2* restartMask, D2 feedback)
{
    const D2 nu = {NoiseStep(s0), NoiseStep(s1)};
    const D2 in = {static_cast<double>(c.x0[t]), static_cast<double>(c.x1[t])};
    const D2 ahead = ExactMulAdd(in, Splat2(c.invQ), nu);
    const D2 known = (ahead - c.b0 * High(s.nu)) - c.b1 * Low(s.nu);
    const int p = static_cast<int>(t & 3);
    if (p == 0)
        FarPass(*c.pair, c.ringF, t + c.off, *c.taps);
    if (farDue)
        FarSums(*c.pair, t - p + c.off, g.far);
    double* e = RingAt(c.ring, t + c.off);
    float* f = RingAt(c.ringF, t + c.off);
    const double* back = RingAt(c.ring, t - p + c.off) + 2 * kNearRing;
    const D2 far = Load2(g.far + 2 * p);
    D2 u;
    switch (p)
    {
        case 0:
            u = Input<0>(c, s, known, far, NearLane<0>(c, back), back);
            break;
        case 1:
            u = Input<1>(c, s, known, far, NearLane<1>(c, back), back);
            break;
        case 2:
            u = Input<2>(c, s, known, far, NearLane<2>(c, back), back);
            break;
        default:
            u = Input<3>(c, s, known, far, NearLane<3>(c, back), back);
            break;
    }
    if (restartMask != nullptr)
        u = *restartMask != 0.0 ? ahead - feedback : u;
    const D2 k = Round<G>(c, s, u, nu, e, f);
    s.nu = __builtin_shufflevector(s.nu, nu, 2, 3, 4, 5);
    c.x0[t] = Output(c, k[0]);
    if (c.chans > 1)
        c.x1[t] = Output(c, k[1]);
}

// A whole group from sample t on: the noise, the input and the known part of
// the chain's input prepared four samples at a time, the last group's errors
// passed on to the far sums of the groups to come.
template <Guard G>
DITHER_INLINE void OneGroup(const ShapedConsts& c, Near& s, GroupAhead& g, U8& first, long t)
{
    // Noise: lanes (sample s, channel c), each generator s samples on, laid
    // out for the pairing below: samples 0 and 1 in the low words of each
    // half, 2 and 3 in the high. The lanes' first draws move on by a group in
    // one step, from one to the next (see kFirstDrawFour). Each draw r is
    // taken as the double 2^20 + r 2^-32 (r the low word under an exponent
    // of 2^20) less 2^20 + 2^-1: (r - 2^31) 2^-32 exactly, the draw with its
    // top bit flipped taken as a signed number, scaled, without a conversion.
    const U8 a = {kLcgMul, kLcgMul, kLcgMul, kLcgMul, kLcgMul, kLcgMul, kLcgMul, kLcgMul};
    const U8 add = {kLcgAdd, kLcgAdd, kLcgAdd, kLcgAdd, kLcgAdd, kLcgAdd, kLcgAdd, kLcgAdd};
    const U8 r1 = first;
    const U8 r2 = a * r1 + add;
    first = kFirstDrawFour.mul * first + kFirstDrawFour.add;
#if DITHER_FMA
    const U8 hi = {0x41300000u, 0x41300000u, 0x41300000u, 0x41300000u,
                   0x41300000u, 0x41300000u, 0x41300000u, 0x41300000u};
    const D4 bias = {0x1.000008p20, 0x1.000008p20, 0x1.000008p20, 0x1.000008p20};
    const D4 nuA = ((D4)__builtin_shufflevector(r1, hi, 0, 8, 1, 9, 4, 12, 5, 13) - bias) +
                   ((D4)__builtin_shufflevector(r2, hi, 0, 8, 1, 9, 4, 12, 5, 13) - bias);
    const D4 nuB = ((D4)__builtin_shufflevector(r1, hi, 2, 10, 3, 11, 6, 14, 7, 15) - bias) +
                   ((D4)__builtin_shufflevector(r2, hi, 2, 10, 3, 11, 6, 14, 7, 15) - bias);
#else
    // The same numbers by conversion, which the baseline instruction set
    // does better than the pairing of words.
    const I8 s1 = (I8)(r1 ^ 0x80000000u);
    const I8 s2 = (I8)(r2 ^ 0x80000000u);
    const D4 scale = {kTwoToMinus32, kTwoToMinus32, kTwoToMinus32, kTwoToMinus32};
    const D4 nuA = (Widen4(__builtin_shufflevector(s1, s1, 0, 1, 4, 5)) +
                    Widen4(__builtin_shufflevector(s2, s2, 0, 1, 4, 5))) *
                   scale;
    const D4 nuB = (Widen4(__builtin_shufflevector(s1, s1, 2, 3, 6, 7)) +
                    Widen4(__builtin_shufflevector(s2, s2, 2, 3, 6, 7))) *
                   scale;
#endif

    // Input: lanes (sample s, channel c).
    F4 x0, x1;
    __builtin_memcpy(&x0, c.x0 + t, sizeof x0);
    __builtin_memcpy(&x1, c.x1 + t, sizeof x1);
    // Scaling by the level count, a power of two, is exact.
    const D4 aheadA =
        ExactMulAdd4(Widen4(__builtin_shufflevector(x0, x1, 0, 4, 1, 5)), c.invQx4, nuA);
    const D4 aheadB =
        ExactMulAdd4(Widen4(__builtin_shufflevector(x0, x1, 2, 6, 3, 7)), c.invQx4, nuB);

    // The noise of the two samples before each, which joins as b e.
    const D4 m1A = __builtin_shufflevector(s.nu, nuA, 2, 3, 4, 5); // samples t-1, t
    const D4 m1B = __builtin_shufflevector(nuA, nuB, 2, 3, 4, 5);  // samples t+1, t+2
    const D4 knownA = (aheadA - c.b0x4 * m1A) - c.b1x4 * s.nu;
    const D4 knownB = (aheadB - c.b0x4 * m1B) - c.b1x4 * nuA;
    __builtin_memcpy(g.nu, &nuA, sizeof nuA);
    __builtin_memcpy(g.nu + 4, &nuB, sizeof nuB);
    s.nu = nuB;

    // What the chain takes in besides the last errors, as Input makes it:
    // (known - far) - near.
    F8 farF;
    __builtin_memcpy(&farF, Accumulator(*c.pair, t + c.off), sizeof farF);
    const D4 kfA = knownA - Widen4(__builtin_shufflevector(farF, farF, 0, 1, 2, 3));
    const D4 kfB = knownB - Widen4(__builtin_shufflevector(farF, farF, 4, 5, 6, 7));
    double* e = RingAt(c.ring, t + c.off);
    float* f = RingAt(c.ringF, t + c.off);
    const double* back = e + 2 * kNearRing;
    const D4 preB = kfB - NearHigh(c, back);
    __builtin_memcpy(g.known, &kfA, sizeof kfA);
    __builtin_memcpy(g.known + 4, &preB, sizeof preB);
    const D2 k0 = Step<G, 0>(c, s, Load2(g.known) - NearLane<0>(c, back), Load2(g.nu), back, e, f);
    const D2 k1 = Step<G, 1>(c, s, Load2(g.known + 2) - NearLane<1>(c, back), Load2(g.nu + 2), back,
                             e + 2, f + 2);
    const D2 k2 = Step<G, 2>(c, s, Load2(g.known + 4), Load2(g.nu + 4), back, e + 4, f + 4);
    const D2 k3 = Step<G, 3>(c, s, Load2(g.known + 6), Load2(g.nu + 6), back, e + 6, f + 6);

    D4 kA = __builtin_shufflevector(k0, k1, 0, 1, 2, 3);
    D4 kB = __builtin_shufflevector(k2, k3, 0, 1, 2, 3);
    if (G == Guard::output)
    {
        kA = Max4(Min4(kA, c.hi4), c.lo4);
        kB = Max4(Min4(kB, c.hi4), c.lo4);
    }
    const F4 yA = Narrow4(kA * c.q4);
    const F4 yB = Narrow4(kB * c.q4);
    const F4 y0 = __builtin_shufflevector(yA, yB, 0, 2, 4, 6);
    __builtin_memcpy(c.x0 + t, &y0, sizeof y0);
    if (c.chans > 1)
    {
        const F4 y1 = __builtin_shufflevector(yA, yB, 1, 3, 5, 7);
        __builtin_memcpy(c.x1 + t, &y1, sizeof y1);
    }

    // Last, so that the chain above goes first where both wait for the
    // same units: the far sums of later groups from the errors before this one.
    FarPass(*c.pair, c.ringF, t + c.off, *c.taps);
}

// Whole groups from sample t (the start of a group) to the last whole group
// before end; the chain is taken into locals for the run.
template <Guard G>
DITHER_INLINE long GroupRun(const ShapedConsts& c, Near& state, GroupAhead& g, uint32_t& s0,
                            uint32_t& s1, long t, long end)
{
    Near s = state;
    // Lanes (sample, channel): (0, 0), (0, 1), (2, 0), (2, 1), (1, 0), (1, 1),
    // (3, 0), (3, 1), as OneGroup pairs them.
    U8 first = {kFirstDraw(kLane[0](s0)), kFirstDraw(kLane[0](s1)), kFirstDraw(kLane[2](s0)),
                kFirstDraw(kLane[2](s1)), kFirstDraw(kLane[1](s0)), kFirstDraw(kLane[1](s1)),
                kFirstDraw(kLane[3](s0)), kFirstDraw(kLane[3](s1))};
    for (; t + 4 <= end; t += 4)
        OneGroup<G>(c, s, g, first, t);
    s0 = kFirstDrawBack(first[0]);
    s1 = kFirstDrawBack(first[1]);
    state = s;
    return t;
}

// A channel whose carried state no longer holds (after a reset, a change of
// shape or word length, or a block on another path) starts again from the
// filter's history: its lane of the errors before position pos, the newest
// errors standing for themselves, without noise.
DITHER_INLINE void Restart(DitherShapedChan& st, DitherPairRing& ring, int lane, long pos,
                           const FirFilter* fir, double invQ)
{
    const int32_t m = fir->activeOrder;
    double newest[2] = {};
    for (long k = kDitherKeep; k >= 1; --k) // oldest first: the near ring keeps the newest
    {
        // The error k samples back, where the history holds it.
        double e = 0.0;
        if (k <= m)
        {
            int32_t j = fir->writeIndex - static_cast<int32_t>(k);
            j = j < 0 ? j + m : j;
            e = static_cast<double>(fir->history[j]) * invQ;
        }
        RingPutLane(ring, pos - k, lane, e);
        if (k <= 2)
            newest[k - 1] = e;
    }
    st.d[0] = newest[0];
    st.d[1] = newest[1];
    st.nu[0] = st.nu[1] = 0.0;
}

template <Guard G>
DITHER_INLINE void ShapedBlock(const DitherShapedJob& job) noexcept
{
    const DitherTaps& taps = *job.taps;
    const int lane1 = job.chans > 1 ? 1 : 0;
    DitherShapedChan* st[2] = {job.st[0], job.st[lane1]};
    ShapedConsts c;
    c.taps = &taps;
    c.invQ = job.levels * 0.5;
    c.q = 2.0 / job.levels;
    c.lo = -0.5 * job.levels;
    c.hi = 0.5 * job.levels - 1.0;
    c.b0 = Splat2(taps.near[0]);
    c.b1 = Splat2(taps.near[1]);
    c.nb2 = Splat2(-taps.near[2]);
    for (int j = 0; j < kDitherFar + 3; ++j)
        c.near[j] = Splat2(taps.near[j]);
    for (int k = 0; k < 4; ++k)
    {
        const double b2 = taps.near[5 - k]; // sample 2: lags 5, 4, 3, 2 of errors g-4 .. g-1
        const double b3 = taps.near[6 - k]; // sample 3: lags 6, 5, 4, 3
        c.nearHigh[k] = D4{b2, b2, b3, b3};
    }
    c.magic = Splat2(kRoundMagic);
    c.b0x4 = D4{taps.near[0], taps.near[0], taps.near[0], taps.near[0]};
    c.b1x4 = D4{taps.near[1], taps.near[1], taps.near[1], taps.near[1]};
    c.invQx4 = D4{c.invQ, c.invQ, c.invQ, c.invQ};
    c.lo4 = D4{c.lo, c.lo, c.lo, c.lo};
    c.hi4 = D4{c.hi, c.hi, c.hi, c.hi};
    c.q4 = D4{c.q, c.q, c.q, c.q};
    // Sample i of the block is t = i + phase, counted from its group's start.
    const long phase = static_cast<long>(job.pos & 3u);
    c.pair = job.ring;
    c.ring = job.ring->e;
    c.ringF = job.ring->f;
    c.off = static_cast<long>((job.pos - static_cast<uint32_t>(phase)) & (kRing - 1));
    c.x0 = job.x[0] - phase;
    c.x1 = job.x[lane1] - phase;
    c.chans = job.chans;
    uint32_t s0 = job.start[0];
    uint32_t s1 = job.start[lane1];

    bool restart = false;
    D2 restartMask = {};
    D2 feedback = {};
    for (int ch = 0; ch <= lane1; ++ch)
    {
        if (st[ch]->valid)
            continue;
        Restart(*st[ch], *job.ring, ch, phase + c.off, job.fir[ch], c.invQ);
        restart = true;
        restartMask[ch] = 1.0;
        feedback[ch] = *job.feedback[ch] * c.invQ;
    }
    if (lane1 == 0)
    {
        // A single channel fills both lanes.
        restartMask[1] = restartMask[0];
        feedback[1] = feedback[0];
        if (restart)
            for (long k = kDitherKeep; k >= 1; --k)
                RingPutLane(*job.ring, phase + c.off - k, 1, RingAt(c.ringF, phase + c.off - k)[0]);
    }
    if (restart)
    {
        // The far sums as the errors before would have made them: every pass
        // that reaches this group or a later one, up to this group's own where
        // the block begins inside it.
        for (long h = c.off - 4 * taps.turns; h <= c.off - (phase == 0 ? 4 : 0); h += 4)
            FarPass(*job.ring, c.ringF, h, taps);
    }

    Near s;
    s.d1 = D2{st[0]->d[0], st[1]->d[0]};
    s.d2 = D2{st[0]->d[1], st[1]->d[1]};
    s.nu = D4{st[0]->nu[1], st[1]->nu[1], st[0]->nu[0], st[1]->nu[0]};
    GroupAhead g;

    const long end = static_cast<long>(job.n) + phase;
    for (long t = phase; t < end;)
    {
        const bool first = t == phase;
        if ((t & 3) == 0 && !(first && restart) && t + 4 <= end)
        {
            t = GroupRun<G>(c, s, g, s0, s1, t, end);
            continue;
        }
        OneSample<G>(c, s, g, s0, s1, t, (t & 3) == 0 || first,
                     first && restart ? &restartMask : nullptr, feedback);
        ++t;
    }

    // The stage's own record: the feedback into the next sample, both
    // channels at once in four running sums (the products are exact), and
    // the newest errors in full-scale units.
    const float* newest = RingAt(c.ringF, end + c.off - 1) + 2 * kRing; // back from the second copy
    D2 f0 = {}, f1 = {}, f2 = {}, f3 = {};
    int32_t j = 0;
    for (; j + 4 <= taps.order + 1; j += 4)
    {
        f0 = ExactMulAdd(Splat2(taps.coef[j]), Pair(newest - 2 * j), f0);
        f1 = ExactMulAdd(Splat2(taps.coef[j + 1]), Pair(newest - 2 * (j + 1)), f1);
        f2 = ExactMulAdd(Splat2(taps.coef[j + 2]), Pair(newest - 2 * (j + 2)), f2);
        f3 = ExactMulAdd(Splat2(taps.coef[j + 3]), Pair(newest - 2 * (j + 3)), f3);
    }
    for (; j <= taps.order; ++j)
        f0 = ExactMulAdd(Splat2(taps.coef[j]), Pair(newest - 2 * j), f0);
    const D2 fb = ((f0 + f1) + (f2 + f3)) * Splat2(c.q);
    const unsigned long keep = job.n < static_cast<unsigned long>(kDitherKeep)
                                   ? job.n
                                   : static_cast<unsigned long>(kDitherKeep);
    for (int ch = 0; ch < job.chans; ++ch)
    {
        DitherShapedChan& out = *st[ch];
        out.d[0] = s.d1[ch];
        out.d[1] = s.d2[ch];
        out.nu[0] = s.nu[2 + ch];
        out.nu[1] = s.nu[ch];
        out.valid = 1;
        *job.feedback[ch] = fb[ch];
        float last[kDitherKeep];
        const float* e = newest + 2 * (1 - static_cast<long>(keep)) + ch;
        for (unsigned long k = 0; k < keep; ++k)
            last[k] = static_cast<float>(static_cast<double>(e[2 * k]) * c.q);
        PushErrors(job.fir[ch], last, keep, job.n);
    }
}
} // namespace

DITHER_TARGET void Shaped(const DitherShapedJob& job) noexcept
{
    if (job.guard != 0)
        ShapedBlock<Guard::output>(job);
    else
        ShapedBlock<Guard::none>(job);
}

// Magnitudes compared as the integers their bits are.
DITHER_TARGET uint32_t Peak(const float* x, unsigned long n) noexcept
{
    I4 tops[2] = {};
    unsigned long i = 0;
    for (; i + 8 <= n; i += 8)
    {
        for (int g = 0; g < 2; ++g)
        {
            I4 v;
            __builtin_memcpy(&v, x + i + 4 * g, sizeof v);
            v &= 0x7fffffff;
            tops[g] = v > tops[g] ? v : tops[g];
        }
    }
    const I4 t = tops[0] > tops[1] ? tops[0] : tops[1];
    int32_t top = t[0] > t[1] ? t[0] : t[1];
    top = t[2] > top ? t[2] : top;
    top = t[3] > top ? t[3] : top;
    for (; i < n; ++i)
    {
        int32_t v;
        __builtin_memcpy(&v, x + i, sizeof v);
        v &= 0x7fffffff;
        top = v > top ? v : top;
    }
    return static_cast<uint32_t>(top);
}

#undef DITHER_INLINE
