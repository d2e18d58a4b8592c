#pragma once

// Level conversions. Silence and invalid gains map to a fixed floor far below
// anything audible, so callers can compare and clamp without special cases.

constexpr double kGainDbFloor = -1e10;

// 20 x log10(g) for g > 0; kGainDbFloor for 0, negative or NaN gains.
double GainToDb(double g);
// 10^(dB / 20).
double DbToGain(double dB);
