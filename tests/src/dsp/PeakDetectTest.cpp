/*
 * Checks PeakDetect, which for up to eight channels sets every sample whose magnitude is below
 * 1e-10 to zero, in place, and keeps for each channel the largest magnitude left. Reading a
 * channel's peak, or the mono peak over all channels, returns it and resets it; the mono read
 * resets every channel. PeakDetectGetValidVU reports 1 once after a processed block and 0 on the
 * next call, and PeakDetectReset clears peaks without touching it. The tests compare blocks of
 * many lengths, bit for bit, with a plain sample-by-sample version of the same flush and peak.
 */
#include "dsp/PeakDetect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
struct Stereo : testing::Test
{
    // l and r keep the samples alive after Feed, since processing writes the flushed block back
    // into them.
    PeakDetect* p = nullptr;
    std::vector<float> l, r;
    float* bufs[2] = {nullptr, nullptr};
    void SetUp() override { p = PeakDetectNew(2); }
    void TearDown() override { PeakDetectDelete(p); }
    // Takes the channels by value and moves them into l and r, so bufs point at storage the test
    // can inspect after PeakDetectProc has written to it.
    void Feed(std::vector<float> left, std::vector<float> right)
    {
        l = std::move(left);
        r = std::move(right);
        bufs[0] = l.data();
        bufs[1] = r.data();
        PeakDetectProc(p, bufs, l.size());
    }
};
} // namespace

TEST_F(Stereo, TinySamplesAreFlushedAndLeaveNoPeak)
{
    // 5e-11 and -2e-11 fall below the threshold and become 0, leaving channel 0 with no peak; the
    // right channel's peak is 0.25, from -0.25.
    Feed({5e-11f, -2e-11f}, {1e-10f, -0.25f});
    EXPECT_EQ(l, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(r[0], 1e-10f) << "1e-10 as a float lies just above the threshold";
    EXPECT_EQ(PeakDetectGetChlVal(p, 0), 0.0f);
    EXPECT_EQ(PeakDetectGetChlVal(p, 1), 0.25f);
    EXPECT_EQ(PeakDetectGetValidVU(p), 1);
    EXPECT_EQ(PeakDetectGetValidVU(p), 0);
}

TEST_F(Stereo, PeaksGrowUntilReadAndReadingResetsThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Peaks build over both blocks until read: the left holds 0.75 from -0.75 in the first block,
    // and the right 0.2 from -0.2, with its NaN ignored.
    Feed({0.5f, -0.75f}, {0.1f, nan});
    Feed({0.6f, 0.0f}, {-0.2f, 0.0f});
    EXPECT_EQ(PeakDetectGetChlVal(p, 1), 0.2f) << "NaN changes nothing";
    EXPECT_EQ(PeakDetectGetChlVal(p, 1), 0.0f);
    EXPECT_EQ(PeakDetectGetMonoVal(p), 0.75f);
    EXPECT_EQ(PeakDetectGetChlVal(p, 0), 0.0f) << "the mono reading resets every channel";

    // Reset clears the peaks but not the validity count.
    Feed({0.9f}, {0.9f});
    PeakDetectReset(p);
    EXPECT_EQ(PeakDetectGetMonoVal(p), 0.0f);
    EXPECT_EQ(PeakDetectGetValidVU(p), 1);
}

// A longer block, whose samples are measured several at a time: every tiny
// one is flushed wherever it sits, NaN and infinity are handled alike.
TEST_F(Stereo, LongBlocksFlushAndMeasureLikeShortOnes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> left = {0.1f, 9e-11f, nan, -0.3f, -1e-12f, -0.0f, 0.2f, 1e-10f, 3e-11f};
    std::vector<float> right = {1e-30f, -0.5f, 0.4f, nan, -inf, 0.0f, 1e-11f, 0.7f, -5e-11f};
    Feed(left, right);
    // Flushed are the samples below 1e-10 in magnitude, 1e-10 itself staying; NaN stays as it was
    // and is never a peak, while -inf on the right makes that channel's peak infinite.
    const std::vector<size_t> flushedL = {1, 4, 8}, flushedR = {0, 6, 8};
    for (size_t i : flushedL)
        EXPECT_EQ(l[i], 0.0f) << i;
    for (size_t i : flushedR)
        EXPECT_EQ(r[i], 0.0f) << i;
    EXPECT_EQ(l[7], 1e-10f);
    EXPECT_EQ(l[3], -0.3f);
    EXPECT_TRUE(std::isnan(l[2]));
    EXPECT_EQ(r[4], -inf);
    EXPECT_EQ(PeakDetectGetChlVal(p, 0), 0.3f);
    EXPECT_EQ(PeakDetectGetChlVal(p, 1), inf);
}

// Blocks of every length up to past four vectors, and a host's longest, with
// tiny samples, -0, NaN and infinities strewn where the vectors fall: the
// flushed block is the sample-by-sample one bit for bit (-0 turns to +0), and
// the peak is the largest magnitude left, 0 when only tiny samples remain.
TEST_F(Stereo, EveryBlockLengthFlushesAndMeasuresSampleBySample)
{
    // Ordinary values mixed with samples on both sides of the 1e-10 threshold, both zeros, NaN and
    // infinity.
    const float kinds[] = {0.5f,
                           -0.75f,
                           3e-11f,
                           -1e-12f,
                           -0.0f,
                           0.0f,
                           1e-10f,
                           -1e-10f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(),
                           1e-30f,
                           0.125f};
    // A fixed seed, so every run draws the same samples.
    uint32_t seed = 12345u;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (size_t n : {0u, 1u, 7u, 8u, 9u, 31u, 32u, 33u, 40u, 63u, 64u, 71u, 100u, 512u})
        for (int round = 0; round < 20; ++round)
        {
            std::vector<float> left(n), right(n);
            // Mostly ordinary samples; in some rounds only tiny ones.
            const bool tinyOnly = round % 5 == 4;
            for (size_t i = 0; i < n; ++i)
            {
                // One left sample in seven comes from kinds, the rest from -0.5 to 0.499 in steps
                // of 0.001; the right takes every sample from kinds.
                const uint32_t pick = next() >> 8;
                left[i] = tinyOnly        ? (pick & 1 ? 4e-11f : -0.0f)
                          : pick % 7 == 0 ? kinds[pick % 12]
                                          : static_cast<float>(pick % 1000) * 1e-3f - 0.5f;
                right[i] = tinyOnly ? 2e-12f : kinds[(pick >> 4) % 12];
            }
            std::vector<float> expectL = left, expectR = right;
            float peakL = 0.0f, peakR = 0.0f;
            // The reference: a sample below 1e-10 in magnitude becomes +0, and a larger one raises
            // the peak; NaN fails both comparisons, so it is left as it is and never becomes the
            // peak.
            auto flush = [](std::vector<float>& x, float& peak)
            {
                for (float& v : x)
                {
                    const float a = std::fabs(v);
                    if (a < 1e-10f)
                        v = 0.0f;
                    else if (a > peak)
                        peak = a;
                }
            };
            flush(expectL, peakL);
            flush(expectR, peakR);
            // Clears the previous round's peaks, so the reads below cover this block only.
            PeakDetectReset(p);
            Feed(left, right);
            if (n > 0)
            {
                // memcmp compares bits, so a -0 left unflushed fails here where == would pass;
                // with n 0 the data may be null, so nothing is compared.
                ASSERT_EQ(std::memcmp(l.data(), expectL.data(), n * sizeof(float)), 0) << n;
                ASSERT_EQ(std::memcmp(r.data(), expectR.data(), n * sizeof(float)), 0) << n;
            }
            EXPECT_EQ(PeakDetectGetChlVal(p, 0), peakL) << n;
            EXPECT_EQ(PeakDetectGetChlVal(p, 1), peakR) << n;
        }
}

TEST_F(Stereo, ChannelOutOfRangeReadsZero)
{
    Feed({0.5f}, {0.5f});
    // Negative indices, and indices from the channel count up, read 0.
    for (int ch : {-1, 2, 7, 8, 1000})
        EXPECT_EQ(PeakDetectGetChlVal(p, ch), 0.0f) << ch;
    EXPECT_EQ(PeakDetectGetChlVal(p, 1), 0.5f);
}

TEST(PeakDetect, ChannelCountIsClampedToEight)
{
    struct Case
    {
        int requested, kept;
    } cases[] = {{-1, 0}, {0, 0}, {2, 2}, {8, 8}, {12, 8}};
    for (const auto& c : cases)
    {
        PeakDetect* p = PeakDetectNew(c.requested);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->numChans, c.kept) << c.requested;

        // Twelve buffers are passed whatever the count; only the kept channels are measured, and
        // with none the mono peak stays 0.
        std::vector<std::vector<float>> data(12, std::vector<float>(3, 0.5f));
        float* bufs[12];
        for (int ch = 0; ch < 12; ++ch)
            bufs[ch] = data[ch].data();
        PeakDetectProc(p, bufs, 3);
        EXPECT_EQ(PeakDetectGetMonoVal(p), c.kept > 0 ? 0.5f : 0.0f);
        EXPECT_EQ(PeakDetectGetValidVU(p), 1) << "samples count even with no channel";
        PeakDetectDelete(p);
    }
    PeakDetectDelete(nullptr);
}
