/*
 * Designs the second-order pass, parametric, notch and band-pass sections, and Eq2MapParam routes
 * each Eq2Type to its design, the shelves to EqShelf2. The pass types share one pole pair and
 * differ only in their zeros and scaling. Parametric, notch and band-pass each mix 1 with an
 * all-pass A whose pole pair is set by centre and bandwidth. Results go through EqGuard2, or
 * straight to the bypass record where the band has no meaning.
 */
#include "eq/EqDesign2.h"

#include "eq/EqDesign1.h"
#include "eq/EqDesignGuard.h"
#include "eq/EqShelf2.h"

#include <cmath>

namespace
{
enum class Pass
{
    Low1Z,
    Low2Z,
    High2Z
};

Eq2Coeff EqMapPass2(Pass kind, double fs, double f, double out)
{
    f = EqClampFreq(fs, f);
    // A high-pass at 0 Hz, or a low-pass at Nyquist after clamping, passes everything: a plain
    // gain of out.
    if (kind == Pass::High2Z ? f == 0.0 : f == fs / 2.0)
        return EqGuard2({out, 0.0, 0.0, 0.0, 0.0});
    // A pole pair at the angle of f / sqrt 2 and the radius of a one-pole
    // low-pass there, which puts the corner near f.
    const double f2 = f / 1.4142135623731;
    const double c = std::cos(2.0 * kEqPi * f2 / fs);
    const double p = FreqToGain(fs, f2);
    // Poles p e^(+-j theta), with cos theta = c, multiply out to 1 - 2 p c z^-1 + p^2 z^-2.
    const double a1 = -2.0 * p * c;
    const double a2 = p * p;
    switch (kind)
    {
        case Pass::Low1Z:
        {
            const double b = (1.0 - 2.0 * p * c + p * p) * out / 2.0;
            return EqGuard2({b, b, 0.0, a1, a2});
        }
        case Pass::Low2Z:
        {
            // (1 + z^-1)^2 is 4 at DC and the denominator there is 1 - 2 p c + p^2, hence the
            // quarter for a DC gain of out; e.g. f2 = fs / 4 gives c = 0, p ≈ 0.268, a2 ≈ 0.072
            // and b ≈ 0.268 out.
            const double b = (1.0 - 2.0 * p * c + p * p) * out / 4.0;
            return EqGuard2({b, 2.0 * b, b, a1, a2});
        }
        default:
        {
            // Scaled for a gain of out at Nyquist, where (1 - z^-1)^2 is 4 and the denominator is
            // 1 + 2 p c + p^2.
            const double b = (1.0 + 2.0 * p * c + p * p) * out / 4.0;
            return EqGuard2({b, -2.0 * b, b, a1, a2});
        }
    }
}
} // namespace

Eq2Coeff EqMap2P1ZLowPass(double fs, double f, double out)
{
    return EqMapPass2(Pass::Low1Z, fs, f, out);
}

Eq2Coeff EqMap2P2ZLowPass(double fs, double f, double out)
{
    return EqMapPass2(Pass::Low2Z, fs, f, out);
}

Eq2Coeff EqMap2P2ZHighPass(double fs, double f, double out)
{
    return EqMapPass2(Pass::High2Z, fs, f, out);
}

Eq2Coeff EqMapParametric(double fs, double f, double bw, double gainDb, double out)
{
    const double V = std::pow(10.0, gainDb / 20.0);
    const double w = 2.0 * kEqPi * EqClampFreq(fs, f) / fs;
    // A band wider than the room between f and Nyquist would fold over.
    if (w > 0.0)
    {
        // The upper edge w 2^(bw / 2) reaches pi at bw = 2 log2(pi / w); e.g. f = fs / 8 allows 4
        // octaves.
        const double maxBw = 2.0 * std::log2(kEqPi / w);
        if (bw > maxBw)
            bw = maxBw;
    }
    const double c = std::cos(w);
    // A w of 0 (f of 0, or NaN made 0) leaves no band, and a NaN w fails the test too: bypass.
    if (!(c < 1.0))
        return gEq2BypassCoeff;
    const double sw = std::sin(w);
    const double alpha = sw * std::sinh(0.69314718055995 / 2.0 * bw * EqSafeDiv(w, sw));
    const double alphaV = EqSafeDiv(alpha, std::sqrt(V));
    const double r = EqSafeDiv(1.0 - alphaV, 1.0 + alphaV);
    if (r <= -1.0)
        return gEq2BypassCoeff;
    // The mix of 1 and V of an all-pass that turns by half a cycle at f.
    const double b0 = out * (1.0 + r + V * (1.0 - r)) / 2.0;
    const double b1 = -out * c * (1.0 + r);
    const double b2 = out * (1.0 + r - V * (1.0 - r)) / 2.0;
    return EqGuard2({b0, b1, b2, -c * (1.0 + r), r});
}

namespace
{
// The all-pass pole radius of a band bw octaves wide, geometric about f.
struct Band
{
    double r;
    double c;
};

Band EqBandPoles(double fs, double f, double bw)
{
    const double w = 2.0 * kEqPi * EqClampFreq(fs, f) / fs;
    // Edges at w R and w / R, bw octaves apart; e.g. bw = 2 and f = fs / 8 give edges pi / 8 and
    // pi / 2, t ≈ 0.668 and r ≈ 0.199.
    const double R = std::pow(2.0, bw / 2.0);
    double upper = 0.0;
    double lower = 0.0;
    // At w = 0 both edges stay 0, so r = 1 and c = 1, which both callers refuse.
    if (w > 0.0)
    {
        // The upper edge stops at Nyquist.
        const double m = R < kEqPi / w ? R : kEqPi / w;
        upper = w * m;
        lower = w / m;
    }
    const double t = std::tan((upper - lower) / 2.0);
    return {EqSafeDiv(1.0 - t, 1.0 + t), std::cos(w)};
}
} // namespace

Eq2Coeff EqMapNotch(double fs, double f, double bw, double out)
{
    constexpr double kMinBw = 0.00083333335;
    // A bandwidth of 0 would give r = 1, poles on the unit circle; NaN fails the test as well and
    // is raised.
    if (!(bw >= kMinBw))
        bw = kMinBw;
    const Band b = EqBandPoles(fs, f, bw);
    if (!(b.c < 1.0) || b.r <= -1.0)
        return gEq2BypassCoeff;
    // This is out (1 + A) / 2: zeros on the unit circle at f, and a gain of out at DC and Nyquist.
    const double k = out * (1.0 + b.r) / 2.0;
    return EqGuard2({k, -out * b.c * (1.0 + b.r), k, -b.c * (1.0 + b.r), b.r});
}

Eq2Coeff EqMapBandPass(double fs, double f, double bw, double out)
{
    const Band b = EqBandPoles(fs, f, bw);
    if (!(b.c < 1.0) || b.r <= -1.0)
        return gEq2BypassCoeff;
    // This is out (A - 1) / 2: -out at f where A = -1, and 0 at DC and Nyquist where A = 1.
    const double k = out * (b.r - 1.0) / 2.0;
    return EqGuard2({k, 0.0, -k, -b.c * (1.0 + b.r), b.r});
}

Eq2Coeff Eq2MapParam(int type, const Eq2Param& p)
{
    // q serves as a bandwidth for the parametric, notch and band-pass types, as Q for the analog
    // and resonant shelves, and not at all for the rest.
    const double fs = p.sampleRate;
    switch (type)
    {
        case kEq2LowPass2P1Z:
            return EqMap2P1ZLowPass(fs, p.freq, p.outGain);
        case kEq2LowPass2P2Z:
            return EqMap2P2ZLowPass(fs, p.freq, p.outGain);
        case kEq2HighPass2P2Z:
            return EqMap2P2ZHighPass(fs, p.freq, p.outGain);
        case kEq2Parametric:
            return EqMapParametric(fs, p.freq, p.q, p.gainDb, p.outGain);
        case kEq2Notch:
            return EqMapNotch(fs, p.freq, p.q, p.outGain);
        case kEq2BandPass:
            return EqMapBandPass(fs, p.freq, p.q, p.outGain);
        case kEq2LowShelf:
            return EqMapLowShelf2(fs, p.freq, p.gainDb, p.outGain);
        case kEq2HighShelf:
            return EqMapHighShelf2(fs, p.freq, p.gainDb, p.outGain);
        case kEq2LowShelfAnalog:
            return EqMapLowShelf2Analog(fs, p.freq, p.gainDb, p.q, p.outGain);
        case kEq2HighShelfAnalog:
            return EqMapHighShelf2Analog(fs, p.freq, p.gainDb, p.q, p.outGain);
        case kEq2LowShelfRes:
            return EqMapLowShelf2Res(fs, p.freq, p.gainDb, p.q, p.outGain);
        case kEq2HighShelfRes:
            return EqMapHighShelf2Res(fs, p.freq, p.gainDb, p.q, p.outGain);
        default:
            return gEq2BypassCoeff;
    }
}
