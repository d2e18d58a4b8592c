// What the container adds around every block on the render thread: the
// denormal guard, two clock reads and a statistics update; and the price of
// a level-5 log line built there.
#include "log/KO_denorm.h"
#include "log/KoHighResTimer.h"
#include "log/KoLog.h"

#include <benchmark/benchmark.h>

static void BM_BlockGuardAndTiming(benchmark::State& state)
{
    TimerStats stats;
    for (auto _ : state)
    {
        KoScopedNoDenorms guard;
        stats.Start();
        stats.End();
    }
    benchmark::DoNotOptimize(stats.GetAvg());
}
BENCHMARK(BM_BlockGuardAndTiming);

static int DiscardLine(void*, int, const char* line)
{
    benchmark::DoNotOptimize(line);
    return 0;
}

static void BM_LogLineWithTime(benchmark::State& state)
{
    gKoLogFn = DiscardLine;
    gKoLogFlags = 0x0E;
    for (auto _ : state)
        KoLog5("KofxC", "overrun detected: %d samps took %g ms, expected < %g ms", 512, 11.2,
               10.67);
    gKoLogFn = nullptr;
}
BENCHMARK(BM_LogLineWithTime);
