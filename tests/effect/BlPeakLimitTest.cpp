#include "BlPeakLimitFixture.h"

#include "util/LibAlloc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// The window rule as a record computes it for a rate without a table entry.
float ComputedWindow(uint64_t i, uint64_t n)
{
    return (float)((std::cos((double)i * 3.1415926536 / (double)n) + 1.0) * 0.5);
}

float UlpsApart(float a, float b)
{
    return std::fabs(a - b) / std::numeric_limits<float>::epsilon();
}

// Unity make-up (threshold and ceiling both 0 dB), so that an output sample
// is the delayed input times the envelope's gain.
LimiterPtr UnityLimiter(float rate, int numChans = 1)
{
    LimiterPtr lim = MakeLimiter(rate, numChans);
    BlPeakLimitSetOutLevel(lim.get(), 0.0f, false);
    return lim;
}
} // namespace

//==============================================================================
// Creation

struct RateCase
{
    float rate;
    uint64_t blockLen;
    int tabIndex; // -1: the record computes and owns its window
};

TEST(BlPeakLimitNew, BlockIsOnePointFiveMillisecondsAndCommonRatesShareTheirWindow)
{
    const RateCase cases[] = {
        {44100, 66, 0},    {48000, 72, 1},   {88200, 132, -1}, {96000, 144, 2},
        {176400, 264, -1}, {192000, 288, 3}, {22050, 33, -1},  {667, 1, -1},
    };
    for (const RateCase& c : cases)
    {
        SCOPED_TRACE(c.rate);
        LimiterPtr lim = MakeLimiter(c.rate, 2);
        ASSERT_NE(lim, nullptr);
        EXPECT_EQ(lim->blockLen, c.blockLen);
        if (c.tabIndex >= 0)
        {
            EXPECT_EQ(lim->window, gLimitTab[c.tabIndex].window);
            EXPECT_FALSE(lim->windowOwned);
        }
        else
        {
            EXPECT_TRUE(lim->windowOwned);
        }
        for (uint64_t i = 0; i < c.blockLen; ++i)
            ASSERT_LE(UlpsApart(lim->window[i], ComputedWindow(i, c.blockLen)), 1.0f) << i;
        EXPECT_FLOAT_EQ(lim->makeup, 0.9885531f);
        EXPECT_EQ(lim->state, kBlPeakLimitIdle);
    }
}

TEST(BlPeakLimitNew, TableWindowsFollowTheRaisedCosineRule)
{
    const uint64_t lens[kBlLimitTabSize] = {66, 72, 144, 288};
    for (int t = 0; t < kBlLimitTabSize; ++t)
    {
        EXPECT_EQ((uint64_t)(gLimitTab[t].sampleRate * 15 / 10000), lens[t]);
        for (uint64_t i = 0; i < lens[t]; ++i)
            ASSERT_LE(UlpsApart(gLimitTab[t].window[i], ComputedWindow(i, lens[t])), 1.0f);
    }
}

// A block of no whole sample would make processing spin forever.
TEST(BlPeakLimitNew, RefusesRatesWithoutAWholeSamplePerBlockAndBadChannelCounts)
{
    for (float rate : {0.0f, 600.0f, 666.0f, -48000.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), 1e12f})
        EXPECT_EQ(BlPeakLimitNew(rate, 2), nullptr) << rate;
    for (int chans : {0, -1, kBlPeakLimitMaxChans + 1})
        EXPECT_EQ(BlPeakLimitNew(48000, chans), nullptr) << chans;
    LimiterPtr eight = MakeLimiter(48000, kBlPeakLimitMaxChans);
    EXPECT_NE(eight, nullptr);
}

namespace
{
int gAllocsLeft = 0;
void* FailingAlloc(size_t n)
{
    if (gAllocsLeft-- <= 0)
        return nullptr;
    return std::malloc(n);
}
} // namespace

// Every allocation of a creation may fail; the half-built record is freed (the
// leak checker of the sanitizer tree watches) and null comes back.
TEST(BlPeakLimitNew, GivesNullWithoutLeakingWhenMemoryRunsOut)
{
    bool built = false;
    for (int budget = 0; budget < 64 && !built; ++budget)
    {
        gAllocsLeft = budget;
        SetLibAllocFn(FailingAlloc);
        BlPeakLimit* lim = BlPeakLimitNew(88200, 2);
        SetLibAllocFn(nullptr);
        built = lim != nullptr;
        BlPeakLimitDelete(lim);
    }
    EXPECT_TRUE(built);
}

//==============================================================================
// Delay and envelope timing

TEST(BlPeakLimitProcess, AnImpulseLeavesTwoBlocksLater)
{
    for (float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f})
    {
        SCOPED_TRACE(rate);
        LimiterPtr lim = MakeLimiter(rate, 1);
        const uint64_t n = lim->blockLen;
        std::vector<float> in(5 * n, 0.0f);
        in[0] = 0.5f;
        const std::vector<float> out = RunMono(lim.get(), in, 7);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], i == 2 * n ? 0.5f * 0.9885531f : 0.0f) << i;
    }
    LimiterPtr lim = MakeLimiter(44100, 1);
    EXPECT_EQ(2 * lim->blockLen, 132u);
}

// A peak of 4 under a ceiling of 1 in written block 3: the gain falls during
// output block 4, holds at 1/4 for block 5 (where the peak plays), then
// recovers by releaseCoef of the remaining distance per block.
TEST(BlPeakLimitProcess, GainFallsOneBlockEarlyHoldsForThePeakThenReleases)
{
    LimiterPtr lim = UnityLimiter(44100);
    const uint64_t n = lim->blockLen;
    const float level = 0.01f;
    std::vector<float> in(12 * n, level);
    in[3 * n + 10] = 4.0f;
    const std::vector<float> out = RunMono(lim.get(), in, 50);
    auto gainAt = [&](uint64_t t) { return out[t] / in[t - 2 * n]; };

    for (uint64_t t = 2 * n; t < 4 * n; ++t)
        ASSERT_EQ(gainAt(t), 1.0f) << t;
    EXPECT_EQ(gainAt(4 * n), 1.0f);
    for (uint64_t t = 4 * n + 1; t < 5 * n; ++t)
        ASSERT_LT(gainAt(t), gainAt(t - 1)) << t;
    EXPECT_GT(gainAt(5 * n - 1), 0.25f);
    for (uint64_t t = 5 * n; t < 6 * n; ++t)
        ASSERT_FLOAT_EQ(gainAt(t), 0.25f) << t;
    EXPECT_EQ(out[5 * n + 10], 1.0f);

    float planned = 0.25f;
    for (uint64_t block = 6; block < 11; ++block)
    {
        SCOPED_TRACE(block);
        for (uint64_t t = block * n + 1; t < (block + 1) * n; ++t)
            ASSERT_GE(gainAt(t), gainAt(t - 1));
        planned = planned * 0.985f + (1.0f - 0.985f);
        EXPECT_NEAR(gainAt((block + 1) * n), planned, 1e-6f);
    }
}

//==============================================================================
// Parameters

TEST(BlPeakLimitSetRelease, ClampsToThreeMillisecondsAndDerivesThePerBlockFactor)
{
    struct Case
    {
        float ms, releaseMs, coef;
    };
    const Case cases[] = {{1, 3, 0.5f}, {3, 3, 0.5f}, {100, 100, 0.985f}, {1000, 1000, 0.9985f}};
    LimiterPtr lim = MakeLimiter(48000, 2);
    for (const Case& c : cases)
    {
        BlPeakLimitSetRelease(lim.get(), c.ms);
        EXPECT_EQ(lim->releaseMs, c.releaseMs);
        EXPECT_FLOAT_EQ(lim->releaseCoef, c.coef) << c.ms;
    }
}

TEST(BlPeakLimitSetAutoRelease, SwitchingOffTakesUpTheManualReleaseAgain)
{
    LimiterPtr lim = UnityLimiter(48000);
    BlPeakLimitSetRelease(lim.get(), 1000);
    BlPeakLimitSetAutoRelease(lim.get(), true);
    std::vector<float> in(6 * lim->blockLen, 0.0f);
    in[0] = 4.0f;
    RunMono(lim.get(), in);
    EXPECT_EQ(lim->state, kBlPeakLimitRelease);
    EXPECT_FLOAT_EQ(lim->releaseCoef, 0.5f); // auto release still near its 3 ms floor

    BlPeakLimitSetAutoRelease(lim.get(), true);
    EXPECT_FLOAT_EQ(lim->releaseCoef, 0.5f);
    BlPeakLimitSetAutoRelease(lim.get(), false);
    EXPECT_FLOAT_EQ(lim->releaseCoef, 0.9985f);
    EXPECT_EQ(lim->autoRelease, 0);
}

// The make-up gain jumps, or moves linearly over one block while streaming.
TEST(BlPeakLimitSetThresh, MakeupJumpsOrRampsOverOneBlock)
{
    for (bool interp : {false, true})
    {
        SCOPED_TRACE(interp);
        LimiterPtr lim = MakeLimiter(48000, 1);
        const uint64_t n = lim->blockLen;
        const std::vector<float> level(4 * n, 0.1f);
        const float before = 0.1f * 0.9885531f;
        const std::vector<float> first = RunMono(lim.get(), level);
        EXPECT_EQ(first.back(), before);

        BlPeakLimitSetThresh(lim.get(), -6.0f, interp);
        EXPECT_FLOAT_EQ(lim->makeup, 0.9885531f / std::pow(10.0f, -6.0f / 20.0f));
        const float after = 0.1f * lim->makeup;
        const std::vector<float> out = RunMono(lim.get(), level, 5);
        // Two blocks of samples taken before the change are still in the delay.
        EXPECT_EQ(out[2 * n - 1], before);
        if (interp)
        {
            EXPECT_FLOAT_EQ(out[2 * n], before);
            for (uint64_t t = 2 * n + 1; t < 3 * n; ++t)
                ASSERT_GT(out[t], out[t - 1]);
            EXPECT_LT(out[3 * n - 1], after);
            EXPECT_EQ(out[3 * n], after);
        }
        else
        {
            EXPECT_EQ(out[2 * n], after);
        }
    }
}

TEST(BlPeakLimitSetOutLevel, SetsTheCeilingAndTheMakeup)
{
    LimiterPtr lim = MakeLimiter(48000, 2);
    BlPeakLimitSetThresh(lim.get(), -12.0f, false);
    BlPeakLimitSetOutLevel(lim.get(), -3.0f, false);
    EXPECT_EQ(lim->ceiling, std::pow(10.0f, -3.0f / 20.0f));
    EXPECT_EQ(lim->makeup, lim->ceiling / std::pow(10.0f, -12.0f / 20.0f));
}

//==============================================================================
// Automatic release

// With no attack (or no peaky one) the automatic time relaxes from 0 towards
// 100 ms as 100 (1 - 0.985^k) after k blocks.
TEST(BlPeakLimitAutoRelease, RelaxesTowardsOneHundredMilliseconds)
{
    LimiterPtr lim = MakeLimiter(48000, 2);
    BlPeakLimitSetAutoRelease(lim.get(), true);
    const uint64_t n = lim->blockLen;
    Chans quiet = Silence(2, n);
    for (int k = 1; k <= 300; ++k)
    {
        RunLimiter(lim.get(), quiet, FixedCalls(n));
        // The boundary that ends a block runs with the next sample.
        EXPECT_NEAR(lim->autoReleaseMs, 100.0 * (1.0 - std::pow(0.985, k - 1)), 1e-3) << k;
    }
}

// An attack right after creation releases at the 3 ms floor: the automatic
// time has had only two blocks to grow.
TEST(BlPeakLimitAutoRelease, AnEarlyReleaseUsesTheThreeMillisecondFloor)
{
    LimiterPtr lim = UnityLimiter(48000);
    BlPeakLimitSetAutoRelease(lim.get(), true);
    const uint64_t n = lim->blockLen;
    std::vector<float> in(3 * n + 1, 0.0f);
    in[0] = 4.0f;
    RunMono(lim.get(), in);
    EXPECT_EQ(lim->state, kBlPeakLimitRelease);
    EXPECT_FLOAT_EQ(lim->releaseCoef, 0.5f);
    EXPECT_NEAR(lim->autoReleaseMs, 100.0 * (1.0 - std::pow(0.985, 3)), 1e-4);
}

namespace
{
// One impulse per block for 400 blocks: a crest factor above 16 at every
// attack.
std::vector<float> ImpulsePerBlock(uint64_t blockLen)
{
    std::vector<float> in(400 * blockLen + 1, 0.0f);
    for (size_t i = 0; i < in.size(); i += blockLen)
        in[i] = 10.0f;
    return in;
}
} // namespace

// One impulse per block keeps the limiter attacking with a crest factor
// above 16: the automatic time settles at 20 x 0.985 + 1.5 ms.
TEST(BlPeakLimitAutoRelease, PeakyMaterialSettlesNearTwentyOneMilliseconds)
{
    LimiterPtr lim = MakeLimiter(48000, 1);
    BlPeakLimitSetAutoRelease(lim.get(), true);
    RunMono(lim.get(), ImpulsePerBlock(lim->blockLen));
    EXPECT_EQ(lim->state, kBlPeakLimitAttack);
    EXPECT_GT(lim->crest, 16.0f);
    EXPECT_NEAR(lim->autoReleaseMs, 20.0f * 0.985f + 1.5f, 1e-3f);
}

// A stray NaN in the input must not leave auto release deaf: once the bad
// block has passed, the crest factor is measured again and peaky material
// shortens the release as before.
TEST(BlPeakLimitAutoRelease, RecoversFromANonFiniteInputSample)
{
    LimiterPtr lim = MakeLimiter(48000, 1);
    BlPeakLimitSetAutoRelease(lim.get(), true);
    std::vector<float> in = ImpulsePerBlock(lim->blockLen);
    in[3] = std::numeric_limits<float>::quiet_NaN();
    RunMono(lim.get(), in);
    EXPECT_TRUE(std::isfinite(lim->meanSq));
    EXPECT_GT(lim->crest, 16.0f);
    EXPECT_NEAR(lim->autoReleaseMs, 20.0f * 0.985f + 1.5f, 1e-3f);
}

//==============================================================================
// Reset

// Reset during gain reduction: the delay is emptied and quiet material then
// passes at unity gain rather than staying attenuated until the next attack.
TEST(BlPeakLimitReset, EmptiesTheDelayAndReturnsToUnityGain)
{
    LimiterPtr lim = MakeLimiter(48000, 2);
    const uint64_t n = lim->blockLen;
    Chans loud = Silence(2, 5 * n);
    for (auto& ch : loud)
        ch[n] = 8.0f;
    RunLimiter(lim.get(), loud, FixedCalls(64));
    ASSERT_LT(lim->gCur, 0.2f);

    BlPeakLimitReset(lim.get());
    Chans quiet = Silence(2, 8 * n);
    for (auto& ch : quiet)
        std::fill(ch.begin(), ch.end(), 0.1f);
    const Chans out = RunLimiter(lim.get(), quiet, FixedCalls(64));
    for (const auto& ch : out)
        for (uint64_t t = 0; t < ch.size(); ++t)
            ASSERT_EQ(ch[t], t < 2 * n ? 0.0f : 0.1f * 0.9885531f) << t;
}

namespace
{
// A stereo stretch of loud noise with peaks of 8 whose last block is only
// partly written, with a peak in that part: the state a reset must forget.
Chans LoudHistory(uint64_t blockLen, uint64_t seed)
{
    const size_t len = 9 * blockLen + blockLen / 2;
    Chans h = Silence(2, len);
    TestRandom rnd(seed);
    for (auto& ch : h)
        for (float& x : ch)
            x = (float)rnd.Range(-2.0, 2.0);
    h[0][len / 3] = 8.0f;
    h[1][len - 3] = -8.0f;
    return h;
}

// A steady quiet tone, then a burst above the ceiling, then the tone again.
Chans Programme(uint64_t blockLen)
{
    const size_t len = 60 * blockLen;
    Chans p = Silence(2, len);
    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < len; ++i)
        {
            const double amp = i >= 20 * blockLen && i < 23 * blockLen ? 3.0 : 0.1;
            p[ch][i] = (float)(amp * std::sin(0.05 * (double)i + ch));
        }
    return p;
}
} // namespace

// A reset part-way through a block of loud audio, then quiet audio: the
// limiter must not attack for the peaks it threw away. It sounds exactly as a
// new limiter with the same settings that was reset before its first block,
// with manual and with automatic release.
TEST(BlPeakLimitReset, ForgetsEverythingTheDiscardedAudioDecided)
{
    for (bool autoRelease : {false, true})
    {
        SCOPED_TRACE(autoRelease);
        LimiterPtr used = MakeLimiter(48000, 2);
        LimiterPtr fresh = MakeLimiter(48000, 2);
        for (BlPeakLimit* lim : {used.get(), fresh.get()})
        {
            BlPeakLimitSetThresh(lim, -6.0f, false);
            BlPeakLimitSetRelease(lim, 300.0f);
            BlPeakLimitSetAutoRelease(lim, autoRelease);
        }
        const uint64_t n = used->blockLen;
        RunLimiter(used.get(), LoudHistory(n, 7), FixedCalls(64));
        ASSERT_NE(used->blockPos, n);
        BlPeakLimitReset(used.get());
        BlPeakLimitReset(fresh.get());

        const Chans in = Programme(n);
        const Chans out = RunLimiter(used.get(), in, FixedCalls(64));
        EXPECT_EQ(out, RunLimiter(fresh.get(), in, FixedCalls(64)));
        // The quiet tone before the burst leaves at the make-up gain alone.
        const double makeup = used->makeup;
        for (int ch = 0; ch < 2; ++ch)
            for (uint64_t t = 2 * n; t < 20 * n; ++t)
                ASSERT_NEAR(out[ch][t], makeup * in[ch][t - 2 * n],
                            std::fabs(in[ch][t - 2 * n]) * makeup * 0.0058)
                    << ch << " " << t;
    }
}

//==============================================================================
// Timeline jumps

namespace
{
// Runs the signal through after relocating to pos.
Chans RunFrom(BlPeakLimit* lim, int64_t pos, const Chans& in)
{
    BlPeakLimitRelocate(lim, pos);
    return RunLimiter(lim, in, FixedCalls(64));
}

Chans Tail(const Chans& c, size_t from)
{
    Chans t = c;
    for (auto& ch : t)
        ch.erase(ch.begin(), ch.begin() + (long)from);
    return t;
}
} // namespace

// Whatever played before, the same programme from the same timeline position
// gives the same output once the delay has passed; and silence before the
// programme does not move the block grid: the grid is the timeline's.
TEST(BlPeakLimitRelocate, TheSameProgrammeAtTheSamePositionGivesTheSameOutput)
{
    for (int64_t pos : {int64_t{0}, int64_t{5}, int64_t{77}, int64_t{-7}, int64_t{1000000000003}})
    {
        SCOPED_TRACE(pos);
        LimiterPtr a = MakeLimiter(48000, 2);
        LimiterPtr b = MakeLimiter(48000, 2);
        LimiterPtr c = MakeLimiter(48000, 2);
        const uint64_t n = a->blockLen;
        for (BlPeakLimit* lim : {a.get(), b.get(), c.get()})
            BlPeakLimitSetAutoRelease(lim, true);
        RunLimiter(a.get(), LoudHistory(n, 1), FixedCalls(64));
        RunLimiter(b.get(), Tail(LoudHistory(n, 2), 3 * n + 17), FixedCalls(100));
        RunLimiter(c.get(), LoudHistory(n, 3), FixedCalls(64));

        const Chans in = Programme(n);
        const Chans outA = RunFrom(a.get(), pos, in);
        const Chans outB = RunFrom(b.get(), pos, in);
        // c starts 2N + 5 samples earlier, with silence.
        Chans early = Silence(2, 2 * n + 5);
        for (int ch = 0; ch < 2; ++ch)
            early[ch].insert(early[ch].end(), in[ch].begin(), in[ch].end());
        const Chans outC = Tail(RunFrom(c.get(), pos - (int64_t)(2 * n + 5), early), 2 * n + 5);
        EXPECT_EQ(Tail(outA, 2 * n), Tail(outB, 2 * n));
        EXPECT_EQ(Tail(outA, 2 * n), Tail(outC, 2 * n));
    }
}

// What is in the delay at a jump still plays, limited as it would have been
// had silence followed, and the new audio follows it exactly the delay later.
TEST(BlPeakLimitRelocate, TheDelayPlaysOutBeforeTheNewAudio)
{
    LimiterPtr jumped = MakeLimiter(44100, 2);
    LimiterPtr kept = MakeLimiter(44100, 2);
    const uint64_t n = jumped->blockLen;
    const Chans history = LoudHistory(n, 4);
    RunLimiter(jumped.get(), history, FixedCalls(64));
    RunLimiter(kept.get(), history, FixedCalls(64));

    Chans in = Silence(2, 4 * n);
    for (auto& ch : in)
        ch[0] = 0.25f;
    const Chans out = RunFrom(jumped.get(), 12345, in);
    const Chans playedOut = RunLimiter(kept.get(), Silence(2, 2 * n), FixedCalls(64));
    for (int ch = 0; ch < 2; ++ch)
    {
        for (uint64_t t = 0; t < 2 * n; ++t)
            ASSERT_EQ(out[ch][t], playedOut[ch][t]) << t;
        EXPECT_FLOAT_EQ(out[ch][2 * n], 0.25f * 0.9885531f);
    }
}

// Jumps at any moment, some closer together than the delay, some at the
// position playback had reached anyway: a quiet signal comes out whole and
// in step, and a loud one never above the ceiling.
TEST(BlPeakLimitRelocate, JumpsLoseNothingAndKeepTheCeiling)
{
    for (double amp : {0.3, 6.0})
    {
        SCOPED_TRACE(amp);
        LimiterPtr lim = MakeLimiter(96000, 2);
        const uint64_t n = lim->blockLen;
        Chans in = Silence(2, 40 * n);
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < in[ch].size(); ++i)
                in[ch][i] = (float)(amp * std::sin(0.01 * (double)i + ch) *
                                    (1.0 + 0.5 * std::sin(0.0007 * (double)i)));
        const uint64_t jumps[] = {3 * n + 1, 4 * n, 4 * n + 9, 5 * n + 2, 11 * n + 7, 11 * n + 8};
        Chans out = Silence(2, in[0].size());
        uint64_t done = 0;
        int64_t pos = -400;
        for (uint64_t at : jumps)
        {
            Chans part = Silence(2, at - done);
            for (int ch = 0; ch < 2; ++ch)
                std::copy(in[ch].begin() + (long)done, in[ch].begin() + (long)at, part[ch].begin());
            part = RunLimiter(lim.get(), part, FixedCalls(37));
            for (int ch = 0; ch < 2; ++ch)
                std::copy(part[ch].begin(), part[ch].end(), out[ch].begin() + (long)done);
            pos += (int64_t)(at - done) + (at % 2 ? 1000 : 0);
            BlPeakLimitRelocate(lim.get(), pos);
            done = at;
        }
        const Chans rest = RunLimiter(lim.get(), Tail(in, done), FixedCalls(37));
        for (int ch = 0; ch < 2; ++ch)
            std::copy(rest[ch].begin(), rest[ch].end(), out[ch].begin() + (long)done);

        for (int ch = 0; ch < 2; ++ch)
            for (size_t t = 2 * n; t < out[ch].size(); ++t)
            {
                if (amp < 1.0)
                    ASSERT_FLOAT_EQ(out[ch][t], in[ch][t - 2 * n] * lim->makeup) << t;
                else
                    ASSERT_LE(std::fabs(out[ch][t]), lim->ceiling) << t;
            }
    }
}

//==============================================================================
// Gain-reduction reads

TEST(BlPeakLimitTakeMinGain, GivesTheLowestGainOnceThenNothing)
{
    LimiterPtr lim = UnityLimiter(48000);
    const uint64_t n = lim->blockLen;
    float g = 0.0f;
    EXPECT_FALSE(BlPeakLimitTakeMinGain(lim.get(), &g));
    EXPECT_EQ(g, 1.0f);

    RunMono(lim.get(), std::vector<float>(4 * n, 0.5f));
    EXPECT_TRUE(BlPeakLimitTakeMinGain(lim.get(), &g));
    EXPECT_EQ(g, 1.0f);

    std::vector<float> peak(8 * n, 0.1f);
    peak[n] = 4.0f;
    RunMono(lim.get(), peak);
    EXPECT_TRUE(BlPeakLimitTakeMinGain(lim.get(), &g));
    EXPECT_EQ(g, 0.25f);
    g = 0.0f;
    EXPECT_FALSE(BlPeakLimitTakeMinGain(lim.get(), &g));
    EXPECT_EQ(g, 1.0f);

    // Recovering: the reading is the lowest gain of its own stretch only.
    RunMono(lim.get(), std::vector<float>(n, 0.1f));
    EXPECT_TRUE(BlPeakLimitTakeMinGain(lim.get(), &g));
    EXPECT_GT(g, 0.25f);
    EXPECT_LT(g, 1.0f);

    // A reset starts the count afresh.
    RunMono(lim.get(), std::vector<float>(n, 0.1f));
    BlPeakLimitReset(lim.get());
    EXPECT_FALSE(BlPeakLimitTakeMinGain(lim.get(), &g));
}

//==============================================================================
// The ceiling at the end of a release block

namespace
{
// The gain of the last sample of a release ramp built by adding the step
// sample by sample in float, as a naive ramp would.
float AccumulatedRampEnd(float from, float step, uint64_t n)
{
    float g = from;
    for (uint64_t i = 0; i + 1 < n; ++i)
        g += step;
    return g;
}

// The largest sample that the attack test lets through against gain g.
float LargestPassing(float g, float ceiling)
{
    float p = ceiling / g;
    while (g * p > ceiling)
        p = std::nextafter(p, 0.0f);
    while (g * std::nextafter(p, 2.0f * p) <= ceiling)
        p = std::nextafter(p, 2.0f * p);
    return p;
}
} // namespace

// Late in a long release the ramp's step is a few units in the last place.
// A peak planted at the end of such a block, at the largest value that fires
// no attack, plays at the very end of the ramp: it must not leave above the
// ceiling, although a sample-by-sample float ramp would end above its target.
TEST(BlPeakLimitProcess, PeakAtTheEndOfAReleaseBlockStaysUnderTheCeiling)
{
    struct Case
    {
        float rate;
        float releaseMs;
    };
    for (const Case c : {Case{192000, 1000}, Case{96000, 1000}, Case{176400, 300}})
    {
        SCOPED_TRACE(c.rate);
        LimiterPtr lim = UnityLimiter(c.rate);
        BlPeakLimitSetRelease(lim.get(), c.releaseMs);
        const uint64_t n = lim->blockLen;
        const float ceiling = lim->ceiling;
        const float coef = lim->releaseCoef;

        // Into gain reduction, then let the release run until a block whose
        // naive ramp would overshoot. Each round starts a written block.
        std::vector<float> first(n, 0.0f);
        first[0] = 64.0f;
        RunMono(lim.get(), first);
        const std::vector<float> quiet(n - 1, 0.0f);
        bool planted = false;
        for (int k = 0; k < 100000 && !planted; ++k)
        {
            RunMono(lim.get(), {0.0f}, 1);
            if (lim->state == kBlPeakLimitRelease)
            {
                // This block's peak is tested against the gain planned at its
                // end and plays at the end of the ramp decided one block later.
                const float from = lim->gNext;
                const float to = from * coef + (1.0f - coef);
                const float step = (to - from) / (float)n;
                const float peak = LargestPassing(to, ceiling);
                if (AccumulatedRampEnd(from, step, n) * peak > ceiling)
                {
                    std::vector<float> rest(3 * n, 0.0f);
                    rest[n - 2] = peak; // the last sample of the block
                    const std::vector<float> out = RunMono(lim.get(), rest, n);
                    const float played = out[n - 2 + 2 * n];
                    EXPECT_LE(played, ceiling) << "over by " << played / ceiling - 1.0f;
                    EXPECT_GT(played, ceiling * 0.9999f);
                    planted = true;
                    continue;
                }
            }
            RunMono(lim.get(), quiet, n);
        }
        EXPECT_TRUE(planted);
    }
}
