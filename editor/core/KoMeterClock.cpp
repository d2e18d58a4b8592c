/*
 * Reads CLOCK_MONOTONIC in seconds unless a test clock is installed; the function pointer is held
 * atomically, so it can be swapped without a lock.
 */
#include "KoMeterClock.h"

#include <atomic>
#include <ctime>

namespace
{
std::atomic<KoMeterClockFn> gClock{nullptr};

double MonotonicSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 5 s and 250000000 ns give 5.25.
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
} // namespace

double KoMeterClockNow()
{
    const KoMeterClockFn fn = gClock.load(std::memory_order_acquire);
    return fn != nullptr ? fn() : MonotonicSeconds();
}

KoMeterClockFn KoMeterClockSet(KoMeterClockFn fn)
{
    return gClock.exchange(fn, std::memory_order_acq_rel);
}
