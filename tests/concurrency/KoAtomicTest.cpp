#include "util/KoAtomic.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(KoAtomicThreads, CountersLoseNoStep)
{
    int32_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&counter, t]
            {
                for (int i = 0; i < 20000; ++i)
                    (t & 1) ? KoAtomicDecr(&counter) : KoAtomicIncr(&counter);
                KoAtomicIncr(&counter);
            });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, 4);
}

// The hand-over of a pending value under a dirty flag: the writer fills a
// plain value and raises the flag, the reader reads it and lowers the flag.
// The barriers of the flag operations are all that orders the plain value.
TEST(KoAtomicThreads, DirtyFlagHandsOverPlainValuesInOrder)
{
    constexpr int kValues = 2000;
    int32_t dirty = 0;
    double pending = 0.0;
    std::thread writer(
        [&]
        {
            for (int i = 1; i <= kValues; ++i)
            {
                while (!KoAtomicCompareSwap(&dirty, 0, 0))
                    std::this_thread::yield();
                pending = i;
                KoAtomicCompareSwap(&dirty, 0, 1);
            }
        });
    int received = 0;
    while (received < kValues)
    {
        if (!KoAtomicCompareSwap(&dirty, 1, 1))
        {
            std::this_thread::yield();
            continue;
        }
        EXPECT_EQ(pending, received + 1.0);
        ++received;
        KoAtomicCompareSwap(&dirty, 1, 0);
    }
    writer.join();
}
