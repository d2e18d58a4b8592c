#pragma once

#include "eq/EqCoeff.h"

// Coefficient designs of the first-order sections. fs is the sample rate, f
// the corner frequency in Hz, out the output gain applied by the section.
// Unstable or degenerate results give gEq1BypassCoeff.

// Pole of a one-pole low-pass whose -3 dB point lies at f.
double FreqToGain(double fs, double f);

Eq1Coeff EqMap1PLowPass(double fs, double f, double out);
// One pole and a zero at Nyquist.
Eq1Coeff EqMap1P1ZLowPass(double fs, double f, double out);
// One pole and a zero at DC.
Eq1Coeff EqMap1P1ZHighPass(double fs, double f, double out);
// gainDb at DC, 0 dB at Nyquist.
Eq1Coeff EqMapLowShelf(double fs, double f, double gainDb, double out);
// 0 dB at DC, gainDb at Nyquist.
Eq1Coeff EqMapHighShelf(double fs, double f, double gainDb, double out);

// Section types of Eq1MapParam; any other number gives the bypass record.
enum Eq1Type
{
    kEq1LowShelf = 0,
    kEq1HighShelf = 1,
    kEq1LowPass1P = 2,
    kEq1LowPass1P1Z = 3,
    kEq1HighPass1P1Z = 4,
};

// The design of section type `type` for the parameters p.
Eq1Coeff Eq1MapParam(int type, const Eq1Param& p);
