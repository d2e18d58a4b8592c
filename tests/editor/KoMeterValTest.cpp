/*
 * Tests the meter value holders against a clock the fixture swaps in: KoMeterClockSet installs
 * TestClock, which returns gNow, and At moves it, so hold, expiry and fall times are exact. One
 * test checks the real clock against CLOCK_MONOTONIC; the others cover expiry of held readings,
 * peak hold and fall, and readings that are NaN or infinite.
 */
#include "KoMeterVal.h"
#include "KoMeterClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace
{
double gNow = 0.0;
double TestClock()
{
    return gNow;
}

// The holders read the clock the test sets; seconds from 0.
class MeterClockTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 0.0;
        // The previous clock is kept and put back in TearDown, so later tests and other suites
        // read the real one.
        previous = KoMeterClockSet(TestClock);
    }
    void TearDown() override { KoMeterClockSet(previous); }
    static void At(double seconds) { gNow = seconds; }

    KoMeterClockFn previous = nullptr;
};

using ValidMeterVal = MeterClockTest;
using PeakIndMeterVal = MeterClockTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
} // namespace

TEST(MeterClock, RunsOnTheMonotonicClock)
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const double mono = static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
    const double now = KoMeterClockNow();
    // The meter clock is read after the monotonic one, so it can only be equal or later.
    EXPECT_GE(now, mono);
    EXPECT_LT(now - mono, 1.0);
}

TEST_F(ValidMeterVal, AReadingExpiresAfterItsHoldTime)
{
    KoValidMeterVal h(-96.0f, 200);
    h.SetVal(-20.0f, true);
    EXPECT_TRUE(h.changed);
    h.changed = false;

    At(0.1);
    h.SetVal(-50.0f, false); // no reading: the old one stays
    EXPECT_FLOAT_EQ(h.GetVal(), -20.0f);
    At(0.2);
    EXPECT_FLOAT_EQ(h.GetVal(), -20.0f);
    EXPECT_FALSE(h.changed);

    // The 200 hold runs out between 0.2 s and 0.25 s: the held reading gives way to the reset
    // value -96, and setTime goes back to 0.
    At(0.25);
    EXPECT_FLOAT_EQ(h.GetVal(), -96.0f);
    EXPECT_TRUE(h.changed);
    EXPECT_FALSE(h.valid);
    EXPECT_EQ(h.setTime, 0.0);
}

TEST_F(ValidMeterVal, ANewReadingRestartsTheLifetimeAndAnEqualOneLeavesChangedClear)
{
    KoValidMeterVal h(0.0f, 200, true);
    h.SetVal(-6.0f, true);
    h.changed = false;
    At(0.15);
    h.SetVal(-6.0f, true);
    EXPECT_FALSE(h.changed);
    At(0.3);
    EXPECT_FLOAT_EQ(h.GetVal(), -6.0f);
    At(0.36);
    // The second reading at 0.15 s held until 0.35 s, so by 0.36 s the hold has run out and the
    // value is the reset 0.
    h.SetVal(0.0f, false); // an invalid write lets it expire too
    EXPECT_FLOAT_EQ(h.val, 0.0f);
    EXPECT_TRUE(h.changed);
}

TEST_F(ValidMeterVal, ReadingsThatAreNotNumbersCountAsNoReading)
{
    for (float bad : {kNaN, kInf, -kInf})
    {
        SCOPED_TRACE(bad);
        // Each pass makes a new holder, so the clock goes back to 0 with it.
        At(0.0);
        KoValidMeterVal h(-96.0f, 200);
        h.SetVal(-20.0f, true);
        h.changed = false;
        At(0.1);
        h.SetVal(bad, true);
        EXPECT_FLOAT_EQ(h.val, -20.0f);
        EXPECT_FALSE(h.changed);
        // They neither keep the old reading alive...
        At(0.25);
        h.SetVal(bad, true);
        EXPECT_FLOAT_EQ(h.val, -96.0f);
        // ...nor make a reset holder valid.
        EXPECT_FALSE(h.valid);
    }
}

TEST_F(PeakIndMeterVal, HoldsThenFallsAt24DbPerSecondAndResetsBelowTheFloor)
{
    KoPeakIndMeterVal h(-96.0f, 500, true, 24.0f);
    h.SetVal(-6.0f, true);
    EXPECT_EQ(h.state, KoPeakIndMeterVal::kHolding);
    EXPECT_TRUE(h.changed);

    At(0.5);
    EXPECT_FLOAT_EQ(h.GetVal(), -6.0f);
    EXPECT_EQ(h.state, KoPeakIndMeterVal::kHolding);
    At(0.501); // the fall starts when the outlived hold is seen
    EXPECT_FLOAT_EQ(h.GetVal(), -6.0f);
    EXPECT_EQ(h.state, KoPeakIndMeterVal::kFalling);
    h.changed = false;

    // 0.25 s into the fall at 24 dB/s: -6 - 6 = -12.
    At(0.751);
    EXPECT_NEAR(h.GetVal(), -12.0f, 1e-3);
    EXPECT_TRUE(h.changed);
    // From -6 to the floor -96 is 90 dB, which takes 90 / 24 = 3.75 s from the start of the fall.
    At(0.501 + 3.75); // at the floor, not yet below it
    EXPECT_NEAR(h.GetVal(), -96.0f, 1e-3);
    EXPECT_EQ(h.state, KoPeakIndMeterVal::kFalling);
    At(0.501 + 3.76);
    EXPECT_FLOAT_EQ(h.GetVal(), -96.0f);
    EXPECT_EQ(h.state, KoPeakIndMeterVal::kIdle);
    EXPECT_EQ(h.t0, 0.0);
}

TEST_F(PeakIndMeterVal, LowerReadingsDuringTheHoldAreIgnoredAndHigherOnesRestartIt)
{
    KoPeakIndMeterVal h(-96.0f, 500, true, 24.0f);
    h.SetVal(-6.0f, true);
    At(0.3);
    h.SetVal(-10.0f, true);
    EXPECT_FLOAT_EQ(h.val, -6.0f);
    At(0.4);
    h.SetVal(-3.0f, true);
    EXPECT_FLOAT_EQ(h.val, -3.0f);
    At(0.85); // 0.85 s after the first peak, 0.45 s into the new hold
    EXPECT_FLOAT_EQ(h.GetVal(), -3.0f);
    EXPECT_EQ(h.state, KoPeakIndMeterVal::kHolding);
}

TEST_F(PeakIndMeterVal, WithoutDecayItResetsWhenTheHoldEnds)
{
    KoPeakIndMeterVal h(-96.0f, 500, false, 24.0f);
    h.SetVal(-6.0f, true);
    // 0.6 s is past the 500 ms hold; without decay the value goes straight to the reset -96.
    At(0.6);
    EXPECT_FLOAT_EQ(h.GetVal(), -96.0f);
    EXPECT_EQ(h.state, KoPeakIndMeterVal::kIdle);
}

TEST_F(PeakIndMeterVal, AnInvertedHolderKeepsTheLowestReading)
{
    KoPeakIndMeterVal h(0.0f, 500, true, 24.0f, true);
    h.SetVal(-6.0f, true);
    h.SetVal(-3.0f, true);
    EXPECT_FLOAT_EQ(h.val, -6.0f);
}

TEST_F(PeakIndMeterVal, ReadingsThatAreNotNumbersAreNeverTaken)
{
    KoPeakIndMeterVal h(-96.0f, 500, true, 24.0f);
    h.SetVal(-6.0f, true);
    h.changed = false;
    for (float bad : {kNaN, kInf, -kInf})
        h.SetVal(bad, true);
    EXPECT_FLOAT_EQ(h.val, -6.0f);
    EXPECT_FALSE(h.changed);
    // An invalid write still advances the hold.
    At(0.6);
    h.SetVal(kNaN, true);
    EXPECT_EQ(h.state, KoPeakIndMeterVal::kFalling);
}

TEST_F(PeakIndMeterVal, AFallAtARateThatIsNotANumberResets)
{
    KoPeakIndMeterVal h(-96.0f, 500, true, kNaN);
    h.SetVal(-6.0f, true);
    // This read sees the hold over and starts the fall; the next, at a NaN rate, ends it in the
    // idle state with the reset value.
    At(0.6);
    h.GetVal();
    At(0.7);
    EXPECT_FLOAT_EQ(h.GetVal(), -96.0f);
    EXPECT_EQ(h.state, KoPeakIndMeterVal::kIdle);
}
