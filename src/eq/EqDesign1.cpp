/*
 * Designs the first-order sections. Each design first returns a plain gain of out where its
 * formula has no meaning, then computes the pole and zero, and passes the result through EqGuard1.
 * Eq1MapParam picks the design by Eq1Type.
 */
#include "eq/EqDesign1.h"

#include "eq/EqDesignGuard.h"

#include <cmath>

// Solves p^2 - 2 (2 - c) p + 1 = 0 for its root at or below 1, with c = cos(2 pi f / fs): f = 0
// gives p = 1, and f = fs / 4 gives c = 0 and p ≈ 0.268.
double FreqToGain(double fs, double f)
{
    const double c = std::cos(2.0 * kEqPi * f / fs);
    // For c up to 1 this is never negative except by rounding, so it is clamped to keep sqrt from
    // a negative argument.
    double d = (2.0 - c) * (2.0 - c) - 1.0;
    if (d < 0.0)
        d = 0.0;
    return 2.0 - c - std::sqrt(d);
}

Eq1Coeff EqMap1PLowPass(double fs, double f, double out)
{
    f = EqClampFreq(fs, f);
    // A corner at Nyquist, including one clamped down to it, leaves nothing to filter: a plain
    // gain of out.
    if (f == fs / 2.0)
        return EqGuard1({out, 0.0, 0.0});
    const double p = FreqToGain(fs, f);
    return EqGuard1({(1.0 - p) * out, 0.0, -p});
}

Eq1Coeff EqMap1P1ZLowPass(double fs, double f, double out)
{
    f = EqClampFreq(fs, f);
    if (f == fs / 2.0)
        return EqGuard1({out, 0.0, 0.0});
    const double p = FreqToGain(fs, f);
    // Halved because the zero at Nyquist doubles the numerator at DC: H(1) = 2 b / (1 - p) = out.
    const double b = (1.0 - p) * out / 2.0;
    return EqGuard1({b, b, -p});
}

Eq1Coeff EqMap1P1ZHighPass(double fs, double f, double out)
{
    if (f < 0.0)
        return EqGuard1({out, 0.0, 0.0});
    f = EqClampFreq(fs, f);
    if (f == 0.0)
        return EqGuard1({out, 0.0, 0.0});
    const double p = FreqToGain(fs, f);
    // Scaled for a gain of out at Nyquist: H(-1) = 2 b / (1 + p).
    const double b = (1.0 + p) * out / 2.0;
    return EqGuard1({b, -b, -p});
}

namespace
{
// Pole and linear gain - 1 of a shelf; the high shelf mirrors the low one.
struct Shelf1
{
    double a;
    double G;
};

Shelf1 EqShelf1Pole(bool isHigh, double fs, double f, double gainDb)
{
    const double G = std::pow(10.0, gainDb / 20.0) - 1.0;
    const double c = std::cos(EqShelfOmega(fs, f));
    const double G2 = G * G;
    const double A =
        isHigh ? (-2.0 * G - G2) * 2.0 * c + 2.0 * G2 : (G2 + 2.0 * G) * 2.0 * c + 2.0 * G2;
    const double B = isHigh ? (c - 1.0) * 4.0 * G2 - 8.0 * G : (c + 1.0) * 4.0 * G2 + 8.0 * G;
    // The roots of A a^2 + B a + A = 0 multiply to 1, so one lies inside the unit circle unless
    // both lie on it; a negative discriminant is taken as 0.
    double d = B * B - 4.0 * A * A;
    const double s = std::sqrt(d > 0.0 ? d : 0.0);
    // Of the two roots, the one inside the unit circle; which one that is
    // flips between boost and cut, and between low and high.
    const bool boost = G > 0.0;
    const bool plusRoot = isHigh ? !boost : boost;
    const double a = plusRoot ? EqSafeDiv(s - B, 2.0 * A) : EqSafeDiv(-B - s, 2.0 * A);
    return {a, G};
}
} // namespace

Eq1Coeff EqMapLowShelf(double fs, double f, double gainDb, double out)
{
    // At 0 dB, G, A and B are all 0 and the pole quadratic is empty, so a plain gain is returned
    // first.
    if (gainDb == 0.0)
        return EqGuard1({out, 0.0, 0.0});
    const Shelf1 s = EqShelf1Pole(false, fs, f, gainDb);
    // At DC (b0 + b1) / (1 + a) = out (1 + G), the linear gain times out; at Nyquist (b0 - b1) /
    // (1 - a) = out.
    const double b0 = out * (2.0 + s.G + s.G * s.a) / 2.0;
    const double b1 = out * (2.0 * s.a + s.G + s.G * s.a) / 2.0;
    return EqGuard1({b0, b1, s.a});
}

Eq1Coeff EqMapHighShelf(double fs, double f, double gainDb, double out)
{
    if (gainDb == 0.0)
        return EqGuard1({out, 0.0, 0.0});
    const Shelf1 s = EqShelf1Pole(true, fs, f, gainDb);
    // Mirrored: (b0 + b1) / (1 + a) = out at DC, and (b0 - b1) / (1 - a) = out (1 + G) at Nyquist.
    const double b0 = out * (2.0 + s.G - s.G * s.a) / 2.0;
    const double b1 = out * (2.0 * s.a - s.G + s.G * s.a) / 2.0;
    return EqGuard1({b0, b1, s.a});
}

Eq1Coeff Eq1MapParam(int type, const Eq1Param& p)
{
    switch (type)
    {
        case kEq1LowShelf:
            return EqMapLowShelf(p.sampleRate, p.freq, p.gainDb, p.outGain);
        case kEq1HighShelf:
            return EqMapHighShelf(p.sampleRate, p.freq, p.gainDb, p.outGain);
        case kEq1LowPass1P:
            return EqMap1PLowPass(p.sampleRate, p.freq, p.outGain);
        case kEq1LowPass1P1Z:
            return EqMap1P1ZLowPass(p.sampleRate, p.freq, p.outGain);
        case kEq1HighPass1P1Z:
            return EqMap1P1ZHighPass(p.sampleRate, p.freq, p.outGain);
        default:
            return gEq1BypassCoeff;
    }
}
