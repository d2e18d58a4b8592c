#include "../effect/BlPeakLimitFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

// The render thread processes while the meter's thread takes the lowest gain
// as fast as it can. Every call's minimum must reach some take: the take that
// consumes it is the first to exchange after the call folded it in, which can
// only be one of the takes that ended during the call or the one after.
TEST(BlPeakLimitTakeMinGain, NoMinimumIsLostToAConcurrentReader)
{
    constexpr int kCalls = 6000;
    constexpr uint64_t kCallLen = 40;
    constexpr int kMaxReads = 1 << 20;

    // Quiet noise with peaks of many sizes, so that the calls' minima differ.
    TestRandom rnd(11);
    std::vector<float> signal(kCalls * kCallLen);
    for (float& x : signal)
        x = (float)rnd.Range(-0.05, 0.05);
    for (int i = 0; i < 400; ++i)
        signal[rnd.Below(signal.size())] = (float)rnd.Range(1.2, 60.0);

    auto processCall = [&](BlPeakLimit* lim, int k)
    {
        float* p = signal.data() + k * kCallLen;
        float out[kCallLen];
        float* outp = out;
        BlPeakLimitProcess(lim, &p, &outp, kCallLen);
    };

    // Each call's own minimum, taken alone.
    std::vector<float> callMin(kCalls);
    {
        LimiterPtr lim = MakeLimiter(48000, 1);
        for (int k = 0; k < kCalls; ++k)
        {
            processCall(lim.get(), k);
            ASSERT_TRUE(BlPeakLimitTakeMinGain(lim.get(), &callMin[k]));
        }
    }

    LimiterPtr lim = MakeLimiter(48000, 1);
    std::vector<float> reads(kMaxReads + 1, 1.0f);
    std::atomic<int> readsDone{0};
    std::atomic<bool> finished{false};
    std::thread reader(
        [&]
        {
            for (int r = 0; r < kMaxReads && !finished.load(); ++r)
            {
                float g = 0.0f;
                reads[r] = BlPeakLimitTakeMinGain(lim.get(), &g) ? g : 1.0f;
                EXPECT_TRUE(g > 0.0f && g <= 1.0f);
                readsDone.store(r + 1);
                std::this_thread::yield();
            }
        });
    // Start together, and give the reader a turn after every call.
    while (readsDone.load() == 0)
        std::this_thread::yield();
    std::vector<int> firstRead(kCalls), lastRead(kCalls);
    for (int k = 0; k < kCalls; ++k)
    {
        firstRead[k] = readsDone.load();
        processCall(lim.get(), k);
        lastRead[k] = readsDone.load() + 1;
        std::this_thread::yield();
    }
    finished.store(true);
    reader.join();
    const int total = readsDone.load();
    float g = 1.0f;
    reads[total] = BlPeakLimitTakeMinGain(lim.get(), &g) ? g : 1.0f;

    int lost = 0;
    for (int k = 0; k < kCalls; ++k)
    {
        const int hi = std::min(lastRead[k], total);
        const float got = *std::min_element(reads.begin() + firstRead[k], reads.begin() + hi + 1);
        if (got > callMin[k])
            ++lost;
    }
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(*std::min_element(reads.begin(), reads.begin() + total + 1),
              *std::min_element(callMin.begin(), callMin.end()));
}
