#include "ShapeDesign.h"

#include "DitherShapeRates.h"
#include "MinPhaseFit.h"
#include "NoiseFilter.h"
#include "ShapeTargets.h"

#include <algorithm>

namespace
{
constexpr int kRate44k = 4;
constexpr int kRate96k = 7;

// Zeros closer to the unit circle ring longer and make the fed-back error
// larger (more clipping at short word lengths) for a curve that is barely
// different to the ear; where no figure binds the curve, a design is softened
// until its zeros stay within this radius.
constexpr double kMaxZeroRadius = 0.92;

// Anchors weigh this much more than a point of the curve's overall fit: at the
// rates with figures they are met to a few thousandths of a dB.
constexpr double kAnchorWeight = 1000.0;

// The levels a realised curve must keep: the target's at 0 Hz, a quarter of
// the rate and half the rate, and its lowest and highest value (placed where
// the target has them). At 44100 Hz these are the figures of the shape.
std::vector<CurveAnchor> AnchorsOf(const std::vector<double>& target)
{
    std::vector<double> points(kCurvePoints);
    for (int j = 0; j < kCurvePoints; ++j)
        points[size_t(j)] = target[size_t(j * (kFftSize / 128))];
    const auto lo = std::min_element(points.begin(), points.end());
    const auto hi = std::max_element(points.begin(), points.end());
    return {
        {CurveAnchor::kAtPoint, 0, points[0]},
        {CurveAnchor::kAtPoint, 32, points[32]},
        {CurveAnchor::kAtPoint, 64, points[64]},
        {CurveAnchor::kLowest, int(lo - points.begin()), *lo},
        {CurveAnchor::kHighest, int(hi - points.begin()), *hi},
    };
}

RateDesign Fit(const std::vector<double>& target, int taps, double strength)
{
    std::vector<double> scaled = target;
    for (auto& v : scaled)
        v *= strength;
    FitResult fit = FitNoiseFilter(scaled, taps, AnchorsOf(scaled), kAnchorWeight);
    RateDesign rd;
    rd.b = std::move(fit.b);
    rd.curve = std::move(fit.curve);
    rd.anchorError = fit.worstAnchorError;
    rd.zeroRadius = NoiseFilterZeroRadius(rd.b);
    rd.strength = strength;
    return rd;
}

RateDesign DesignRate(const ShapeDef& def, const ShapeCurve& shape, int rateIndex, int taps)
{
    if (def.unshapedRates & (1u << rateIndex))
    {
        RateDesign rd;
        rd.b.assign(size_t(taps), 0.0f);
        rd.curve = NoiseCurveDb(rd.b);
        return rd;
    }
    const std::vector<double> target = shape.Target(double(kDitherShapeRates[rateIndex]), kFftSize);
    RateDesign rd = Fit(target, taps, 1.0);
    const bool figuresBind =
        rateIndex == kRate44k || (rateIndex == kRate96k && def.highRateRange > 0.0);
    if (figuresBind || rd.zeroRadius <= kMaxZeroRadius)
        return rd;
    // The strongest scaled-down curve whose filter keeps the radius.
    double lo = 0.0;
    double hi = 1.0;
    RateDesign best = Fit(target, taps, 0.0);
    for (int i = 0; i < 7; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        RateDesign trial = Fit(target, taps, mid);
        if (trial.zeroRadius <= kMaxZeroRadius)
        {
            lo = mid;
            best = std::move(trial);
        }
        else
        {
            hi = mid;
        }
    }
    return best;
}
} // namespace

std::vector<ShapeDesign> DesignAllShapes()
{
    std::vector<ShapeDesign> out;
    for (size_t s = 0; s < ShapeDefs().size(); ++s)
    {
        const ShapeDef& def = ShapeDefs()[s];
        const ShapeCurve shape(def);
        ShapeDesign design;
        for (int r = 0; r < kDitherRateCount; ++r)
        {
            const int taps = s == 0 ? kDitherFlatTaps[r] : kDitherShapeTaps[r];
            design.rates.push_back(DesignRate(def, shape, r, taps));
        }
        out.push_back(std::move(design));
    }
    return out;
}
