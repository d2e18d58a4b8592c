/*
 * Exercises the first-order band through a fixture that sets a mono 44.1 kHz low shelf at once and
 * then gives changes a length of 32 samples. Run filters the buffer in place and returns Eq1Proc's
 * result, which is nonzero while a change is still running. The cases cover which requests
 * crossfade rather than sweep, a request during a started change, a reset in mid-change, and
 * bypass with interpolation.
 */
#include "eq/Eq1.h"
#include "EqTestCoeff.h"
#include "LogCapture.h"
#include "eq/EqDesign1.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr uint64_t kInterp = 32;

Eq1Param Params(float freq, float gainDb)
{
    // Field order is sample rate, frequency, gain in dB, output gain.
    return {44100.0f, freq, gainDb, 1.0f};
}

bool SameParams(const Eq1Param& a, const Eq1Param& b)
{
    return a.sampleRate == b.sampleRate && a.freq == b.freq && a.gainDb == b.gainDb &&
           a.outGain == b.outGain;
}

// A mono low shelf at 200 Hz, +3 dB, with changes of kInterp samples.
struct Eq1Band : testing::Test
{
    Eq1* eq = nullptr;
    const Eq1Param start = Params(200.0f, 3.0f);
    std::vector<float> buf = std::vector<float>(256, 0.25f);

    void SetUp() override
    {
        eq = Eq1New(kEq1LowShelf, 1);
        ASSERT_NE(eq, nullptr);
        // A last argument of 0 applies the parameters at once; 1 starts an interpolated change.
        Eq1SetParam(eq, &start, 0);
        Eq1SetInterp(eq, kInterp);
    }
    void TearDown() override { Eq1Delete(eq); }

    int Run(uint64_t n)
    {
        float* ch[1] = {buf.data()};
        return Eq1Proc(eq, ch, ch, n);
    }
};
} // namespace

TEST_F(Eq1Band, OnlyTheFrequencyDecidesBetweenSweepAndCrossfade)
{
    // 390 and 410 Hz straddle double the start of 200 Hz, and 99 Hz is just under half of it; a
    // gain jump from 3 to 40 dB alone still sweeps.
    const struct
    {
        Eq1Param to;
        bool xfade;
    } cases[] = {
        {Params(390.0f, 3.0f), false},
        {Params(410.0f, 3.0f), true},
        {Params(200.0f, 40.0f), false},
        {Params(99.0f, -20.0f), true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Eq1NeedsXFade(&start, &c.to), c.xfade) << c.to.freq;
        Eq1SetParam(eq, &c.to, 1);
        EXPECT_EQ((eq->flags & kEqXfadeRunning) != 0, c.xfade) << c.to.freq;
        // A change of exactly kInterp samples ends within one Run of that length.
        EXPECT_EQ(Run(kInterp), 0);
        EXPECT_TRUE(EqSameCoeff(eq->cur, Eq1MapParam(kEq1LowShelf, c.to)));
        // Back to the start at once, so that each case changes from 200 Hz.
        Eq1SetParam(eq, &start, 0);
    }
}

TEST_F(Eq1Band, RequestDuringAStartedChangeReplacesItSilently)
{
    LogCapture log;
    gKoLogLevel = 5;
    const Eq1Param a = Params(250.0f, 4.0f);
    const Eq1Param b = Params(300.0f, 6.0f);
    Eq1SetParam(eq, &a, 1);
    EXPECT_EQ(Run(10), 1);
    Eq1SetParam(eq, &b, 1);
    // The replacing request restarts the full 32-sample countdown, not the 22 samples that were
    // left.
    EXPECT_EQ(eq->interpRemaining, kInterp);
    EXPECT_TRUE(SameParams(Eq1GetNextParam(eq), b));
    // Nothing is logged, even at level 5.
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(Run(kInterp), 0);
    EXPECT_TRUE(EqSameCoeff(eq->cur, Eq1MapParam(kEq1LowShelf, b)));
}

TEST_F(Eq1Band, ResetFinishesARunningChangeFirst)
{
    // A reset in the middle of a change leaves the band on exactly what it
    // reports, for a sweep and for a crossfade alike, with silent state.
    const Eq1Param sweepTo = Params(300.0f, 6.0f);
    const Eq1Param fadeTo = Params(2000.0f, -6.0f);
    for (const Eq1Param& to : {sweepTo, fadeTo})
    {
        Eq1SetParamType(eq, &to, kEq1HighShelf, 1);
        ASSERT_EQ(Run(10), 1);
        Eq1Reset(eq);
        EXPECT_EQ(eq->interpRemaining, 0u);
        EXPECT_TRUE(EqSameCoeff(eq->cur, Eq1MapParam(kEq1HighShelf, to))) << to.freq;
        EXPECT_TRUE(SameParams(eq->curParams, to));
        EXPECT_TRUE(SameParams(Eq1GetNextParam(eq), to));
        EXPECT_EQ(Eq1GetNextType(eq), kEq1HighShelf);
        EXPECT_EQ(eq->state[0], 0.0);
        EXPECT_EQ(eq->xfadeState[0], 0.0);
        EXPECT_EQ(Run(10), 0);
        Eq1SetParamType(eq, &start, kEq1LowShelf, 0);
    }
}

TEST_F(Eq1Band, BypassWithInterpolationTakesEffectWhenTheCrossfadeEnds)
{
    Eq1SetBypass(eq, 1, 1);
    EXPECT_TRUE(eq->flags & kEqXfadeRunning);
    // 31 of the 32 samples leave the crossfade running and the band not yet reported bypassed; the
    // last sample ends it, flips the state and installs the bypass record.
    EXPECT_EQ(Run(kInterp - 1), 1);
    EXPECT_EQ(Eq1IsBypassed(eq), 0);
    EXPECT_EQ(Run(1), 0);
    EXPECT_EQ(Eq1IsBypassed(eq), 1);
    EXPECT_TRUE(EqSameCoeff(eq->cur, gEq1BypassCoeff));
    // Turning bypass off without interpolation restores the shelf's design at once.
    Eq1SetBypass(eq, 0, 0);
    EXPECT_EQ(Eq1IsBypassed(eq), 0);
    EXPECT_TRUE(EqSameCoeff(eq->cur, Eq1MapParam(kEq1LowShelf, start)));
}
