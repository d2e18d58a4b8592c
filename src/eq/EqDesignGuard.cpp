#include "eq/EqDesignGuard.h"

#include <cmath>

double EqSafeDiv(double num, double den)
{
    if (den == 0.0)
        return num >= 0.0 ? kEqDivByZero : -kEqDivByZero;
    return num / den;
}

double EqClampFreq(double fs, double f)
{
    if (!(f > 0.0))
        f = 0.0;
    if (f > fs / 2.0)
        f = fs / 2.0;
    return f;
}

double EqShelfOmega(double fs, double f)
{
    if (fs == 0.0)
        return f >= 0.0 ? kEqShelfMaxW : kEqShelfMinW;
    const double w = 2.0 * kEqPi * f / fs;
    if (!(w > kEqShelfMinW))
        return kEqShelfMinW;
    return w < kEqShelfMaxW ? w : kEqShelfMaxW;
}

Eq1Coeff EqGuard1(const Eq1Coeff& c)
{
    const bool finite = std::isfinite(c.b0) && std::isfinite(c.b1);
    return finite && std::fabs(c.a1) < kEqMaxPoleRadius ? c : gEq1BypassCoeff;
}

Eq2Coeff EqGuard2(const Eq2Coeff& c)
{
    // Both roots of z^2 + a1 z + a2 lie within rho when the polynomial is
    // positive at +-rho and their product a2 is below rho^2 (the stability
    // triangle drawn in by rho); NaN fails every test.
    constexpr double rho = kEqMaxPoleRadius;
    const bool finite = std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2);
    const bool stable = std::fabs(c.a2) < rho * rho && std::fabs(c.a1) * rho < rho * rho + c.a2;
    return finite && stable ? c : gEq2BypassCoeff;
}
