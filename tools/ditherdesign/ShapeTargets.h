#pragma once

#include "Pchip.h"

#include <cstdint>
#include <vector>

// The noise shapes as smooth target curves of the noise transfer function's
// level, per shape and rate. Where and why each curve is placed as it is: see
// ShapeTargets.cpp.

// The five levels (dB) a shape's curve has at 44100 Hz: at 0 Hz, 11025 Hz and
// 22050 Hz, and its lowest and highest value.
struct ShapeFigures
{
    double atDc, atQuarter, atNyquist, lowest, highest;
};

// A point of a shape's curve at 44100 Hz, placed on a point of the 65-point
// curve (j = 0..64, 44100 / 128 Hz apart) so that an extreme the figures name
// is a value the stored curve holds.
struct CurveKnot
{
    double point;
    double db;
};

struct ShapeDef
{
    ShapeFigures figures;
    std::vector<CurveKnot> knots; // at 44100 Hz; empty for "Flat"
    int freeKnot;                 // the knot solved for a zero mean level
    bool freeIsPosition;          // solve its position (else its level)
    // Above the audible band at the high rates: the rise from the level at
    // 0 Hz to the top (dB), and the level at 0 Hz at 96000 Hz it must give;
    // 0, 0 for a shape that only holds its peak there.
    double highRateRange;
    double dcAt96k;
    double riseFromHz;      // where that rise starts; 0: at the curve's peak
    uint32_t unshapedRates; // bit r: no shaping at rate index r
};

// The shapes in parameter order.
const std::vector<ShapeDef>& ShapeDefs();

class ShapeCurve
{
public:
    explicit ShapeCurve(const ShapeDef& def);

    // Target levels at k * rate / n for k = 0..n/2, with a zero mean over the
    // band (trapezoidal, as the cepstrum's mean term weighs them).
    std::vector<double> Target(double rate, int n) const;

private:
    Pchip MakeAudible() const;
    // The level at a frequency before the mean is removed: the curve of
    // 44100 Hz, above 44100 Hz only up to its peak, then the rise or hold.
    double Level(double hz, double rate) const;
    std::vector<double> Raw(double rate, int n) const;
    double MeanOver(double rate) const;

    ShapeDef def;
    std::vector<CurveKnot> knots;
    Pchip audible;
    double riseHz = 0.0;
    double riseDb = 0.0;
    double topDb = 0.0;
    double riseWidthHz = 1.0;
};
