#pragma once

#include <vector>

// The designed filters of every shape and rate, with what they achieve.
struct RateDesign
{
    std::vector<float> b;      // T coefficients
    std::vector<double> curve; // 65-point curve, dB
    double zeroRadius = 0.0;
    double anchorError = 0.0; // worst miss of its own target's anchors, dB
    double strength = 1.0;    // share of the carried curve's levels kept
};

struct ShapeDesign
{
    std::vector<RateDesign> rates; // one per tabulated rate
};

// Designs all shapes; deterministic.
std::vector<ShapeDesign> DesignAllShapes();
