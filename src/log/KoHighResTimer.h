#pragma once

#include "log/MathStats.h"

#include <cstdint>

// A monotonic tick counter for timing blocks on the render thread. It reads
// the system's monotonic clock; a tick is one nanosecond.

// The current tick count.
uint64_t KoHighResGetTime();
// Ticks per second.
uint64_t KoHighResGetTimeBase();
// A tick count in seconds.
double KoHighResTimeToSec(int64_t ticks);

// Told about a measurement that took longer than its threshold.
class TimerOverrunHandler
{
public:
    virtual ~TimerOverrunHandler() = default;
    virtual void OnTimerOverrun(double seconds) = 0;
};

// A stopwatch whose measurements, in seconds, feed its own statistics.
class TimerStats : public MathStats
{
public:
    TimerStats() = default;

    void Start();
    // Records the time since Start(); nothing when never started. The start
    // is kept, so a second End() measures again from it.
    void End();
    // handler null for none; it is called for measurements above the threshold.
    void SetOverrunHandler(TimerOverrunHandler* handler, double thresholdSeconds);
    // At level 5: count, and minimum, maximum and average in milliseconds.
    void LogStats(const char* name) const;

    uint64_t startTicks = 0;
    double overrunThreshold = 0.0;
    TimerOverrunHandler* overrunHandler = nullptr;
};

// The same over a record on the library's heap; the functions ignore null.
TimerStats* TimerStatsNew();
void TimerStatsDelete(TimerStats* t);
void TimerStatsStart(TimerStats* t);
void TimerStatsEnd(TimerStats* t);
void TimerStatsLogStats(TimerStats* t, const char* name);
