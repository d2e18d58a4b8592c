#pragma once

#include "EqCoeff.h"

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

// c itself when every coefficient is finite and every pole lies strictly
// inside the unit circle; else the bypass record.
Eq1Coeff EqGuard1(const Eq1Coeff& c);
Eq2Coeff EqGuard2(const Eq2Coeff& c);
