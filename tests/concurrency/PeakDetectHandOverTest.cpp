#include "dsp/PeakDetect.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// The render thread measures blocks while the meter timer reads and resets
// the peaks. Block k carries the peak k + 1 on channel 0 and 0.5 on channel 1,
// and the render thread publishes how many blocks it has finished, so every
// reading can be bracketed by what was certainly measured before it.
TEST(PeakDetectHandOver, ReadingsNeitherLoseNorInventPeaks)
{
    // The render side runs until the reader has caught enough peaks, so the
    // threads overlap however the scheduler runs them; block peaks stay exact floats.
    constexpr int kMinBlocks = 20000;
    constexpr int kMaxBlocks = 1 << 22;
    constexpr int kMinPeakReads = 1000;
    constexpr uint64_t kLen = 64;
    PeakDetect* p = PeakDetectNew(2);
    ASSERT_NE(p, nullptr);
    std::atomic<int> written{0};
    std::atomic<bool> done{false};
    std::atomic<int> peakReadsSoFar{0};
    int blocks = 0;

    std::thread render(
        [&]
        {
            std::vector<float> l(kLen), r(kLen);
            float* bufs[2] = {l.data(), r.data()};
            for (int k = 0; k < kMaxBlocks; ++k)
            {
                if (k >= kMinBlocks &&
                    peakReadsSoFar.load(std::memory_order_relaxed) >= kMinPeakReads)
                    break;
                for (uint64_t i = 0; i < kLen; ++i)
                {
                    l[i] = (i % 2 ? -1.0f : 1.0f) * static_cast<float>(k + 1) * (i + 1) / kLen;
                    r[i] = i == kLen / 2 ? -0.5f : 0.25f;
                }
                PeakDetectProc(p, bufs, kLen);
                written.store(k + 1, std::memory_order_release);
                blocks = k + 1;
            }
            done.store(true, std::memory_order_release);
        });

    int reads = 0, nonZero = 0, validReads = 0, bad = 0;
    float last = 0.0f;
    int prevAfter = 0;
    while (!done.load(std::memory_order_acquire))
    {
        const int before = written.load(std::memory_order_acquire);
        const float v = PeakDetectGetChlVal(p, 0);
        const float side = PeakDetectGetChlVal(p, 1);
        validReads += PeakDetectGetValidVU(p);
        const int after = written.load(std::memory_order_acquire);
        ++reads;

        // Only whole block peaks, each taken once and in order.
        if (v != 0.0f)
        {
            peakReadsSoFar.store(++nonZero, std::memory_order_relaxed);
            if (v != std::floor(v) || v <= last || v > after + 1)
                ++bad;
            last = v;
        }
        // Blocks from prevAfter + 2 on were measured after the previous
        // reading and before this one: the last of them must be in it.
        if (before >= prevAfter + 2 && v < static_cast<float>(before))
            ++bad;
        if (side != 0.0f && side != 0.5f)
            ++bad;
        prevAfter = after;
    }
    render.join();

    const float final = PeakDetectGetChlVal(p, 0);
    EXPECT_EQ(bad, 0) << "of " << reads << " readings";
    EXPECT_EQ(final != 0.0f ? final : last, static_cast<float>(blocks))
        << "the last block's peak must reach a reading";
    EXPECT_GT(nonZero, 0);
    EXPECT_GT(validReads + PeakDetectGetValidVU(p), 0);
    PeakDetectDelete(p);
}
