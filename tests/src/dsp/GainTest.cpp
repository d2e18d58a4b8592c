/*
 * Checks Gain, which scales up to eight channels by one gain and moves to a value requested with
 * GainUpdateGain in a linear ramp of interpLen samples, 128 by default. GainSetGain jumps at once,
 * and GainProcSum adds the scaled input onto the output instead of overwriting it. The tests
 * follow a ramp sample by sample across block edges, check what a new request does mid-ramp, and
 * check how the channel count is clamped.
 */
#include "dsp/Gain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
// A stereo block of constant input, processed into its own output buffers.
struct StereoBlock
{
    // The outputs start at zero so unwritten samples show; in and out are declared after the
    // vectors, so they take the vectors' data once those exist.
    explicit StereoBlock(size_t n, float v = 1.0f) : l(n, v), r(n, v), ol(n, 0.0f), or_(n, 0.0f) {}
    std::vector<float> l, r, ol, or_;
    float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), or_.data()};
};

struct GainFixture : testing::Test
{
    Gain g{};
    // The first test relies on GainInit leaving a gain of 1 and a 128-sample ramp.
    void SetUp() override { GainInit(&g, 2); }
};
} // namespace

TEST_F(GainFixture, RampAcrossTwoBlocksEndsExactlyOnTarget)
{
    GainSetGainEx(&g, 1, 0.5f);
    StereoBlock a(100);
    GainProc(&g, a.in, a.out, 100);
    // Each sample steps by -0.5/128; after 100 samples 28 steps remain, and they finish at the
    // start of the next block, after which the gain is exactly 0.5 rather than the summed steps.
    float expect = 1.0f;
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(a.ol[i], expect) << i;
        ASSERT_EQ(a.or_[i], expect) << i;
        expect += -0.5f / 128.0f;
    }
    EXPECT_EQ(g.rampRemaining, 28u);

    StereoBlock b(64);
    GainProc(&g, b.in, b.out, 64);
    for (int i = 0; i < 28; ++i)
    {
        ASSERT_EQ(b.ol[i], expect) << i;
        expect += -0.5f / 128.0f;
    }
    EXPECT_EQ(g.rampRemaining, 0u);
    EXPECT_EQ(g.gain, 0.5f);
    for (int i = 28; i < 64; ++i)
        ASSERT_EQ(b.ol[i], 0.5f) << i;
}

TEST_F(GainFixture, RequestsDuringARamp)
{
    // Half of the 128-sample ramp from 1 to 0 leaves the gain near 0.5.
    GainUpdateGain(&g, 0.0f);
    StereoBlock a(64);
    GainProc(&g, a.in, a.out, 64);
    const float midway = g.gain;
    ASSERT_NEAR(midway, 0.5f, 1e-6);

    // A new value restarts the ramp from where it stands.
    GainUpdateGain(&g, 1.0f);
    EXPECT_EQ(g.gain, midway);
    EXPECT_EQ(g.rampRemaining, 128u);
    EXPECT_FLOAT_EQ(g.step, (1.0f - midway) / 128.0f);

    // Asking for the present gain ends the ramp there.
    GainUpdateGain(&g, midway);
    EXPECT_EQ(g.rampRemaining, 0u);
    EXPECT_EQ(g.gain, midway);

    // A direct set ends a ramp at once; so does an interpolated one with no length.
    GainUpdateGain(&g, 0.25f);
    GainSetGain(&g, 2.0f);
    EXPECT_EQ(g.rampRemaining, 0u);
    EXPECT_EQ(g.gain, 2.0f);
    GainSetInterp(&g, 0);
    GainUpdateGain(&g, 3.0f);
    EXPECT_EQ(g.rampRemaining, 0u);
    EXPECT_EQ(g.gain, 3.0f);
}

TEST_F(GainFixture, NanCountsAsAChange)
{
    // Starting from NaN, the request still starts a full 128-sample ramp, and after it the gain is
    // exactly the target 1.
    GainSetGain(&g, std::numeric_limits<float>::quiet_NaN());
    GainUpdateGain(&g, 1.0f);
    EXPECT_EQ(g.rampRemaining, 128u);
    EXPECT_EQ(g.target, 1.0f);
    StereoBlock a(128);
    GainProc(&g, a.in, a.out, 128);
    EXPECT_EQ(g.gain, 1.0f);
}

TEST_F(GainFixture, SumAddsTheSameRampInPlace)
{
    GainSetGain(&g, 2.0f);
    GainSetInterp(&g, 4);
    GainUpdateGain(&g, 0.0f);
    StereoBlock a(8, 1.0f);
    std::fill(a.ol.begin(), a.ol.end(), 10.0f);
    std::fill(a.or_.begin(), a.or_.end(), 10.0f);
    GainProcSum(&g, a.in, a.out, 8);
    // The ramp from 2 to 0 over 4 samples gives gains 2, 1.5, 1 and 0.5, then 0; each gain times
    // input 1 is added onto the 10 already in the output.
    const float expect[8] = {12.0f, 11.5f, 11.0f, 10.5f, 10.0f, 10.0f, 10.0f, 10.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a.ol[i], expect[i]) << i;

    // In place: in and out are the same buffers.
    GainSetGain(&g, 0.5f);
    // In place at gain 0.5, 12 becomes 6 and the last right sample, 10, becomes 5.
    GainProc(&g, a.out, a.out, 8);
    EXPECT_EQ(a.ol[0], 6.0f);
    EXPECT_EQ(a.or_[7], 5.0f);
}

TEST(Gain, ChannelCountIsClampedToEight)
{
    struct Case
    {
        int requested, kept;
    } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {8, 8}, {9, 8}, {64, 8}};
    for (const auto& c : cases)
    {
        Gain* g = GainNew(c.requested);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->numChans, c.kept) << c.requested;
        EXPECT_EQ(g->gain, 1.0f);
        EXPECT_EQ(g->interpLen, 128u);
        GainDelete(g);
    }
    GainDelete(nullptr);

    // Twelve channel pointers handed in, only the first eight are touched.
    Gain* g = GainNew(12);
    GainSetGain(g, 2.0f);
    std::vector<std::vector<float>> bufs(12, std::vector<float>(4, 1.0f));
    float* ptrs[12];
    for (int c = 0; c < 12; ++c)
        ptrs[c] = bufs[c].data();
    GainProc(g, ptrs, ptrs, 4);
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(bufs[c][3], c < 8 ? 2.0f : 1.0f) << c;
    GainDelete(g);
}

TEST(Gain, RampAdvancesWithNoChannels)
{
    // With no channels the ramp still advances by the sample count and reaches 0 after four
    // samples; null buffer arrays are accepted.
    Gain* g = GainNew(0);
    GainSetInterp(g, 4);
    GainUpdateGain(g, 0.0f);
    GainProc(g, nullptr, nullptr, 4);
    EXPECT_EQ(g->gain, 0.0f);
    EXPECT_EQ(g->rampRemaining, 0u);
    GainDelete(g);
}
