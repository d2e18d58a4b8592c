#pragma once

#include <vector>

// Fits the feedback coefficients of one shape at one rate.

// Length of the transforms: 4096 points put every point of the 65-point curve
// on the transform's grid (every 32nd) and keep the cepstrum's aliasing far
// below the 0.01 dB the figures need.
constexpr int kFftSize = 4096;

// A level the realised curve must have: at one curve point, or as its lowest
// or highest value.
struct CurveAnchor
{
    enum Kind
    {
        kAtPoint,
        kLowest,
        kHighest
    };
    Kind kind;
    int point; // curve point (0..64) that holds the level
    double db;
};

struct FitResult
{
    std::vector<float> b;      // T coefficients
    std::vector<double> curve; // the 65-point curve of b, dB
    double worstAnchorError;   // dB
};

// The T taps of the minimum-phase filter whose log magnitude is targetDb
// (kFftSize / 2 + 1 levels from 0 Hz to half the rate), made monic.
std::vector<float> MinPhaseTaps(const std::vector<double>& targetDb, int taps);

// Starts from the truncated minimum-phase filter of the target, then fits the
// coefficients themselves (Levenberg-Marquardt on the curve's level in dB) so
// that the curve follows the target and meets every anchor; anchorWeight says
// how much more an anchor counts than a point of the curve.
FitResult FitNoiseFilter(const std::vector<double>& targetDb, int taps,
                         const std::vector<CurveAnchor>& anchors, double anchorWeight);
