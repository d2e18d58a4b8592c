#pragma once

#include "eq/EqCoeff.h"

// Coefficient designs of the second-order sections: low- and high-pass,
// parametric, notch and band-pass (the shelves are in EqShelf2.h). fs is the
// sample rate, f the corner or centre frequency in Hz, bw a bandwidth in
// octaves, out the output gain applied by the section. Unstable or
// degenerate results give gEq2BypassCoeff.

// Two poles, one zero at Nyquist.
Eq2Coeff EqMap2P1ZLowPass(double fs, double f, double out);
// Two poles, a double zero at Nyquist.
Eq2Coeff EqMap2P2ZLowPass(double fs, double f, double out);
// Two poles, a double zero at DC.
Eq2Coeff EqMap2P2ZHighPass(double fs, double f, double out);
// gainDb at f, out elsewhere; bw is limited to what fits below Nyquist.
Eq2Coeff EqMapParametric(double fs, double f, double bw, double gainDb, double out);
Eq2Coeff EqMapNotch(double fs, double f, double bw, double out);
// Unity magnitude at f (inverted), nothing at DC and Nyquist.
Eq2Coeff EqMapBandPass(double fs, double f, double bw, double out);

// Section types of Eq2MapParam; any other number gives the bypass record.
enum Eq2Type
{
    kEq2LowPass2P1Z = 0,
    kEq2LowPass2P2Z = 1,
    kEq2HighPass2P2Z = 2,
    kEq2Parametric = 3,
    kEq2Notch = 4,
    kEq2BandPass = 5,
    kEq2LowShelf = 6,
    kEq2HighShelf = 7,
    kEq2LowShelfAnalog = 8,
    kEq2HighShelfAnalog = 9,
    kEq2LowShelfRes = 10,
    kEq2HighShelfRes = 11,
};

// The design of section type `type` for the parameters p.
Eq2Coeff Eq2MapParam(int type, const Eq2Param& p);
