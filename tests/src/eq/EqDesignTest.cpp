/*
 * Checks the coefficient designs on their own, apart from any band. It tests each design's
 * magnitude at DC, at its corner and at Nyquist, and the exact records for flat and degenerate
 * inputs. It checks that the MapParam functions dispatch each type index to the matching design,
 * and the Q-to-corner table behind the analog-style shelves. Over a sweep that includes invalid
 * inputs, every design must be either stable or the bypass record. Magnitudes come from
 * EqResponseDb, and As2 widens first-order records so that the same checks serve both orders.
 */
#include "EqTestCoeff.h"
#include "dsp/TableXY.h"
#include "eq/EqDesign1.h"
#include "eq/EqDesign2.h"
#include "eq/EqShelf2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace
{
constexpr double kFs = 48000.0;
constexpr double kF = 1000.0;
// 20 log10(0.5) = -6.0206 dB, which ExpectDb adds to every expected level.
constexpr double kOut = 0.5; // every design applies it; -6.02 dB
const double kOutDb = 20.0 * std::log10(kOut);
// ExpectDb compares against it by equality, so it must never be a real expected level.
constexpr double kNone = -1000.0; // "no output at all": anything below -120 dB

// One design with its expected levels; the DC and Nyquist tolerances are fixed in the loop below,
// and only the corner's varies by case.
struct Intent
{
    const char* name;
    Eq2Coeff k;
    double dcDb, cornerDb, nyqDb; // relative to the output gain
    double cornerTol;
};

// Widens a first-order record to second order with b2 and a2 zero, so that the response and
// stability checks take one type; the fields run b0, b1, b2, a1, a2.
Eq2Coeff As2(const Eq1Coeff& k)
{
    return {k.b0, k.b1, 0.0, k.a1, 0.0};
}

// For example, the +6 dB low shelf must read 6 - 6.02 = -0.02 dB at DC.
void ExpectDb(double got, double want, double tol, const char* name, const char* where)
{
    if (want == kNone)
        EXPECT_LT(got, -120.0) << name << " at " << where;
    else
        EXPECT_NEAR(got, want + kOutDb, tol) << name << " at " << where;
}
} // namespace

TEST(EqDesign, EachDesignMeetsItsIntentAtDcCornerAndNyquist)
{
    // Shelves reach half their dB gain at the corner, so +6 gives 3 and -9 gives -4.5; the
    // analog-style corners of 4.6 and -8.7 get a 0.5 dB tolerance.
    const Intent cases[] = {
        // First order: the one-pole low-pass is -3 dB at f by construction.
        {"1P low-pass", As2(EqMap1PLowPass(kFs, kF, kOut)), 0, -3.0103, -23.7, 0.001},
        {"1P1Z low-pass", As2(EqMap1P1ZLowPass(kFs, kF, kOut)), 0, -3.0, kNone, 0.05},
        {"1P1Z high-pass", As2(EqMap1P1ZHighPass(kFs, kF, kOut)), kNone, -3.0, 0, 0.05},
        {"low shelf +6", As2(EqMapLowShelf(kFs, kF, 6, kOut)), 6, 3, 0, 0.01},
        {"low shelf -6", As2(EqMapLowShelf(kFs, kF, -6, kOut)), -6, -3, 0, 0.01},
        {"high shelf +6", As2(EqMapHighShelf(kFs, kF, 6, kOut)), 0, 3, 6, 0.01},
        {"high shelf -9", As2(EqMapHighShelf(kFs, kF, -9, kOut)), 0, -4.5, -9, 0.01},
        // Second order.
        {"2P1Z low-pass", EqMap2P1ZLowPass(kFs, kF, kOut), 0, -3.0, kNone, 0.05},
        {"2P2Z low-pass", EqMap2P2ZLowPass(kFs, kF, kOut), 0, -3.0, kNone, 0.05},
        {"2P2Z high-pass", EqMap2P2ZHighPass(kFs, kF, kOut), kNone, -3.0, 0, 0.05},
        {"parametric +6", EqMapParametric(kFs, kF, 1, 6, kOut), 0, 6, 0, 1e-9},
        {"parametric -15", EqMapParametric(kFs, kF, 2, -15, kOut), 0, -15, 0, 1e-9},
        {"parametric 0", EqMapParametric(kFs, kF, 1, 0, kOut), 0, 0, 0, 1e-9},
        {"notch", EqMapNotch(kFs, kF, 1, kOut), 0, kNone, 0, 0},
        {"band-pass", EqMapBandPass(kFs, kF, 1, kOut), kNone, 0, kNone, 1e-9},
        {"low shelf2 +6", EqMapLowShelf2(kFs, kF, 6, kOut), 6, 3, 0, 0.01},
        {"high shelf2 -6", EqMapHighShelf2(kFs, kF, -6, kOut), 0, -3, -6, 0.01},
        {"res low shelf +6", EqMapLowShelf2Res(kFs, kF, 6, 2, kOut), 6, 3, 0, 0.01},
        {"res high shelf +12", EqMapHighShelf2Res(kFs, kF, 12, 1.2, kOut), 0, 6, 12, 0.01},
        // The analog-style corner moves with Q and gain: only its ends are fixed.
        {"vintage low shelf +6", EqMapLowShelf2Analog(kFs, kF, 6, 1, kOut), 6, 4.6, 0, 0.5},
        {"vintage high shelf -12", EqMapHighShelf2Analog(kFs, kF, -12, 1.4142135, kOut), 0, -8.7,
         -12, 0.5},
    };
    for (const Intent& c : cases)
    {
        // DC is held to 1e-6 dB, and Nyquist to 0.1 dB.
        ExpectDb(EqResponseDb(c.k, kFs, 0.0), c.dcDb, 1e-6, c.name, "DC");
        ExpectDb(EqResponseDb(c.k, kFs, kF), c.cornerDb, c.cornerTol, c.name, "f");
        ExpectDb(EqResponseDb(c.k, kFs, kFs / 2.0), c.nyqDb, 0.1, c.name, "Nyquist");
    }
}

TEST(EqDesign, FlatCasesAreExactRecords)
{
    // No gain means no filter at all, just the output gain.
    const Eq1Coeff ls = EqMapLowShelf(kFs, kF, 0.0, kOut);
    // Exact equality, so even a rounding residue in b1 or a1 fails.
    EXPECT_EQ(ls.b0, kOut);
    EXPECT_EQ(ls.b1, 0.0);
    EXPECT_EQ(ls.a1, 0.0);
    // The parametric at 0 dB is the all-pass mixed with itself: b0 = out, b2 = out r.
    const Eq2Coeff p = EqMapParametric(kFs, kF, 1.0, 0.0, kOut);
    EXPECT_DOUBLE_EQ(p.b0, kOut);
    EXPECT_DOUBLE_EQ(p.b2, kOut * p.a2);
    // Passes at their open end, and unknown types, which drop the output gain.
    const Eq2Coeff open[] = {EqMap2P2ZLowPass(kFs, kFs / 2, kOut), EqMap2P2ZHighPass(kFs, 0, kOut)};
    for (const Eq2Coeff& k : open)
    {
        EXPECT_EQ(k.b0, kOut);
        EXPECT_EQ(k.b1 + k.b2 + k.a1 + k.a2, 0.0);
    }
    const Eq2Param p2 = {48000, 1000, 1, 6, kOut};
    // -1 and 12 lie just outside the twelve second-order types 0 to 11; type 5 lies just outside
    // the five first-order types 0 to 4.
    const Eq2Coeff unknown[] = {Eq2MapParam(-1, p2), Eq2MapParam(12, p2)};
    for (const Eq2Coeff& k : unknown)
        EXPECT_TRUE(EqSameCoeff(k, gEq2BypassCoeff));
    const Eq1Param p1 = {48000, 1000, 6, kOut};
    const Eq1Coeff k1 = Eq1MapParam(5, p1);
    EXPECT_TRUE(EqSameCoeff(k1, gEq1BypassCoeff));
}

TEST(EqDesign, MapParamRunsTheDesignOfEachType)
{
    const Eq2Param p = {44100, 2500, 1.2f, -4.5f, 0.8f};
    // The array order is the type numbering: 0 is the 2P1Z low-pass and 11 the EqMapHighShelf2Res
    // design.
    const Eq2Coeff byType[] = {
        EqMap2P1ZLowPass(p.sampleRate, p.freq, p.outGain),
        EqMap2P2ZLowPass(p.sampleRate, p.freq, p.outGain),
        EqMap2P2ZHighPass(p.sampleRate, p.freq, p.outGain),
        EqMapParametric(p.sampleRate, p.freq, p.q, p.gainDb, p.outGain),
        EqMapNotch(p.sampleRate, p.freq, p.q, p.outGain),
        EqMapBandPass(p.sampleRate, p.freq, p.q, p.outGain),
        EqMapLowShelf2(p.sampleRate, p.freq, p.gainDb, p.outGain),
        EqMapHighShelf2(p.sampleRate, p.freq, p.gainDb, p.outGain),
        EqMapLowShelf2Analog(p.sampleRate, p.freq, p.gainDb, p.q, p.outGain),
        EqMapHighShelf2Analog(p.sampleRate, p.freq, p.gainDb, p.q, p.outGain),
        EqMapLowShelf2Res(p.sampleRate, p.freq, p.gainDb, p.q, p.outGain),
        EqMapHighShelf2Res(p.sampleRate, p.freq, p.gainDb, p.q, p.outGain),
    };
    for (int t = 0; t < 12; ++t)
    {
        const Eq2Coeff k = Eq2MapParam(t, p);
        EXPECT_TRUE(EqSameCoeff(k, byType[t])) << "type " << t;
    }
    const Eq1Param p1 = {44100, 2500, -4.5f, 0.8f};
    // First-order numbering: 0 is the low shelf, 1 the high shelf, 2 the 1P low-pass, and 3 and 4
    // the 1P1Z low-pass and high-pass.
    const Eq1Coeff byType1[] = {
        EqMapLowShelf(p1.sampleRate, p1.freq, p1.gainDb, p1.outGain),
        EqMapHighShelf(p1.sampleRate, p1.freq, p1.gainDb, p1.outGain),
        EqMap1PLowPass(p1.sampleRate, p1.freq, p1.outGain),
        EqMap1P1ZLowPass(p1.sampleRate, p1.freq, p1.outGain),
        EqMap1P1ZHighPass(p1.sampleRate, p1.freq, p1.outGain),
    };
    for (int t = 0; t < 5; ++t)
    {
        const Eq1Coeff k = Eq1MapParam(t, p1);
        EXPECT_TRUE(EqSameCoeff(k, byType1[t])) << "type " << t;
    }
}

TEST(EqDesign, AnalogShelfQMovesTheCornerByTheTable)
{
    // A higher Q moves a high shelf's corner up towards f and a low shelf's
    // down towards it: the half-gain point follows the table's factor.
    EXPECT_FLOAT_EQ(TableCXYEval(&gQ2FMapTab, 0.70710677f), 0.53f);
    EXPECT_FLOAT_EQ(TableCXYEval(&gQ2FMapTab, 1.1f), 0.70f);
    EXPECT_FLOAT_EQ(TableCXYEval(&gQ2FMapTab, 2.0f), 0.80f);
    // At 0 dB the Q bends nothing: the shelf is flat at the output gain.
    const Eq2Coeff flat = EqMapLowShelf2Analog(kFs, kF, 0.0, 1.2, kOut);
    for (double f : {10.0, 1000.0, 20000.0})
        EXPECT_NEAR(EqResponseDb(flat, kFs, f), kOutDb, 1e-9);
    // Q outside its range is clamped, not extrapolated.
    const Eq2Coeff lo = EqMapHighShelf2Analog(kFs, kF, 6, 0.1, kOut);
    const Eq2Coeff atLo = EqMapHighShelf2Analog(kFs, kF, 6, 0.70710677, kOut);
    EXPECT_TRUE(EqSameCoeff(lo, atLo));
}

namespace
{
// Finite coefficients and every pole strictly inside the unit circle, or
// exactly the bypass record.
::testing::AssertionResult StableOrBypass(const Eq2Coeff& k)
{
    // The bypass record is accepted before any pole test.
    if (EqSameCoeff(k, gEq2BypassCoeff))
        return ::testing::AssertionSuccess();
    for (double v : {k.b0, k.b1, k.b2, k.a1, k.a2})
        if (!std::isfinite(v))
            return ::testing::AssertionFailure() << "coefficient " << v;
    // Poles: roots of z^2 + a1 z + a2, in long double, as extreme designs put
    // a pole within a few double steps of the unit circle.
    using LD = long double;
    const LD a1 = k.a1;
    const LD a2 = k.a2;
    // The quadratic formula with a complex root also yields complex-conjugate pole pairs; for a1 =
    // -1 and a2 = 0.5, d = sqrt(-1) = i and both poles are (1 ± i)/2, with magnitude 0.707.
    const std::complex<LD> d = std::sqrt(std::complex<LD>(a1 * a1 - 4.0L * a2));
    const LD r1 = std::abs((-a1 + d) / 2.0L);
    const LD r2 = std::abs((-a1 - d) / 2.0L);
    // Strictly inside: a pole on the circle, with magnitude exactly 1, fails.
    if (r1 < 1.0L && r2 < 1.0L)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "poles " << r1 << " " << r2 << " (a1 " << k.a1 << ", a2 " << k.a2 << ")";
}
} // namespace

TEST(EqDesign, EveryDesignIsStableOrBypassOverASweep)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The grid mixes audio settings with invalid ones: a rate of 0; negative, zero, above-Nyquist
    // and NaN frequencies; negative, zero and NaN Q; and gains out to ±200 dB.
    const double rates[] = {48000.0, 44100.0, 0.0};
    const double freqs[] = {-50.0,   0.0,     1e-6,    0.01,    20.0,    1000.0, 15000.0,
                            21000.0, 23999.0, 24000.0, 22050.0, 30000.0, 1e9,    nan};
    const double qs[] = {-1.0, 0.0, 0.001, 0.1, 0.70710677, 1.0, 1.4142135, 3.0, 10.0, 40.0, nan};
    const double gains[] = {-200.0, -48.0, -12.5, -6.0, 0.0, 0.5, 6.0, 24.0, 48.0, 200.0, nan};
    int checked = 0;
    for (double fs : rates)
        for (double f : freqs)
            for (double q : qs)
                for (double g : gains)
                {
                    // Values are narrowed to float as the parameter records take them, so 1e9 and
                    // NaN reach the designs as floats.
                    const Eq2Param p2 = {static_cast<float>(fs), static_cast<float>(f),
                                         static_cast<float>(q), static_cast<float>(g), 1.0f};
                    for (int t = 0; t < 12; ++t)
                        EXPECT_TRUE(StableOrBypass(Eq2MapParam(t, p2)))
                            << "type " << t << " fs " << fs << " f " << f << " q " << q << " g "
                            << g;
                    // The first-order band takes the same rate, frequency and gain, but no Q.
                    const Eq1Param p1 = {p2.sampleRate, p2.freq, p2.gainDb, 1.0f};
                    for (int t = 0; t < 5; ++t)
                        EXPECT_TRUE(StableOrBypass(As2(Eq1MapParam(t, p1))))
                            << "eq1 type " << t << " fs " << fs << " f " << f << " g " << g;
                    ++checked;
                }
    // 3 rates × 14 frequencies × 11 Qs × 11 gains give 5082 combinations; the bound only guards
    // against the loops running empty.
    EXPECT_GT(checked, 1000);
}

TEST(EqDesign, FreqToGainIsTheMinusThreeDbPole)
{
    for (double f : {20.0, 1000.0, 10000.0})
    {
        // A one-pole low-pass with pole p, b0 = 1 - p and a1 = -p has unity gain at DC; FreqToGain
        // must place p so that f is its -3.01 dB point.
        const double p = FreqToGain(kFs, f);
        EXPECT_NEAR(EqResponseDb(Eq1Coeff{1.0 - p, 0.0, -p}, kFs, f), -3.0103, 0.001) << f;
    }
    // At 0 Hz the pole is exactly 1.
    EXPECT_EQ(FreqToGain(kFs, 0.0), 1.0);
}

TEST(EqDesign, AudioBandDesignsAreNeverRefused)
{
    // The stability guard must leave every sensible setting alone; an output
    // gain of 0.9 keeps flat designs apart from the bypass record.
    for (double fs : {44100.0, 48000.0, 96000.0, 192000.0})
        for (double f : {10.0, 40.0, 1000.0, 8000.0, 0.45 * fs})
            for (double q : {0.1, 0.70710677, 1.0, 4.0, 10.0})
                for (double g : {-24.0, -6.0, 0.5, 6.0, 24.0})
                {
                    // Frequencies reach 0.45 of each rate, below Nyquist, and the gains skip 0 dB.
                    const Eq2Param p2 = {static_cast<float>(fs), static_cast<float>(f),
                                         static_cast<float>(q), static_cast<float>(g), 0.9f};
                    for (int t = 0; t < 12; ++t)
                        EXPECT_FALSE(EqSameCoeff(Eq2MapParam(t, p2), gEq2BypassCoeff))
                            << "type " << t << " fs " << fs << " f " << f << " q " << q << " g "
                            << g;
                    const Eq1Param p1 = {p2.sampleRate, p2.freq, p2.gainDb, 0.9f};
                    for (int t = 0; t < 5; ++t)
                        EXPECT_FALSE(EqSameCoeff(Eq1MapParam(t, p1), gEq1BypassCoeff))
                            << "eq1 type " << t << " fs " << fs << " f " << f << " g " << g;
                }
}
