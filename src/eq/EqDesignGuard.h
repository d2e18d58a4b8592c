#pragma once

#include "eq/EqCoeff.h"

// The guards every equaliser design shares, so that no parameter, however
// odd, yields a NaN or a section that rings up without bound.

constexpr double kEqPi = 3.14159265358979323846;

// What a division by zero gives: large, finite, signed like the numerator.
constexpr double kEqDivByZero = 1e10;

// num / den, or +-kEqDivByZero by the sign of num when den is 0.
double EqSafeDiv(double num, double den);

// f limited to [0, fs / 2] (NaN gives 0): the pass and band designs.
double EqClampFreq(double fs, double f);

// 2 pi f / fs limited to [kEqShelfMinW, kEqShelfMaxW] (NaN gives the lower
// end): the shelf designs, whose formulas break down at 0 and at Nyquist.
constexpr double kEqShelfMinW = 0.0001;
constexpr double kEqShelfMaxW = 3.141278494324434;
double EqShelfOmega(double fs, double f);

// Poles closer to the unit circle than this are refused: a section with such
// a pole amplifies DC and its own rounding by a billion or more and, in
// double arithmetic, may as well sit on the circle. No design inside the
// audio band comes near it; only frequencies of a small fraction of a hertz
// or absurd bandwidths and gains do.
constexpr double kEqMaxPoleRadius = 1.0 - 1e-9;

// c itself when every coefficient is finite and every pole lies within
// kEqMaxPoleRadius; else the bypass record.
Eq1Coeff EqGuard1(const Eq1Coeff& c);
Eq2Coeff EqGuard2(const Eq2Coeff& c);
