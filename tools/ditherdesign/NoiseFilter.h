#pragma once

#include <vector>

// Properties of a noise-shaping filter b[0..T-1]: the loop's noise transfer
// function is H(z) = 1 - sum_k b[k] z^-(k+1).

// Points of the response curve the product stores (0 Hz to half the rate).
constexpr int kCurvePoints = 65;

// The curve's level in dB at x_j = j * rate / 128, j = 0..64.
std::vector<double> NoiseCurveDb(const std::vector<float>& b);

// True when every zero of H lies strictly inside the circle of this radius
// (Schur-Cohn step-down on the scaled polynomial; no root finding needed).
bool NoiseFilterZerosWithin(const std::vector<float>& b, double radius);

// The largest zero radius of H, to 1e-6 (0 for a filter with no feedback).
double NoiseFilterZeroRadius(const std::vector<float>& b);
