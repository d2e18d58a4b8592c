/*
 * Tests the coefficient ramps of a table-driven effect. Linear, exponential and integer
 * coefficients are registered with an InterpTabFx while an interpolation runs, and RampFx steps
 * them one sample at a time. Each test streams one sample and starts an 8-sample interpolation
 * before calling UpdateValue, because an update made outside a running interpolation is expected
 * to take effect at once.
 */
#include "fx/FxCoeff.h"
#include "fx/InterpTabFx.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Applies the ramps as a table-driven effect would: linear steps, then
// factors, then integer steps with their whole parts.
struct RampFx : InterpTabFx
{
    // A rate of 48 kHz with one input and one output; the three counts size the linear,
    // exponential and integer tables.
    RampFx(int nLin, int nExp, int nInt) : InterpTabFx(48000.0f, 1, 1, "ramp", nLin, nExp, nInt)
    {
        // Eight samples of interpolation put the halfway checks right after Run(4).
        SetInterpLen(8);
    }
    void ProcessInterp(float**, float**, unsigned long n) override
    {
        for (unsigned long s = 0; s < n; ++s)
        {
            int k = 0;
            // k carries on through the three loops, so the tables read as one array: linear
            // entries first, then exponential, then integer.
            for (; k < numLin; ++k)
                *coeffPtrs[k] += coeffSteps[k];
            // Exponential entries hold a factor per sample, not an increment: going from 1 to 16
            // over 8 samples multiplies by 16^(1/8) ≈ 1.41 each sample, which gives 4 after four
            // samples.
            for (; k < numLin + numExp; ++k)
                *coeffPtrs[k] *= coeffSteps[k];
            // Integer entries follow the exponential ones in coeffSteps, but their whole parts are
            // numbered from 0 in intPtrs, hence the separate i; the cast truncates toward zero.
            for (int i = 0; i < numInt; ++i, ++k)
            {
                *coeffPtrs[k] += coeffSteps[k];
                *intPtrs[i] = static_cast<int>(*coeffPtrs[k]);
            }
        }
    }
    void ProcessNoInterp(float**, float**, unsigned long) override {}

    // Null channel pointers are enough, since the ramp effect never touches audio.
    void Run(unsigned long n)
    {
        float* none[kFxMaxChans] = {};
        Process(none, none, n);
    }
    // Streaming, inside a running interpolation of 8 samples.
    void BeginInterp()
    {
        // One sample first so that the effect is streaming, because interpolation is only expected
        // while streaming.
        Run(1);
        StartInterp();
    }
};
} // namespace

TEST(FxCoeff, RampsReachTheirTargetsOverOneInterpolation)
{
    RampFx fx(2, 1, 1);
    FxLinCoeff lin;
    FxExpCoeff expo;
    FxIntCoeff steps;
    lin.SetAt(0.0f);
    expo.SetAt(1.0f);
    steps.SetAt(0.0f);
    fx.BeginInterp();
    lin.UpdateValue(1.0f, &fx);
    lin.UpdateValue(2.0f, &fx); // listed once, ramping to the latest target
    expo.UpdateValue(16.0f, &fx);
    steps.UpdateValue(4.0f, &fx);
    // There are two linear updates, but the linear table holds just the one coefficient.
    EXPECT_EQ(fx.linCoeffs.Count(), 1);

    // Halfway through, linear 0→2 is at 1, exponential 1→16 is at sqrt(16) = 4, and integer 0→4 is
    // at 2.
    fx.Run(4);
    EXPECT_NEAR(lin.current, 1.0f, 1e-5f);
    EXPECT_NEAR(expo.current, 4.0f, 1e-4f);
    EXPECT_EQ(steps.intValue, 2);
    fx.Run(4);
    EXPECT_EQ(lin.current, 2.0f) << "linear ramps land exactly";
    EXPECT_NEAR(expo.current, 16.0f, 1e-3f);
    EXPECT_EQ(steps.intValue, 4);
    // Every table is empty once the interpolation has run its length.
    EXPECT_EQ(fx.linCoeffs.Count() + fx.expCoeffs.Count() + fx.intCoeffs.Count(), 0);
}

TEST(FxCoeff, ChangesOutsideAnInterpolationTakeEffectAtOnce)
{
    RampFx fx(1, 1, 1);
    FxCoeff plain;
    FxIntCoeff steps;
    // No interpolation is running here, so both values land at once; -2.7 truncates toward zero to
    // -2.
    plain.UpdateValue(3.0f, &fx);
    steps.UpdateValue(-2.7f, &fx);
    EXPECT_EQ(plain.current, 3.0f);
    EXPECT_EQ(plain.target, 3.0f);
    EXPECT_EQ(steps.intValue, -2);
    EXPECT_EQ(fx.intCoeffs.Count(), 0);

    // Without an interpolation length there is nothing to ramp over either.
    RampFx noLen(1, 1, 1);
    noLen.SetInterpLen(0);
    noLen.Run(1);
    FxLinCoeff lin;
    lin.UpdateValue(5.0f, &noLen);
    EXPECT_EQ(lin.current, 5.0f);
}

TEST(FxCoeff, ExponentialRampsOnlyBetweenValuesOfOneSign)
{
    // Each case either starts or ends at zero or crosses a sign, so no factor can reach the
    // target; each is expected to jump at once and leave a finite step.
    const struct
    {
        float from;
        float to;
    } cases[] = {{0.0f, 2.0f}, {2.0f, 0.0f}, {2.0f, -2.0f}, {-1.0f, 3.0f}};
    for (const auto& c : cases)
    {
        RampFx fx(0, 1, 0);
        FxExpCoeff expo;
        expo.SetAt(c.from);
        fx.BeginInterp();
        expo.UpdateValue(c.to, &fx);
        EXPECT_EQ(expo.current, c.to) << c.from << " to " << c.to;
        EXPECT_EQ(fx.expCoeffs.Count(), 0);
        fx.Run(8);
        EXPECT_EQ(expo.current, c.to) << c.from << " to " << c.to;
        EXPECT_TRUE(std::isfinite(expo.step));
    }
}

TEST(FxCoeff, FullListSetsFurtherCoefficientsAtOnce)
{
    // The linear table has room for one entry, so the second coefficient cannot be listed and is
    // set at once.
    RampFx fx(1, 0, 0);
    FxLinCoeff first;
    FxLinCoeff second;
    fx.BeginInterp();
    first.UpdateValue(1.0f, &fx);
    second.UpdateValue(1.0f, &fx);
    EXPECT_EQ(fx.linCoeffs.Count(), 1);
    EXPECT_EQ(first.current, 0.0f);
    EXPECT_EQ(second.current, 1.0f);

    // A list with no room refuses every Add, and iterating it yields nullptr straight away.
    FxCoeffList none(0);
    EXPECT_FALSE(none.Add(&first));
    FxCoeffListIterator it;
    it.Init(&none);
    EXPECT_EQ(it.ForEach(), nullptr);
}
