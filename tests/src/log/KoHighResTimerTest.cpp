/*
 * Tests the high-resolution clock helpers and TimerStats. Ticks convert to seconds at a fixed time
 * base, and TimerStats measures from its last Start to each End. It reports any measurement above
 * a threshold to an overrun handler and logs its summary in milliseconds. The plain-function
 * wrappers are checked on a heap record and on null.
 */
#include "log/KoHighResTimer.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(KoHighResTimer, TicksConvertToFractionalSeconds)
{
    // With 1e9 ticks per second, 1500000 ticks is 0.0015 s and negative tick counts give negative
    // seconds.
    EXPECT_EQ(KoHighResGetTimeBase(), 1000000000u);
    struct Case
    {
        int64_t ticks;
        double seconds;
    };
    const Case cases[] = {{0, 0.0}, {1500000, 0.0015}, {2500000000, 2.5}, {-500000000, -0.5}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(KoHighResTimeToSec(c.ticks), c.seconds) << c.ticks;
}

TEST(KoHighResTimer, ClockRunsAtItsTimeBase)
{
    const uint64_t t0 = KoHighResGetTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t t1 = KoHighResGetTime();
    const double seconds = KoHighResTimeToSec(static_cast<int64_t>(t1 - t0));
    // A 20 ms sleep gives at least 0.02 s; the 10 s bound catches only a wrongly scaled clock.
    EXPECT_GE(seconds, 0.02);
    EXPECT_LT(seconds, 10.0);
}

namespace
{
struct CountOverruns : TimerOverrunHandler
{
    int calls = 0;
    double lastSeconds = 0;
    void OnTimerOverrun(double seconds) override
    {
        ++calls;
        lastSeconds = seconds;
    }
};
} // namespace

TEST(TimerStats, MeasuresFromTheLastStart)
{
    TimerStats t;
    // An End with no Start records nothing.
    t.End();
    EXPECT_EQ(t.GetCount(), 0);

    t.Start();
    t.End();
    const double first = t.sum;
    // The second End measures from the same start, so its time is at least the first's.
    t.End(); // again from the same start, so no shorter than the first
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_GE(first, 0.0);
    EXPECT_GE(t.sum - first, first);
    EXPECT_LT(t.GetMax(), 10.0);
}

TEST(TimerStats, OverrunHandlerSeesOnlyMeasurementsAboveItsThreshold)
{
    struct Case
    {
        double threshold;
        int calls;
    };
    // A negative threshold makes every measurement an overrun; an hour makes none.
    for (const Case c : {Case{-1.0, 1}, Case{3600.0, 0}})
    {
        CountOverruns handler;
        TimerStats t;
        t.SetOverrunHandler(&handler, c.threshold);
        t.Start();
        t.End();
        EXPECT_EQ(handler.calls, c.calls) << c.threshold;
        if (c.calls > 0)
        {
            EXPECT_EQ(handler.lastSeconds, t.GetMax());
        }
    }
}

TEST(TimerStats, PlainFunctionsWorkOnTheHeapRecordAndIgnoreNull)
{
    TimerStats* t = TimerStatsNew();
    ASSERT_NE(t, nullptr);
    // A new record starts with zero start ticks.
    EXPECT_EQ(t->startTicks, 0u);
    TimerStatsStart(t);
    TimerStatsEnd(t);
    EXPECT_EQ(t->GetCount(), 1);
    TimerStatsDelete(t);

    // Each plain function accepts null without effect.
    TimerStatsStart(nullptr);
    TimerStatsEnd(nullptr);
    TimerStatsLogStats(nullptr, "none");
    TimerStatsDelete(nullptr);
}

TEST(TimerStats, LogsMillisecondsAtLevelFiveOnly)
{
    LogCapture capture(0x04);
    TimerStats t;
    // Update takes seconds and LogStats prints milliseconds, so 0.001 and 0.003 give min 1, max 3,
    // avg 2. A null label leaves two spaces where the label would go.
    t.Update(0.001);
    t.Update(0.003);
    gKoLogLevel = 4;
    t.LogStats("block");
    EXPECT_TRUE(capture.lines.empty());
    gKoLogLevel = 5;
    t.LogStats("block");
    t.LogStats(nullptr);
    ASSERT_EQ(capture.lines.size(), 2u);
    EXPECT_EQ(capture.lines[0], "KoHighResTimer block count 2 min 1 max 3 avg 2 ms");
    EXPECT_EQ(capture.lines[1], "KoHighResTimer  count 2 min 1 max 3 avg 2 ms");
}
