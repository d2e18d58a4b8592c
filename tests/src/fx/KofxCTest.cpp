/*
 * Tests the container that wraps an effect for a host, checking context checks, parameter
 * forwarding, block bookkeeping, teardown logging and timeline following. GainFx multiplies each
 * channel by its gain, records the floating-point control register it ran under, and collects the
 * timeline jumps it is told of. GainC builds that effect in CreateEffect and binds its single user
 * parameter to the gain. The Container fixture builds an effect before each test, and Run feeds
 * two 48000-sample arrays through Process in place. Tests then read the effect back through Gain()
 * and the container's counters through NumOver and BlockLens.
 */
#include "fx/KofxC.h"
#include "LogCapture.h"
#include "LogLines.h"
#include "display/StdParamDispTypes.h"
#include "fx/Fx.h"
#include "fx/KofxContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>
#include <xmmintrin.h>

namespace
{
// Mask applied to the MXCSR value read inside and after Process. The denormal test expects all
// these bits set while the effect runs, and the caller's cleared value back once Process returns.
constexpr unsigned kNoDenormBits = 0x8040;

// Multiplies by its gain parameter; can be made slow, and notes the
// floating-point mode it ran under.
struct GainFx : Fx
{
    // Input and output channel counts are the same, so ProcessBlock can pair in[c] with out[c] for
    // every output channel.
    GainFx(float rate, int chans) : Fx(rate, chans, chans, "gain")
    {
        // The range is 0 to 2 with a default of 1. The tests expect a control value of 0.25 to
        // give a gain of 0.5 and 0.9 to read back as 1.8, i.e. a linear map onto this range.
        gain.Init(this, "gain", 0.0f, 2.0f, 1.0f, nullptr, false);
    }
    void ProcessBlock(float** in, float** out, unsigned long n) override
    {
        // Read on entry, so csr holds the mode Process set up for the block rather than the
        // caller's.
        csr = _mm_getcsr();
        for (int c = 0; c < GetNumOutChan(); ++c)
            for (unsigned long i = 0; i < n; ++i)
                out[c][i] = in[c][i] * gain.value;
        // Sleeping 5 ms after the work pushes a 48-sample block (1 ms of audio at 48 kHz) past its
        // real-time budget.
        if (slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Each position the container reports as a jump is appended; the timeline tests compare this
    // list against their expected jumps.
    void OnTimelineJump(int64_t samplePos) override { jumps.push_back(samplePos); }

    FxParam gain;
    std::vector<int64_t> jumps;
    bool slow = false;
    // Stays 0 until the first block runs.
    unsigned csr = 0;
};

// A container with one user-facing parameter bound to the effect's gain.
struct GainC : KofxC
{
    // One user parameter slot, so GetNumParam is 1 and index 1 is out of range.
    GainC() : KofxC(1) {}
    bool CreateEffect(KofxContext* c) override
    {
        // The context is stored before the failure branch, so a failed creation still leaves the
        // new context in the container.
        context = c;
        // failNext lets a test make creation fail; on that path fx is not reassigned here.
        if (failNext)
            return false;
        // The effect's channel counts come from the context's numIn.
        auto* g = new GainFx(c->sampleRate, c->numIn);
        fx = g;
        // Binds user parameter 0 to the effect's gain, so host writes through GetParamPtr(0) reach
        // gain.value, and only when a block runs.
        params[0].Init("Gain", &pdt_val, 0, &g->gain);
        return true;
    }
    // Unchecked downcast: it holds only while fx is the GainFx made above.
    GainFx* Gain() { return static_cast<GainFx*>(fx); }
    int NumOver() const { return numOver; }
    const MathStats& BlockLens() const { return blockLenStats; }

    bool failNext = false;
};

// Builds a heap context with the given rate and channel counts; the caller deletes it.
KofxContext* Context(float rate, int in, int sc, int out)
{
    auto* c = new KofxContext();
    c->sampleRate = rate;
    c->numIn = in;
    c->numSc = sc;
    c->numOut = out;
    return c;
}

struct Container : testing::Test
{
    // Every Container test starts with an effect built from the container's own context; the
    // ASSERT stops the test if creation fails.
    void SetUp() override { ASSERT_TRUE(kofx.CreateEffect(kofx.MakeContext())); }

    // The same two arrays are passed as input and output, so left and right hold the processed
    // result.
    void Run(unsigned long n)
    {
        float* in[2] = {left, right};
        kofx.Process(in, in, n);
    }

    GainC kofx;
    float left[48000] = {};
    float right[48000] = {};
};
} // namespace

// The rows mark the accepted bounds. 192000 Hz passes and 192001 Hz fails, zero, negative and
// negative counts fail, three inputs or three outputs fail, and two inputs with three side-chain
// channels fail while one input with three passes.
TEST(KofxC, SupportedContexts)
{
    const struct
    {
        float rate;
        int in, sc, out;
        bool ok;
    } cases[] = {
        {192000.0f, 2, 0, 2, true},  {44100.0f, 1, 3, 1, true},   {48000.0f, 2, 2, 2, true},
        {192001.0f, 2, 0, 2, false}, {48000.0f, 3, 0, 2, false},  {48000.0f, 2, 0, 3, false},
        {48000.0f, 2, 3, 2, false},  {0.0f, 2, 0, 2, false},      {-48000.0f, 2, 0, 2, false},
        {48000.0f, -1, 0, 2, false}, {48000.0f, 2, -1, 2, false},
    };
    GainC kofx;
    for (const auto& c : cases)
    {
        KofxContext* ctx = Context(c.rate, c.in, c.sc, c.out);
        EXPECT_EQ(kofx.IsContextSupported(ctx), c.ok)
            << c.rate << " Hz, " << c.in << "+" << c.sc << " in, " << c.out << " out";
        delete ctx;
    }
    // NaN fails every ordered comparison, so it gets its own check on a default context with only
    // the rate set.
    KofxContext nan;
    nan.sampleRate = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(kofx.IsContextSupported(&nan));
}

TEST(KofxC, ContextChangesAreSeen)
{
    GainC kofx;
    KofxContext same;
    // Before any effect exists, any context counts as changed.
    EXPECT_TRUE(kofx.IsContextChanged(&same)) << "no context yet";
    kofx.CreateEffect(kofx.MakeContext());
    // After creation from MakeContext, a default-constructed context compares as unchanged;
    // changing numSc alone then counts as a change.
    EXPECT_FALSE(kofx.IsContextChanged(&same));
    same.numSc = 1;
    EXPECT_TRUE(kofx.IsContextChanged(&same));
    // Comparing with null is reported as different.
    EXPECT_FALSE(same.IsSameContext(nullptr));
}

TEST(KofxC, BaseAnswers)
{
    GainC kofx;
    EXPECT_EQ(kofx.GetEnableParamIndex(), -1);
    EXPECT_EQ(kofx.GetLatency(), 0);
    EXPECT_TRUE(kofx.IsLatencyConstant());
    // An opcode the base does not handle (100 here) gets 0.
    EXPECT_EQ(kofx.Dispatcher(100, 0, 0, nullptr, nullptr, 0.0f), 0);
    EXPECT_EQ(kofx.GetNumParam(), 1);
    EXPECT_NE(kofx.GetParamPtr(0), nullptr);
    // Indices past the last parameter and below zero both give null.
    EXPECT_EQ(kofx.GetParamPtr(1), nullptr);
    EXPECT_EQ(kofx.GetParamPtr(-1), nullptr);
}

TEST(KofxC, WithoutAnEffectProcessLeavesTheBuffersAndCountsNothing)
{
    GainC kofx;
    float buf[4] = {1, 2, 3, 4};
    float* chans[2] = {buf, buf};
    // With no effect the buffers are left as they were and no block length is recorded.
    kofx.Process(chans, chans, 4);
    EXPECT_EQ(buf[3], 4.0f);
    EXPECT_EQ(kofx.BlockLens().GetCount(), 0);
}

TEST_F(Container, HostWriteReachesTheNextBlock)
{
    left[0] = 1.0f;
    // 0.25 on the 0 to 2 range gives 0.5, but gain.value keeps 1 until the next block applies it.
    kofx.GetParamPtr(0)->SetCtlValue(0.25f);
    EXPECT_EQ(kofx.Gain()->gain.value, 1.0f) << "applied only at a block";
    Run(1);
    // 1.0 input times 0.5 gain.
    EXPECT_EQ(left[0], 0.5f);
    EXPECT_EQ(kofx.BlockLens().GetCount(), 1);
}

TEST_F(Container, ProcessRunsWithDenormalsFlushedAndRestoresTheMode)
{
    const unsigned before = _mm_getcsr();
    // The bits are cleared first so the check below shows that Process set them.
    _mm_setcsr(before & ~kNoDenormBits);
    Run(8);
    EXPECT_EQ(kofx.Gain()->csr & kNoDenormBits, kNoDenormBits);
    // After Process the caller's cleared bits are back; the next line restores the original
    // register for later tests.
    EXPECT_EQ(_mm_getcsr() & kNoDenormBits, 0u);
    _mm_setcsr(before);
}

TEST_F(Container, SlowBlocksCountAsOverruns)
{
    LogCapture log;
    // Level 5 lets the overrun line be logged and captured.
    gKoLogLevel = 5;
    Run(48000); // a second of audio: never late
    EXPECT_EQ(kofx.NumOver(), 0);
    kofx.Gain()->slow = true;
    Run(48); // 1 ms of audio, 5 ms of work
    EXPECT_EQ(kofx.NumOver(), 1);
    EXPECT_EQ(CountLines(log.lines, "overrun detected: 48 samps took"), 1);
    // An empty block still adds a block length, making three, but never counts as an overrun.
    Run(0);
    EXPECT_EQ(kofx.NumOver(), 1) << "an empty block is never late";
    EXPECT_EQ(kofx.BlockLens().GetCount(), 3);
}

TEST_F(Container, DeletedEffectLeavesTheViewsDetached)
{
    FxUIParam* view = kofx.GetParamPtr(0);
    // Deleting clears the effect and context and detaches the parameter views from the freed gain.
    kofx.DeleteEffect();
    EXPECT_EQ(kofx.GetFx(), nullptr);
    EXPECT_EQ(kofx.GetContext(), nullptr);
    EXPECT_EQ(view->GetParamPtr(), nullptr);
    // A host write after a failed re-creation must not reach the freed effect.
    kofx.failNext = true;
    EXPECT_FALSE(kofx.CreateEffect(kofx.MakeContext()));
    // With no parameter attached, the view keeps its own value: 0.9 on the 0 to 2 range reads back
    // as 1.8, and SetMin(0) leaves it so. Run then processes with no effect.
    view->SetCtlValue(0.9f);
    view->SetMin(0.0f);
    EXPECT_NEAR(view->GetValue(), 1.8f, 1e-5f);
    Run(4);
}

TEST_F(Container, SideChainIsLimitedToWhatTheEffectCanCarry)
{
    // A request for 5 side-chain channels ends up as 2 in both the context and the effect.
    kofx.SetNumScChan(5);
    EXPECT_EQ(kofx.GetContext()->numSc, 2);
    EXPECT_EQ(kofx.GetFx()->GetNumScChan(), 2);
}

TEST_F(Container, ResetStopsStreamingAndTheDestructorReportsTheStatistics)
{
    LogCapture log;
    // Level 3 is enough for the Reset and teardown lines counted below.
    gKoLogLevel = 3;
    Run(64);
    Run(32);
    EXPECT_TRUE(kofx.GetFx()->IsStreaming());
    // Reset stops streaming and logs one "Reset()" line.
    kofx.Reset();
    EXPECT_FALSE(kofx.GetFx()->IsStreaming());
    EXPECT_EQ(CountLines(log.lines, "Reset()"), 1);
    {
        // Destroyed at the closing brace. For its two blocks of 64 and 32 samples, its destructor
        // logs length statistics of min 32, max 64, avg 48, the block times and a DeleteEffect
        // line. The fixture's container is only destroyed after these checks.
        GainC doomed;
        doomed.CreateEffect(doomed.MakeContext());
        float buf[64] = {};
        float* chans[2] = {buf, buf};
        doomed.Process(chans, chans, 64);
        doomed.Process(chans, chans, 32);
    }
    EXPECT_EQ(CountLines(log.lines, "~KofxC()"), 1);
    EXPECT_EQ(CountLines(log.lines, "buffer lengths: count 2 min 32 max 64 avg 48"), 1);
    EXPECT_EQ(CountLines(log.lines, "buffer times: count 2 min "), 1);
    EXPECT_EQ(CountLines(log.lines, "DeleteEffect()"), 1);
}

//==============================================================================
// Following the host's timeline

namespace
{
// One block as the host plays it: what its play head reports (if anything),
// and the block's length.
struct Block
{
    // When false, the block runs with no FollowTimeline call before it, and playing and pos are
    // ignored.
    bool reported;
    bool playing;
    int64_t pos;
    unsigned long n;
};
// The default length of 64 matches the position steps in the tables.
constexpr Block Report(bool playing, int64_t pos, unsigned long n = 64)
{
    return {true, playing, pos, n};
}
constexpr Block Unreported(unsigned long n = 64)
{
    return {false, false, 0, n};
}
} // namespace

// The table follows one rule. A jump is heard when playback starts (stopped to playing, or playing
// in the first report), or when a playing position differs from the last position plus the lengths
// of the blocks run since. For example, 100 plus 64, 64 and 32 gives 260, so no jump. Stopped and
// unreported blocks report nothing.
TEST_F(Container, TheEffectHearsOfTransportStartsAndJumpsOnly)
{
    const struct
    {
        const char* name;
        std::vector<Block> blocks;
        std::vector<int64_t> jumps;
    } cases[] = {
        {"no play head", {Unreported(), Unreported(), Unreported()}, {}},
        {"stopped, moving about", {Report(false, 0), Report(false, 0), Report(false, 9000)}, {}},
        {"start, then continuous",
         {Report(false, 500), Report(true, 500), Report(true, 564), Report(true, 628, 10),
          Report(true, 638)},
         {500}},
        {"playing from the first block", {Report(true, 0), Report(true, 64)}, {0}},
        {"locate while playing, then a loop back",
         {Report(true, 0), Report(true, 64), Report(true, 4000), Report(true, 4064),
          Report(true, 0)},
         {0, 4000, 0}},
        {"stop and start again at the same place",
         {Report(true, 0), Report(false, 64), Report(false, 64), Report(true, 64)},
         {0, 64}},
        // Hosts that only report when something changes (LV2 time events).
        {"reports only at changes",
         {Report(true, 100), Unreported(), Unreported(32), Report(true, 260), Unreported(),
          Report(true, 44100), Unreported()},
         {100, 44100}},
        {"a position stuck while playing", {Report(true, 0), Report(true, 0)}, {0, 0}},
        {"pre-roll before the timeline's start",
         {Report(true, -128), Report(true, -64), Report(true, 0)},
         {-128}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row starts on a fresh effect, so timeline state and the jumps list do not carry
        // over from the previous row.
        kofx.DeleteEffect();
        ASSERT_TRUE(kofx.CreateEffect(kofx.MakeContext()));
        for (const Block& b : c.blocks)
        {
            // The report comes before Run, so the block it describes sees it.
            if (b.reported)
                kofx.FollowTimeline(b.playing, b.pos);
            Run(b.n);
        }
        EXPECT_EQ(kofx.Gain()->jumps, c.jumps);
    }
}

// After the container's reset (the host released and prepared the plug-in),
// the next block played counts as a start even if the position runs on.
TEST_F(Container, AfterAResetPlaybackStartsAfresh)
{
    kofx.FollowTimeline(true, 0);
    Run(64);
    // After Reset, position 64 continues 0 plus 64 but still counts as a start; 128 then continues
    // it, so the expected jumps are 0 and 64.
    kofx.Reset();
    kofx.FollowTimeline(true, 64);
    Run(64);
    kofx.FollowTimeline(true, 128);
    Run(64);
    EXPECT_EQ(kofx.Gain()->jumps, (std::vector<int64_t>{0, 64}));
}
