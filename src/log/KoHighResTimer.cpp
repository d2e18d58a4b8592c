#include "log/KoHighResTimer.h"

#include "log/KoLog.h"
#include "util/LibAlloc.h"

#include <ctime>
#include <new>

namespace
{
// The fraction that turns ticks into nanoseconds. The monotonic clock counts
// nanoseconds already; the fraction stays so that the time base is computed
// the same way whatever the clock.
constexpr uint64_t kTickNumer = 1;
constexpr uint64_t kTickDenom = 1;
} // namespace

uint64_t KoHighResGetTime()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t KoHighResGetTimeBase()
{
    return kTickDenom * 1000000000u / kTickNumer;
}

double KoHighResTimeToSec(int64_t ticks)
{
    // In double: an integer quotient would round every block time to whole seconds.
    return static_cast<double>(ticks) / static_cast<double>(KoHighResGetTimeBase());
}

void TimerStats::Start()
{
    startTicks = KoHighResGetTime();
}

void TimerStats::End()
{
    if (startTicks == 0)
        return;
    const double seconds = static_cast<double>(KoHighResGetTime() - startTicks) /
                           static_cast<double>(KoHighResGetTimeBase());
    Update(seconds);
    if (overrunHandler != nullptr && seconds > overrunThreshold)
        overrunHandler->OnTimerOverrun(seconds);
}

void TimerStats::SetOverrunHandler(TimerOverrunHandler* handler, double thresholdSeconds)
{
    overrunHandler = handler;
    overrunThreshold = thresholdSeconds;
}

void TimerStats::LogStats(const char* name) const
{
    if (gKoLogLevel >= 5)
        KoLog5("KoHighResTimer", "%s count %lld min %g max %g avg %g ms", name ? name : "",
               static_cast<long long>(GetCount()), GetMin() * 1000.0, GetMax() * 1000.0,
               GetAvg() * 1000.0);
}

TimerStats* TimerStatsNew()
{
    void* mem = LibAlloc(sizeof(TimerStats));
    return mem != nullptr ? new (mem) TimerStats() : nullptr;
}

void TimerStatsDelete(TimerStats* t)
{
    if (t == nullptr)
        return;
    t->~TimerStats();
    LibFree(t);
}

void TimerStatsStart(TimerStats* t)
{
    if (t != nullptr)
        t->Start();
}

void TimerStatsEnd(TimerStats* t)
{
    if (t != nullptr)
        t->End();
}

void TimerStatsLogStats(TimerStats* t, const char* name)
{
    if (t != nullptr)
        t->LogStats(name);
}
