/*
 * Computes second-order shelf coefficients. One general routine takes separate Q values for the
 * zeros and the poles, prewarps the corner through a tangent, splits the gain between zeros and
 * poles, and passes the result through EqGuard2. The plain and resonant variants call it with a
 * single Q. The analog-style variants first clamp q, shift the corner by the table factor, and
 * bend the two Q values apart as the gain grows.
 */
#include "eq/EqShelf2.h"

#include "dsp/TableXY.h"
#include "eq/EqDesignGuard.h"

#include <cmath>

Eq2Coeff EqMapShelf2A_(bool isHigh, double fs, double f, double gainDb, double qNum, double qDen,
                       double out)
{
    const double V = std::pow(10.0, gainDb / 20.0);
    const double t = std::tan((EqShelfOmega(fs, f) - kEqPi / 2.0) / 2.0);
    const double T = t * t;
    // Poles and zeros split the gain between them, a quarter of it each way.
    const double r = std::fabs(V * V - V) > 1e-6 ? std::pow(V, -0.25) : 1.0;
    const double g = std::sqrt(V) * r;
    // Each Q is floored at 0.5 in float, so kN and kD never exceed 1; a q of 0.7071 gives about
    // 0.7071.
    const double kN = 1.0f / (2.0f * std::fmax(0.5f, static_cast<float>(qNum)));
    const double kD = 1.0f / (2.0f * std::fmax(0.5f, static_cast<float>(qDen)));
    // sg flips the sign of the first-order terms, which mirrors a low shelf into a high one.
    const double sg = isHigh ? 2.0 : -2.0;
    const double N0 = g * g + 1.0 + 2.0 * kN * g;
    const double N1 = (1.0 - g * g) * sg;
    const double N2 = g * g + 1.0 - 2.0 * kN * g;
    const double D0 = r * r + 1.0 + 2.0 * kD * r;
    const double D1 = (1.0 - r * r) * sg;
    const double D2 = r * r + 1.0 - 2.0 * kD * r;
    const double inv = EqSafeDiv(1.0, T * D2 + D0 + t * D1);
    const double b0 = (T * N2 + N0 + t * N1) * inv * out;
    const double b1 = (N1 * (T + 1.0) + 2.0 * t * (N0 + N2)) * inv * out;
    const double b2 = (T * N0 + t * N1 + N2) * inv * out;
    const double a1 = ((T + 1.0) * D1 + 2.0 * t * (D0 + D2)) * inv;
    const double a2 = (T * D0 + t * D1 + D2) * inv;
    return EqGuard2({b0, b1, b2, a1, a2});
}

Eq2Coeff EqMapShelf2(bool isHigh, double fs, double f, double gainDb, double q, double out)
{
    return EqMapShelf2A_(isHigh, fs, f, gainDb, q, q, out);
}

Eq2Coeff EqMapLowShelf2(double fs, double f, double gainDb, double out)
{
    return EqMapShelf2(false, fs, f, gainDb, kEqShelfQ, out);
}

Eq2Coeff EqMapHighShelf2(double fs, double f, double gainDb, double out)
{
    return EqMapShelf2(true, fs, f, gainDb, kEqShelfQ, out);
}

Eq2Coeff EqMapLowShelf2Res(double fs, double f, double gainDb, double q, double out)
{
    return EqMapShelf2(false, fs, f, gainDb, q, out);
}

Eq2Coeff EqMapHighShelf2Res(double fs, double f, double gainDb, double q, double out)
{
    return EqMapShelf2(true, fs, f, gainDb, q, out);
}

namespace
{
TableXYEntry gQ2FMapEntries[] = {
    {0.70710677f, 0.53f},
    {1.0f, 0.66f},
    {1.2f, 0.74f},
    {1.4142135f, 0.80f},
};
} // namespace

TableCXY gQ2FMapTab = {gQ2FMapEntries, 4};

Eq2Coeff EqMapShelf2Analog(bool isHigh, double fs, double f, double gainDb, double q, double out)
{
    constexpr double kMinQ = 0.70710677;
    constexpr double kMaxQ = 1.4142135;
    // The negated test also catches NaN, which then becomes the minimum.
    if (!(q >= kMinQ))
        q = kMinQ;
    if (q > kMaxQ)
        q = kMaxQ;
    const double m = TableCXYEval(&gQ2FMapTab, static_cast<float>(q));
    // f is multiplied by m for a high shelf and divided by m for a low one.
    f = isHigh ? f * m : EqSafeDiv(f, m);
    // The slope's bend grows with the gain, from its low-Q to its high-Q shape.
    const double u = (q - 0.7071067811865476) / 0.7071067811865476;
    const double cP = 0.032944 * (1.0 - u) + 0.063333 * u;
    const double cN = -0.0115 * (1.0 - u) - 0.027222 * u;
    const double a = std::fabs(gainDb);
    const bool boost = gainDb > 0.0;
    // Example: q 0.7071 and +12 dB give u=0, so qNum≈0.7071+0.395=1.102 and
    // qDen≈0.7071−0.138=0.569. For a cut, cP and cN swap roles.
    const double qNum = q + (boost ? cP : cN) * a;
    const double qDen = q + (boost ? cN : cP) * a;
    return EqMapShelf2A_(isHigh, fs, f, gainDb, qNum, qDen, out);
}

Eq2Coeff EqMapLowShelf2Analog(double fs, double f, double gainDb, double q, double out)
{
    return EqMapShelf2Analog(false, fs, f, gainDb, q, out);
}

Eq2Coeff EqMapHighShelf2Analog(double fs, double f, double gainDb, double q, double out)
{
    return EqMapShelf2Analog(true, fs, f, gainDb, q, out);
}
