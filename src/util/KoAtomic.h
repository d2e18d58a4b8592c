#pragma once

#include <atomic>
#include <cstdint>

// Counters and flags shared between the audio thread and the others. Every
// operation is a full barrier, so whatever a thread wrote before raising a
// flag is visible to the thread that takes it.

// Adds one to *p and returns the new value.
int32_t KoAtomicIncr(int32_t* p);
// Subtracts one from *p and returns the new value.
int32_t KoAtomicDecr(int32_t* p);
// Stores newValue in *p only when *p holds oldValue; true when it did.
bool KoAtomicCompareSwap(int32_t* p, int32_t oldValue, int32_t newValue);

// A shared setting that any thread may read or write at any time and that
// orders nothing else (a log level, a last-seen id). It reads and assigns like
// the plain type, so call sites stay `if (gKoLogLevel >= 3)`, while the
// accesses stay free of data races. Loads and stores are plain moves on x86-64.
template <typename T>
class KoRelaxedAtomic
{
public:
    constexpr KoRelaxedAtomic(T v = T()) noexcept : value(v) {}
    KoRelaxedAtomic(const KoRelaxedAtomic&) = delete;
    KoRelaxedAtomic& operator=(const KoRelaxedAtomic&) = delete;

    operator T() const noexcept { return value.load(std::memory_order_relaxed); }
    T operator=(T v) noexcept
    {
        value.store(v, std::memory_order_relaxed);
        return v;
    }

private:
    std::atomic<T> value;
};
