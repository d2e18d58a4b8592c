#include "MaxiDither.h"

#include "util/LibAlloc.h"

#include <cmath>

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

int32_t ClampIndex(float value, int32_t lo, int32_t hi)
{
    // On the float, so that NaN and huge values never reach the conversion.
    if (!(value >= static_cast<float>(lo)))
        return lo;
    if (value >= static_cast<float>(hi))
        return hi;
    return static_cast<int32_t>(value);
}

// One channel's samples; returns the generator state and feedback after them.
void ProcessChannel(MaxiDither* d, FirFilter* fir, float* x, unsigned long n, double& fb,
                    uint32_t& s) noexcept
{
    // levels is a power of two, so q and its inverse are exact and multiplying
    // by the inverse rounds exactly as dividing by q would.
    const double q = 2.0 / d->levels;
    const double invQ = d->levels * 0.5;
    const double top = 1.0 - q;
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
    return d;
}

void MaxiDitherDelete(MaxiDither* d)
{
    if (d == nullptr)
        return;
    for (FirFilter* fir : d->fir)
        FirFilterDelete(fir);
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
}

void MaxiDitherSetMute(MaxiDither* d, float value)
{
    d->mute = value != 0.0f;
}

void MaxiDitherProcess(MaxiDither* d, float** buf, unsigned long n) noexcept
{
    if (d->ditherOn == 0)
        return;
    uint32_t s = d->lcgState;
    for (int ch = 0; ch < d->numChans; ++ch)
    {
        if (buf[ch] != nullptr)
            ProcessChannel(d, d->fir[ch], buf[ch], n, d->errFeedback[ch], s);
    }
    d->lcgState = s;
}
