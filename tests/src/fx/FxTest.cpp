/*
 * Tests how Fx::Process drives an effect. The first block starts streaming, ticks cut a block into
 * chunks at tick boundaries, an optional post-process follows each chunk, and Reset stops
 * streaming. TraceFx logs each override as text, so a test can compare the whole call order at
 * once. Every channel points at base, so in[0] - base is how far Process has moved through the
 * block.
 */
#include "fx/Fx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records the order of its calls as short texts: "tick", "block N" (with the
// chunk's offset into the caller's buffer), "post N", "stream on/off", "reset".
struct TraceFx : Fx
{
    // At 1 kHz a tick time in seconds times a thousand is its length in samples.
    TraceFx(int nIn = 2, int nOut = 2) : Fx(1000.0f, nIn, nOut, "trace") {}

    void ProcessBlock(float** in, float** out, unsigned long n) override
    {
        trace.push_back("block " + std::to_string(n) + " @" + std::to_string(in[0] - base));
        // Process must move the input and output pointers by the same amount for each chunk.
        EXPECT_EQ(in[0] - base, out[0] - base) << "in and out move together";
    }
    void PostProcessBlock(float**, float**, unsigned long n) override
    {
        trace.push_back("post " + std::to_string(n));
    }
    void Tick() override { trace.push_back("tick"); }
    void OnSetStreaming(bool s) override { trace.push_back(s ? "stream on" : "stream off"); }
    void ResetState() override { trace.push_back("reset"); }

    void Run(unsigned long n)
    {
        // One entry for each of the kFxMaxChans slots, all sharing base.
        float* chans[kFxMaxChans] = {base, base, base, base};
        Process(chans, chans, n);
    }

    float base[1024] = {};
    std::vector<std::string> trace;
};

using Trace = std::vector<std::string>;
} // namespace

TEST(Fx, FirstBlockStartsStreamingOnceAndResetStartsItAgain)
{
    TraceFx fx;
    fx.Run(8);
    fx.Run(8);
    EXPECT_EQ(fx.trace, (Trace{"stream on", "block 8 @0", "block 8 @0"}));
    fx.trace.clear();
    // Reset is expected to stop streaming and call ResetState; the next block, even an empty one,
    // starts streaming again.
    fx.Reset();
    EXPECT_FALSE(fx.IsStreaming());
    fx.Run(0);
    EXPECT_EQ(fx.trace, (Trace{"stream off", "reset", "stream on", "block 0 @0"}));
}

TEST(Fx, TicksCutBlocksAtTickBoundaries)
{
    struct Case
    {
        const char* name;
        bool noCallback;
        Trace first;
        Trace second;
    };
    // The tick length is 100 and each block is 250 samples. With callbacks, the second block
    // starts 50 samples short of the next tick, so it opens with a 50-sample chunk. Without
    // callbacks there are no Tick calls, and each block is cut afresh from its start.
    const Case cases[] = {
        {"with callbacks",
         false,
         {"tick", "block 100 @0", "tick", "block 100 @100", "tick", "block 50 @200"},
         {"block 50 @0", "tick", "block 100 @50", "tick", "block 100 @150"}},
        {"without callbacks",
         true,
         {"block 100 @0", "block 100 @100", "block 50 @200"},
         {"block 100 @0", "block 100 @100", "block 50 @200"}},
    };
    for (const Case& c : cases)
    {
        TraceFx fx;
        fx.SetTick(true, c.noCallback);
        fx.SetTickLen(100);
        fx.Run(250);
        fx.trace.erase(fx.trace.begin()); // stream on
        EXPECT_EQ(fx.trace, c.first) << c.name;
        fx.trace.clear();
        fx.Run(250);
        EXPECT_EQ(fx.trace, c.second) << c.name;
        fx.trace.clear();
        fx.Run(0);
        EXPECT_TRUE(fx.trace.empty()) << c.name << ": an empty block is not cut";
    }
}

TEST(Fx, PostProcessFollowsEveryChunk)
{
    TraceFx fx;
    fx.SetNeedsPostProcess(true);
    fx.SetTick(true, true);
    fx.SetTickLen(3);
    // A tick length of 3 over 5 samples gives chunks of 3 and 2, each followed by its post call.
    fx.Run(5);
    EXPECT_EQ(fx.trace, (Trace{"stream on", "block 3 @0", "post 3", "block 2 @3", "post 2"}));
}

TEST(Fx, TickLengthsNeverZero)
{
    TraceFx fx;
    fx.SetTick(true, false);
    EXPECT_EQ(fx.GetTickLen(), 1u);
    fx.SetTickLen(0);
    EXPECT_EQ(fx.GetTickLen(), 1u);
    fx.SetTickTime(0.0255f); // 25.5 samples at 1 kHz: toward zero
    EXPECT_EQ(fx.GetTickLen(), 25u);
    EXPECT_FLOAT_EQ(fx.GetTickTime(), 0.025f);
    // A negative time falls back to the one-sample minimum.
    fx.SetTickTime(-1.0f);
    EXPECT_EQ(fx.GetTickLen(), 1u);
}

TEST(Fx, ChannelCountsFitThePointerArrays)
{
    // Six inputs and seven outputs are each capped at kFxMaxChans.
    TraceFx wide(6, 7);
    EXPECT_EQ(wide.GetNumInChan(), kFxMaxChans);
    EXPECT_EQ(wide.GetNumOutChan(), kFxMaxChans);

    TraceFx fx(3, 2);
    // With three inputs, five sidechain channels are expected to come out as 1, and a negative
    // count as 0.
    fx.SetNumScChans(5);
    EXPECT_EQ(fx.GetNumScChan(), 1);
    fx.SetNumScChans(-2);
    EXPECT_EQ(fx.GetNumScChan(), 0);
    fx.SetNumOutChans(9);
    EXPECT_EQ(fx.GetNumOutChan(), kFxMaxChans);
}

TEST(Fx, InterpolatesOnlyWhileStreamingWithInterpolationOn)
{
    TraceFx fx;
    EXPECT_FALSE(fx.IsInterpolating());
    // Interpolation is on from the start but is only reported once streaming begins.
    // SetInterpolationEnable returns the setting it replaces: true when switching off, then false
    // when switching back on.
    fx.Run(1);
    EXPECT_TRUE(fx.IsInterpolating());
    EXPECT_TRUE(fx.SetInterpolationEnable(false));
    EXPECT_FALSE(fx.IsInterpolating());
    EXPECT_FALSE(fx.SetInterpolationEnable(true));
}
