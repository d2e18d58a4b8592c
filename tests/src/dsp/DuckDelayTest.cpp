/*
 * Checks DuckDelay, a delay line over a power-of-two ring buffer, and MxDuckDelay, which drives
 * one such line per channel together. A delay change asked for with DuckDelayUpdateDelay and a
 * nonzero interpolation length is ducked: the output fades to silence over interpLen samples, the
 * delay switches, and the new signal fades in, while DuckDelaySetDelay switches without a fade.
 * Both kinds of request wait while a ducked change is running, and the last one wins. The tests
 * drive lines in blocks of varying size, in place and out of place, and compare outputs sample by
 * sample together with the indices, pending flag and duck counter.
 */
#include "dsp/DuckDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Runs the input through the line in blocks of the given size (out of place).
std::vector<float> Feed(DuckDelay* d, const std::vector<float>& in, size_t block)
{
    // out starts at -99, so any sample the line fails to write stands out.
    std::vector<float> src = in, out(in.size(), -99.0f);
    for (size_t at = 0; at < in.size(); at += block)
    {
        // The last block takes whatever is left, so the input length need not be a multiple of
        // block.
        const size_t n = std::min(block, in.size() - at);
        DuckDelayProc(d, src.data() + at, out.data() + at, n);
    }
    return out;
}

// Consecutive distinct values from, from+1, ..., so a delayed sample shows exactly which input it
// came from.
std::vector<float> Ramp(size_t n, float from = 1.0f)
{
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = from + static_cast<float>(i);
    return v;
}

// Owns one line made by Make and deletes it after each test; TearDown also runs when Make was
// never called, which relies on DuckDelayDelete accepting null.
struct Line : testing::Test
{
    DuckDelay* d = nullptr;
    void Make(int maxDelay, uint64_t delay) { d = DuckDelayNew(maxDelay, delay); }
    void TearDown() override { DuckDelayDelete(d); }
};
} // namespace

TEST(DuckDelay, BufferSizeAndLimits)
{
    // bufLen is the smallest power of two above maxDelay, at least 2: 64 and 100 give 128, and 128
    // gives 256. A maxDelay below 1 is kept as 1, and the starting delay of 1000 is cut to the
    // kept maximum.
    struct Case
    {
        int maxDelay;
        int bufLen;
        uint64_t keptMax;
    } cases[] = {{-5, 2, 1}, {0, 2, 1}, {1, 2, 1}, {64, 128, 64}, {100, 128, 100}, {128, 256, 128}};
    for (const auto& c : cases)
    {
        DuckDelay* d = DuckDelayNew(c.maxDelay, 1000);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->bufLen, c.bufLen) << c.maxDelay;
        EXPECT_EQ(d->mask, c.bufLen - 1);
        EXPECT_EQ(d->maxDelay, c.keptMax);
        EXPECT_EQ(d->delay, c.keptMax) << "the starting delay is limited too";
        // A new line ducks over 256 samples unless told otherwise.
        EXPECT_EQ(d->interpLen, 256u);
        DuckDelayDelete(d);
    }
    DuckDelayDelete(nullptr);
    DuckDelayRelease(nullptr);
}

TEST_F(Line, RequestAboveMaximumIsLimitedAndDelaysExactly)
{
    // A request of 300 on a line with maximum 100 is held at 100, so the impulse at input 3 comes
    // out at 103.
    Make(100, 0);
    DuckDelaySetDelay(d, 300);
    std::vector<float> in(400, 0.0f);
    in[3] = 1.0f;
    const auto out = Feed(d, in, 64);
    EXPECT_EQ(d->delay, 100u);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i == 103 ? 1.0f : 0.0f) << i;

    // In place gives the same delay.
    std::vector<float> buf = Ramp(200);
    // In place, buf[150] is input 50, the ramp value 51; buf[99] comes from the silent history
    // left by the first pass.
    DuckDelayProc(d, buf.data(), buf.data(), 200);
    EXPECT_EQ(buf[99], 0.0f);
    EXPECT_EQ(buf[150], 51.0f);
}

TEST_F(Line, DuckedChangeFromZeroFadesToSilenceThenFadesTheInputIn)
{
    const uint64_t L = 16, delay = 10;
    Make(32, 0);
    // History the buffer must not replay: at delay 0 it is never written, so
    // fill it from an earlier delayed stretch.
    DuckDelaySetDelay(d, 20);
    Feed(d, std::vector<float>(64, 7.0f), 64);
    DuckDelaySetDelay(d, 0);
    // A stretch at delay 0 follows, so the ducked change really starts from zero.
    Feed(d, std::vector<float>(8, 1.0f), 8);

    DuckDelaySetInterp(d, L);
    DuckDelayUpdateDelay(d, delay);
    // Blocks of 7 put the fade and the switch across block edges. With L 16 and delay 10, samples
    // 0 to 15 fade the undelayed ones down by 1/16 a step, 16 to 25 are silent rather than
    // replaying the 7s, 26 to 41 fade the delayed input in, and from 42 on the output is the plain
    // input.
    const auto out = Feed(d, std::vector<float>(100, 1.0f), 7);
    for (uint64_t i = 0; i < L; ++i)
        EXPECT_NEAR(out[i], 1.0f - static_cast<float>(i) / L, 1e-6) << i;
    for (uint64_t i = L; i < L + delay; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    for (uint64_t i = 0; i < L; ++i)
        EXPECT_NEAR(out[L + delay + i], static_cast<float>(i) / L, 1e-6) << i;
    for (uint64_t i = 2 * L + delay; i < out.size(); ++i)
        EXPECT_NEAR(out[i], 1.0f, 1e-6) << i;
    EXPECT_EQ(d->delay, delay);
    EXPECT_EQ(d->duckRemaining, 0u);
}

TEST_F(Line, DuckedChangeToZeroEndsAsAPlainCopy)
{
    const uint64_t L = 8, delay = 5;
    Make(16, delay);
    DuckDelaySetInterp(d, L);
    Feed(d, Ramp(32, -31.0f), 32); // settle the history: input is the ramp -31..0

    DuckDelayUpdateDelay(d, 0);
    const auto in = Ramp(40);
    const auto out = Feed(d, in, 5);
    for (uint64_t i = 0; i < L; ++i)
    {
        // While it fades out, the line still plays at delay 5: the first five outputs are the
        // settled ramp -4 to 0, later ones are in[i - 5], each scaled by 1 - i/8. The undelayed
        // input then fades in over the next 8 samples, and from 16 on the output copies the input
        // exactly.
        const float delayed = i < delay ? -static_cast<float>(delay - 1 - i) : in[i - delay];
        EXPECT_NEAR(out[i], delayed * (1.0f - static_cast<float>(i) / L), 1e-5) << i;
    }
    for (uint64_t i = 0; i < L; ++i)
        EXPECT_NEAR(out[L + i], in[L + i] * static_cast<float>(i) / L, 1e-5) << i;
    for (uint64_t i = 2 * L; i < in.size(); ++i)
        EXPECT_EQ(out[i], in[i]) << i;
    EXPECT_FALSE(DuckDelayIsDelayed(d));
}

TEST_F(Line, RequestsWaitForARunningChangeAndTheLastWins)
{
    Make(64, 0);
    DuckDelaySetInterp(d, 8);
    // A ducked change to 4 over 8 samples; four samples in, the line already reports itself
    // delayed.
    DuckDelayUpdateDelay(d, 4);
    Feed(d, std::vector<float>(4, 1.0f), 4);
    ASSERT_TRUE(DuckDelayIsDelayed(d));

    // A new length does not disturb the running change.
    DuckDelaySetInterp(d, 100);
    DuckDelaySetDelay(d, 30);
    DuckDelaySetDelay(d, 20);
    // The requests for 30 and 20 arrive mid-change; only 20 is kept, and it waits, so after these
    // twelve samples the first change has ended at delay 4 with 20 still pending.
    Feed(d, std::vector<float>(12, 1.0f), 12);
    EXPECT_EQ(d->delay, 4u) << "the change ends first";
    EXPECT_EQ(d->duckRemaining, 0u);
    EXPECT_TRUE(d->updatePending);

    // The next sample takes up the pending plain switch, which completes at once.
    Feed(d, std::vector<float>(1, 1.0f), 1);
    EXPECT_EQ(d->delay, 20u);
    EXPECT_FALSE(d->updatePending);

    // A request for the present delay is dropped without a change.
    DuckDelayUpdateDelay(d, 20);
    Feed(d, std::vector<float>(1, 1.0f), 1);
    EXPECT_EQ(d->duckRemaining, 0u);
    EXPECT_FALSE(d->updatePending);
}

TEST_F(Line, ImmediateSwitchFromZeroReplaysNoStaleSamples)
{
    Make(16, 8);
    Feed(d, std::vector<float>(32, 1.0f), 32); // buffer full of ones
    DuckDelaySetDelay(d, 0);
    Feed(d, std::vector<float>(8, 1.0f), 8);

    // The buffer still holds ones from the run at delay 8; after a plain switch from 0 to 4, the
    // first four outputs are zeros rather than those ones, and the 0.5 input follows four samples
    // late.
    DuckDelaySetDelay(d, 4);
    const auto out = Feed(d, std::vector<float>(8, 0.5f), 8);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], 0.0f) << i;
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(out[i], 0.5f) << i;
}

// What a peek copies is exactly what the line plays next; a line in the
// middle of a change, or a peek beyond the delay, copies nothing.
TEST_F(Line, PeekGivesTheQueuedSamplesOfASteadyLineOnly)
{
    Make(16, 6);
    const std::vector<float> in = Ramp(20);
    Feed(d, in, 7);
    std::vector<float> peeked(4, -1.0f);
    // At delay 6 the next six outputs are already queued; four from offset 2 cover queued samples
    // 2 to 5 and return 1. Six zeros are then played to get the real next outputs for comparison.
    ASSERT_EQ(DuckDelayPeekQueued(d, 2, peeked.data(), 4), 1);
    std::vector<float> zeros(6, 0.0f), next(6);
    DuckDelayProc(d, zeros.data(), next.data(), 6);
    EXPECT_EQ(peeked, std::vector<float>(next.begin() + 2, next.end()));

    // Offset 3 plus four samples reaches past the six queued, so nothing is copied.
    EXPECT_EQ(DuckDelayPeekQueued(d, 3, peeked.data(), 4), 0) << "beyond the delay";
    // A change to 10 started with DuckDelaySetDelayEx and one sample processed leaves the line
    // mid-change.
    DuckDelaySetDelayEx(d, 10, 1);
    DuckDelayProc(d, zeros.data(), next.data(), 1);
    EXPECT_EQ(DuckDelayPeekQueued(d, 0, peeked.data(), 1), 0) << "during a change";
}

TEST_F(Line, ResetSilencesTheHistoryOnly)
{
    Make(16, 3);
    Feed(d, std::vector<float>(8, 1.0f), 8);
    const uint64_t writeIdx = d->writeIdx;
    // Reset zeros the history but keeps writeIdx and the delay of 3, so four inputs of 2 come out
    // as three zeros and then the first 2.
    DuckDelayReset(d);
    EXPECT_EQ(d->writeIdx, writeIdx);
    EXPECT_EQ(d->delay, 3u);
    const auto out = Feed(d, std::vector<float>(4, 2.0f), 4);
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 0.0f, 2.0f}));
}

TEST(MxDuckDelay, LinesFollowTogether)
{
    // Two lines of maximum 16 with a requested delay of -3.
    MxDuckDelay* m = MxDuckDelayNew(2, 16, -3);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->numChans, 2);
    EXPECT_FALSE(MxDuckDelayIsDelayed(m)) << "a negative delay counts as 0";
    MxDuckDelaySetInterp(m, 4);
    // The output shows no fade even with interp 4: processed in place, each channel comes out two
    // samples late.
    MxDuckDelaySetDelay(m, 2, 0);
    std::vector<float> l = {1, 2, 3, 4}, r = {5, 6, 7, 8};
    float* io[2] = {l.data(), r.data()};
    MxDuckDelayProc(m, io, io, 4);
    EXPECT_EQ(l, (std::vector<float>{0, 0, 1, 2}));
    EXPECT_EQ(r, (std::vector<float>{0, 0, 5, 6}));
    EXPECT_TRUE(MxDuckDelayIsDelayed(m));
    EXPECT_EQ(m->chans[1]->interpLen, 4u);
    MxDuckDelayDelete(m);
    MxDuckDelayDelete(nullptr);
}

TEST(MxDuckDelay, NoChannelTouchesNothing)
{
    for (int numChans : {0, -2})
    {
        // A channel count of 0 or below gives an object with no lines, and every call here then
        // does nothing, even with null buffers.
        MxDuckDelay* m = MxDuckDelayNew(numChans, 16, 4);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->numChans, 0);
        EXPECT_EQ(MxDuckDelayIsDelayed(m), 0);
        MxDuckDelaySetDelay(m, 8, 1);
        MxDuckDelayReset(m);
        MxDuckDelayProc(m, nullptr, nullptr, 64);
        MxDuckDelayDelete(m);
    }
}

// Every delay of a line, blocks of every size, in place and not: the output
// is the input exactly delay samples late, as a sample-by-sample line gives.
TEST(DuckDelay, SteadyDelayHoldsForEveryDelayAndBlockSize)
{
    // Delays around the 64 boundary up to the maximum of 100, with block sizes 1 + 37b mod 300 (1,
    // 38, 75, ...), so blocks are both shorter and longer than the delay and wrap the 128-sample
    // buffer at varied points.
    for (uint64_t delay : {1u, 2u, 27u, 63u, 64u, 65u, 99u, 100u})
        for (bool inPlace : {false, true})
        {
            DuckDelay* d = DuckDelayNew(100, delay);
            const std::vector<float> in = Ramp(3000);
            std::vector<float> out(in.size());
            size_t at = 0;
            for (size_t b = 0; at < in.size(); ++b)
            {
                const size_t n = std::min<size_t>(1 + (b * 37) % 300, in.size() - at);
                if (inPlace)
                {
                    // In place: the block is first copied into out and processed there.
                    std::copy(in.begin() + long(at), in.begin() + long(at + n),
                              out.begin() + long(at));
                    DuckDelayProc(d, out.data() + at, out.data() + at, n);
                }
                else
                {
                    std::vector<float> src(in.begin() + long(at), in.begin() + long(at + n));
                    DuckDelayProc(d, src.data(), out.data() + at, n);
                }
                at += n;
            }
            // The first delay outputs are zero, because a new line's history is silent.
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ(out[i], i < delay ? 0.0f : in[i - delay])
                    << "delay " << delay << (inPlace ? " in place" : "") << " sample " << i;
            DuckDelayDelete(d);
        }
}

// A line only fed ends exactly where a line that also played its output
// ends, in a steady stretch, across a ducked change and after it.
TEST(DuckDelay, FeedLeavesTheLineAsProcDoes)
{
    // Two lines with the same settings get the same input; one only takes it in with
    // DuckDelayFeed, and the other plays it with DuckDelayProc.
    DuckDelay* fed = DuckDelayNew(144, 0);
    DuckDelay* played = DuckDelayNew(144, 0);
    for (DuckDelay* d : {fed, played})
        DuckDelaySetInterp(d, 48);
    const std::vector<float> in = Ramp(5000);
    std::vector<float> out(512);
    size_t at = 0;
    for (size_t b = 0; at < in.size(); ++b)
    {
        const size_t n = std::min<size_t>(1 + (b * 53) % 512, in.size() - at);
        // Ducked changes to 144 at block 3 and to 17 at block 9 put fades and switches in the
        // middle of the run.
        if (b == 3 || b == 9)
            for (DuckDelay* d : {fed, played})
                DuckDelayUpdateDelay(d, b == 3 ? 144 : 17);
        std::vector<float> src(in.begin() + long(at), in.begin() + long(at + n));
        DuckDelayFeed(fed, src.data(), n);
        DuckDelayProc(played, src.data(), out.data(), n);
        at += n;
        // After each block the delay, both indices, the duck counter and the whole buffer must
        // match.
        ASSERT_EQ(fed->delay, played->delay) << b;
        ASSERT_EQ(fed->writeIdx, played->writeIdx) << b;
        ASSERT_EQ(fed->readIdx, played->readIdx) << b;
        ASSERT_EQ(fed->duckRemaining, played->duckRemaining) << b;
        ASSERT_TRUE(std::equal(fed->buf, fed->buf + fed->bufLen, played->buf)) << b;
    }
    DuckDelayDelete(fed);
    DuckDelayDelete(played);
}
