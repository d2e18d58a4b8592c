#pragma once

#include "FirFilter.h"

#include <cstdint>

// The dither stage's block paths, built once per instruction set (plain, and
// AVX2 with FMA where the processor has them: MaxiDither.cpp picks at run
// time). Every set gives the same bits: no operation is reordered, and the
// only fused multiply-adds are those whose product is exact in double, where
// fusing changes nothing.
//
// The open path serves every case without error feedback (muted, or a shape
// without taps) and computes exactly as the sample-by-sample form does.
//
// The shaped path works in steps of the word (scaling by the power-of-two
// level count is exact). With a = x/q + noise, the next quantiser input is
//   u[n] = a[n] - sum_j b[j] e[n-1-j],   e = round(u) - u + noise,
// and the chain from one sample to the next carries only what cannot be done
// ahead: round, then take b0 times the newest rounding error off. The two
// newest errors enter as b (k - u), their noise ahead of the chain; the older
// ones are taken float-valued: the next few one by one in double (their
// products with the float taps are exact), the far ones in float, as the
// sample-by-sample form takes them, each group's four errors passed on at once
// into the sums of the groups they reach, off the chain.

// Errors a channel of the shaped path carries from block to block: the
// order, the four samples of a group and one more.
constexpr int kDitherKeep = kFirMaxOrder + 8;
// Taps from this lag on are summed a group of four samples at a time; the
// lags below it, one sample at a time on their way to the chain.
constexpr int kDitherFar = 4;

// The errors of a pair of channels (a single channel fills both lanes),
// float-valued, by sample position: as floats mod kDitherRing for the far
// taps and the stage's record, and the last few as doubles mod
// kDitherNearRing for the near taps. Every pair is written twice, a ring's
// length apart, so that any run of pairs shorter than the ring lies in one
// piece. Kept from block to block.
constexpr long kDitherRing = 128;
constexpr long kDitherNearRing = 16;
struct DitherPairRing
{
    alignas(32) double e[4 * kDitherNearRing];
    alignas(32) float f[4 * kDitherRing];
    // The far sums of the groups to come, by group (position / 4, mod kDitherRing / 4).
    alignas(32) float acc[kDitherRing / 4][8];
};
static_assert(kFirMaxOrder / 4 < kDitherRing / 4, "the far sums must fit the accumulators");

// What a channel of the shaped path carries between blocks besides its
// errors, in steps.
struct DitherShapedChan
{
    double d[2];   // the rounding errors k - u of the last two samples, newest first
    double nu[2];  // the noise of the last two samples, newest first
    int32_t valid; // otherwise the path restarts from the filter's history
};

// The shape's taps as the shaped path takes them (all channels share them).
struct DitherTaps
{
    // The far taps for each lag j of a group's first sample, as the group's
    // lanes (sample s, channel c) take them: b[j + s], zero for lags below
    // kDitherFar and above M. Each a whole aligned vector.
    alignas(32) float far[kFirMaxOrder + 8][8];
    double near[kDitherFar + 4]; // b[0..kDitherFar + 2], then zeros
    const float* coef;           // b[0..M]
    int32_t order;               // M
    int32_t turns;               // the later groups a group's errors reach through far taps
};

// One or two channels of the shaped path, side by side.
struct DitherShapedJob
{
    float* x[2];
    int chans; // 1 or 2
    unsigned long n;
    uint32_t start[2]; // generator state before each channel's first sample
    uint32_t pos; // position of the first sample since the reset: groups begin at multiples of 4
    DitherShapedChan* st[2];
    DitherPairRing* ring;
    FirFilter* fir[2];
    double* feedback[2]; // the feedback into the next sample, as the stage keeps it
    const DitherTaps* taps;
    double levels;
    // 0: every output stays within the word; 1: outputs may need clamping.
    // The input is finite and the quantiser's input never near its limit.
    int guard;
};

// One channel of the open path.
struct DitherOpenJob
{
    float* x;
    unsigned long n;
    uint32_t start;
    FirFilter* fir;
    double* feedback;
    double levels;
    int mute;
};

// The quantiser's input is limited to this magnitude (times full scale): at
// 24 bits it is 2^29 steps, so every rounded value fits 32 bits. The shaped
// path takes only blocks whose input stays clear of it.
constexpr double kDitherInputLimit = 64.0;

namespace maxidither_plain
{
void Shaped(const DitherShapedJob& job) noexcept;
void Open(const DitherOpenJob& job) noexcept;
// The bits of the block's largest magnitude, which order as the magnitudes do
// and put infinity above them and every NaN above infinity.
uint32_t Peak(const float* x, unsigned long n) noexcept;
} // namespace maxidither_plain

#if defined(__x86_64__) || defined(__i386__)
#define MAXIDITHER_HAVE_AVX2 1
namespace maxidither_avx2
{
void Shaped(const DitherShapedJob& job) noexcept;
void Open(const DitherOpenJob& job) noexcept;
uint32_t Peak(const float* x, unsigned long n) noexcept;
} // namespace maxidither_avx2
#else
#define MAXIDITHER_HAVE_AVX2 0
#endif
