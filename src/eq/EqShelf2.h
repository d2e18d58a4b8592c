#pragma once

#include "eq/EqCoeff.h"

struct TableCXY;

// Second-order shelf designs: gainDb below f (low) or above it (high), out
// everywhere as the section's output gain. Unstable or degenerate results
// give gEq2BypassCoeff.

// The Q of a shelf with a fixed, resonance-free slope.
constexpr double kEqShelfQ = 0.70710677;

// The general shelf: qNum shapes the zeros, qDen the poles.
Eq2Coeff EqMapShelf2A_(bool isHigh, double fs, double f, double gainDb, double qNum, double qDen,
                       double out);
Eq2Coeff EqMapShelf2(bool isHigh, double fs, double f, double gainDb, double q, double out);
Eq2Coeff EqMapLowShelf2(double fs, double f, double gainDb, double out);
Eq2Coeff EqMapHighShelf2(double fs, double f, double gainDb, double out);
// The same with a Q of the caller's: above 0.7071 the shelf overshoots.
Eq2Coeff EqMapLowShelf2Res(double fs, double f, double gainDb, double q, double out);
Eq2Coeff EqMapHighShelf2Res(double fs, double f, double gainDb, double q, double out);

// Frequency factor of the analog-style shelves by their Q.
extern TableCXY gQ2FMapTab;

// A shelf in the manner of vintage analog units: q (limited to 0.7071..1.4142)
// moves the corner and, the more so the larger the gain, bends the slope into
// a dip beside a boost and a bump beside a cut.
Eq2Coeff EqMapShelf2Analog(bool isHigh, double fs, double f, double gainDb, double q, double out);
Eq2Coeff EqMapLowShelf2Analog(double fs, double f, double gainDb, double q, double out);
Eq2Coeff EqMapHighShelf2Analog(double fs, double f, double gainDb, double q, double out);
