#pragma once

#include <functional>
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
    int point; // curve point (0..64) where the correction for it is centred
    double db;
};

struct FitResult
{
    std::vector<float> b;      // T coefficients
    std::vector<double> curve; // the 65-point curve of b, dB
    double worstAnchorError;   // dB
    int iterations;
};

// The T taps of the minimum-phase filter whose log magnitude is targetDb
// (kFftSize / 2 + 1 levels from 0 Hz to half the rate), made monic.
std::vector<float> MinPhaseTaps(const std::vector<double>& targetDb, int taps);

// Fits T taps to the target and then corrects the target with smooth bumps
// centred on the anchors (Newton's method on their levels) until the realised
// curve meets every anchor.
FitResult FitNoiseFilter(const std::vector<double>& targetDb, int taps,
                         const std::vector<CurveAnchor>& anchors, double anchorWeight);
