#include "ShapeTargets.h"

#include "DitherShapeRates.h"
#include "MinPhaseFit.h"

#include <cmath>

// How the curves are drawn where the five figures of each shape leave them
// open.
//
// Every curve is the level of the noise transfer function, and the filter is
// minimum phase, so the curve's mean level over the band is 0 dB: noise taken
// away somewhere is put back elsewhere. The figures fix five levels at
// 44100 Hz; between them the curve follows how keenly we hear:
//
// - A dip below the levels at 0 Hz and 11025 Hz sits at 4.13 kHz (curve
//   point 12). Hearing is keenest between 3 and 4.5 kHz (the threshold in
//   quiet is lowest near 3.5 to 4 kHz); within that region point 12 lets the
//   24-tap filters hold the deep dips of "Shape4" and its "Ultra" with their
//   zeros farthest from the unit circle (radius 0.86 there, 0.94 at point 10).
//   "Shape3" and "Shape5", whose lowest level lies just below their level at
//   11025 Hz, have the same dip and a nearly level floor from it to 11025 Hz.
// - A peak above the level at 22050 Hz ("Shape1" and its "Ultra") sits at
//   19.98 kHz (point 58), the top of the audible band: the noise is pushed as
//   high as hearing goes and the curve falls off above it, as the figures ask.
// - The rise from 11025 Hz to the top passes through one more knot at 15.85 kHz
//   (point 46), above which hearing falls away steeply; its level is the one
//   free number and is solved so that the curve's mean is 0 dB. The curve is a
//   shape-preserving cubic through the knots, so it has no extreme between
//   them, and the figures' lowest and highest values are knots on curve points.
// - "96 kHz" and "96 kHz Ultra" are flat at 44100 Hz up to a knot whose place
//   is solved for the zero mean, then rise to their level at 22050 Hz: at this
//   rate there is no band above hearing to move the noise to.
//
// Other rates carry the same curve over the audible band, by frequency:
//
// - Below 44100 Hz the curve of 0 Hz to half the rate is kept as it is and
//   moved as a whole to a zero mean: the noise still leaves the bands where we
//   hear best, in proportion. At the rates the figures leave without shaping
//   the carried curve is flat or within 0.2 dB of it, and the coefficients
//   are 0 there.
// - Above 44100 Hz the curve up to its peak is kept, and above the peak the
//   level holds at the peak's: the band above hearing takes the noise, and
//   the zero mean lowers the whole curve, so the audible band gets quieter as
//   the rate grows. The "96 kHz" shapes rise instead by 20 dB ("Ultra": 40 dB)
//   from 16 kHz, where hearing has mostly gone, to a plateau; the rise is a
//   raised-cosine step whose width is solved so that at 96000 Hz the level at
//   0 Hz is -9.6 dB ("Ultra" -19.2 dB) and at 48000 Hz +10.4 dB (+20.8 dB).
//   Starting the rise at 22050 Hz instead would need zeros at radius 0.96.
// - Where no figure binds a rate, the fit may soften the carried curve to keep
//   its zeros within radius 0.92 (ShapeDesign.cpp): at the highest rates the
//   audible band is a small part of the band, and a deep dip there would need
//   more taps than the rate has.

namespace
{
constexpr double kHzPerPoint = 44100.0 / 128.0;
// The mean is taken on the grid of the fit's transform.
constexpr int kMeanPoints = kFftSize;
constexpr uint32_t kAllRates = (1u << kDitherRateCount) - 1;

// Solves f(p) = goal on [lo, hi] for an f that rises or falls monotonically.
template <typename F>
double Bisect(F f, double lo, double hi, double goal)
{
    const bool rising = f(hi) > f(lo);
    for (int i = 0; i < 100; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        if ((f(mid) < goal) == rising)
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}
} // namespace

const std::vector<ShapeDef>& ShapeDefs()
{
    // Knots: {curve point at 44100 Hz, level dB}; the free knot's level or
    // place given here is only a first guess.
    static const std::vector<ShapeDef> defs = {
        // "Flat"
        {{0, 0, 0, 0, 0}, {}, -1, false, 0, 0, 0, kAllRates},
        // "44.1 kHz Shape1": rises from its lowest level at 0 Hz.
        {{-10.5, -3.9, 13.6, -10.5, 16.5},
         {{0, -10.5}, {32, -3.9}, {46, 0}, {58, 16.5}, {64, 13.6}},
         2,
         false,
         0,
         0,
         0,
         0},
        // "44.1 kHz Shape1 Ultra"
        {{-11.5, -5.1, 20.1, -11.5, 23.4},
         {{0, -11.5}, {32, -5.1}, {46, 0}, {58, 23.4}, {64, 20.1}},
         2,
         false,
         0,
         0,
         0,
         0},
        // "44.1 kHz Shape2": dips where hearing is keenest.
        {{-4.3, -7.1, 18.0, -14.8, 18.0},
         {{0, -4.3}, {12, -14.8}, {32, -7.1}, {46, 0}, {64, 18.0}},
         3,
         false,
         0,
         0,
         0,
         0},
        // "44.1 kHz Shape2 Ultra"
        {{-7.7, -8.8, 23.1, -18.8, 23.1},
         {{0, -7.7}, {12, -18.8}, {32, -8.8}, {46, 0}, {64, 23.1}},
         3,
         false,
         0,
         0,
         0,
         0},
        // "44.1 kHz Shape3": a floor from the dip to 11025 Hz.
        {{3.4, -7.3, 13.8, -7.4, 13.8},
         {{0, 3.4}, {12, -7.4}, {32, -7.3}, {46, 0}, {64, 13.8}},
         3,
         false,
         0,
         0,
         0,
         0},
        // "44.1 kHz Shape3 Ultra"
        {{-1.8, -11.5, 31.4, -11.8, 31.4},
         {{0, -1.8}, {12, -11.8}, {32, -11.5}, {46, 0}, {64, 31.4}},
         3,
         false,
         0,
         0,
         0,
         0},
        // "44.1 kHz Shape4": the deepest dip.
        {{-9.2, -4.1, 24.4, -25.8, 24.4},
         {{0, -9.2}, {12, -25.8}, {32, -4.1}, {46, 0}, {64, 24.4}},
         3,
         false,
         0,
         0,
         0,
         0},
        // "44.1 kHz Shape4 Ultra"
        {{-11.2, -6.3, 31.8, -28.1, 31.8},
         {{0, -11.2}, {12, -28.1}, {32, -6.3}, {46, 0}, {64, 31.8}},
         3,
         false,
         0,
         0,
         0,
         0},
        // "44.1 kHz Shape5": flat to 11025 Hz, then rising.
        {{-5.1, -5.2, 18.8, -5.3, 18.8},
         {{0, -5.1}, {12, -5.3}, {32, -5.2}, {46, 0}, {64, 18.8}},
         3,
         false,
         0,
         0,
         0,
         0x7},
        // "96 kHz"
        {{-0.1, -0.1, 1.2, -0.1, 1.2},
         {{0, -0.1}, {32, -0.1}, {50, -0.1}, {64, 1.2}},
         2,
         true,
         20.0,
         -9.6,
         16000.0,
         0xF},
        // "96 kHz Ultra"
        {{-0.1, -0.1, 2.3, -0.1, 2.3},
         {{0, -0.1}, {32, -0.1}, {50, -0.1}, {64, 2.3}},
         2,
         true,
         40.0,
         -19.2,
         16000.0,
         0xF},
    };
    return defs;
}

ShapeCurve::ShapeCurve(const ShapeDef& s) : def(s), knots(s.knots), audible(MakeAudible())
{
    if (knots.empty())
        return;
    const size_t f = size_t(def.freeKnot);
    const auto meanWith = [this, f](double p)
    {
        (def.freeIsPosition ? knots[f].point : knots[f].db) = p;
        audible = MakeAudible();
        return MeanOver(44100.0);
    };
    const double lo = def.freeIsPosition ? knots[f - 1].point : knots[f - 1].db;
    const double hi = def.freeIsPosition ? knots[f + 1].point : knots[f + 1].db;
    const double margin = 1e-3 * (hi - lo);
    meanWith(Bisect(meanWith, lo + margin, hi - margin, 0.0));

    size_t peak = 0;
    for (size_t i = 0; i < knots.size(); ++i)
    {
        if (knots[i].db > knots[peak].db)
            peak = i;
    }
    riseHz = def.riseFromHz > 0.0 ? def.riseFromHz : knots[peak].point * kHzPerPoint;
    riseDb = audible.Eval(riseHz);
    topDb = riseDb;
    if (def.highRateRange > 0.0)
    {
        topDb = knots[0].db + def.highRateRange;
        const double dcGoal = def.dcAt96k;
        const auto dcWith = [this](double width)
        {
            riseWidthHz = width;
            return Level(0.0, 96000.0) - MeanOver(96000.0);
        };
        dcWith(Bisect(dcWith, 100.0, 48000.0 - riseHz, dcGoal));
    }
}

Pchip ShapeCurve::MakeAudible() const
{
    std::vector<double> x, y;
    for (const auto& k : knots)
    {
        x.push_back(k.point * kHzPerPoint);
        y.push_back(k.db);
    }
    if (x.empty())
    {
        x = {0.0, 22050.0};
        y = {0.0, 0.0};
    }
    return Pchip(x, y);
}

double ShapeCurve::Level(double hz, double rate) const
{
    if (rate <= 44100.0 || hz <= riseHz)
        return audible.Eval(hz);
    const double u = std::fmin(1.0, (hz - riseHz) / riseWidthHz);
    return riseDb + (topDb - riseDb) * 0.5 * (1.0 - std::cos(M_PI * u));
}

std::vector<double> ShapeCurve::Raw(double rate, int n) const
{
    std::vector<double> v(size_t(n / 2 + 1));
    for (int k = 0; k <= n / 2; ++k)
        v[size_t(k)] = Level(double(k) * rate / double(n), rate);
    return v;
}

double ShapeCurve::MeanOver(double rate) const
{
    const std::vector<double> raw = Raw(rate, kMeanPoints);
    double sum = 0.5 * (raw.front() + raw.back());
    for (size_t k = 1; k + 1 < raw.size(); ++k)
        sum += raw[k];
    return sum / double(raw.size() - 1);
}

std::vector<double> ShapeCurve::Target(double rate, int n) const
{
    std::vector<double> v = Raw(rate, n);
    const double mean = MeanOver(rate);
    for (auto& x : v)
        x -= mean;
    return v;
}
