#pragma once

#include "eq/EqCoeff.h"

#include <cmath>
#include <complex>

// What the equaliser tests need to look at coefficient records.

// Magnitude of a section's transfer function at f, in dB: what a design is
// meant to do, independent of how a processor runs it.
inline double EqResponseDb(const Eq2Coeff& k, double fs, double f)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * f / fs);
    const std::complex<double> num = k.b0 + z1 * (k.b1 + z1 * k.b2);
    const std::complex<double> den = 1.0 + z1 * (k.a1 + z1 * k.a2);
    return 20.0 * std::log10(std::abs(num / den));
}

inline double EqResponseDb(const Eq1Coeff& k, double fs, double f)
{
    return EqResponseDb(Eq2Coeff{k.b0, k.b1, 0.0, k.a1, 0.0}, fs, f);
}

// Every coefficient equal (0.0 and -0.0 count as equal).
inline bool EqSameCoeff(const Eq2Coeff& a, const Eq2Coeff& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

inline bool EqSameCoeff(const Eq1Coeff& a, const Eq1Coeff& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.a1 == b.a1;
}
