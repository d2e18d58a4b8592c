/*
 * Tests InterpFx, an effect that runs tasks from a queue and can crossfade after each one. A task
 * posted while streaming waits for the next block and runs at its start. Its StartInterp then
 * sends the next InterpLen samples through ProcessInterp before ProcessNoInterp takes over.
 * SwitchFx logs every call, and its two parameters' callbacks post tasks, so tests can see how
 * parameter changes, queued tasks, block boundaries and Reset interleave. AllocHooks replaces the
 * library allocator to check the queue's fixed room and what happens when it cannot grow.
 */
#include "LogCapture.h"
#include "LogLines.h"
#include "fx/FxInterp.h"
#include "util/LibAlloc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Records its calls: "start", "end", "interp N", "plain N", "task X"; its
// switch parameter's callback posts one task that starts a crossfade.
struct SwitchFx : InterpFx
{
    // The crossfade length defaults to 48 samples; 0 is used to check the inverse.
    explicit SwitchFx(unsigned long len = 48) : InterpFx(48000.0f, 2, 2, "switch")
    {
        SetInterpLen(len);
        a.Init(this, "a", 0.0f, 1.0f, 0.0f, &SwitchFx::OnA, false);
        b.Init(this, "b", 0.0f, 1.0f, 0.0f, &SwitchFx::OnB, false);
    }

    void ProcessInterp(float**, float**, unsigned long n) override
    {
        trace.push_back("interp " + std::to_string(n));
    }
    void ProcessNoInterp(float**, float**, unsigned long n) override
    {
        trace.push_back("plain " + std::to_string(n));
    }
    void OnStartInterp() override { trace.push_back("start"); }
    void OnEndInterp() override { trace.push_back("end"); }

    static void TaskA(InterpFx* fx)
    {
        static_cast<SwitchFx*>(fx)->trace.push_back("task a");
        // Each task starts a crossfade, so the next queued task waits until that crossfade ends.
        fx->StartInterp();
    }
    static void TaskB(InterpFx* fx)
    {
        static_cast<SwitchFx*>(fx)->trace.push_back("task b");
        fx->StartInterp();
    }
    // Parameter callbacks only enqueue a task; the crossfade begins when the task runs.
    static void OnA(FxParam*, Fx* fx) { static_cast<SwitchFx*>(fx)->EnqueueTask(TaskA); }
    static void OnB(FxParam*, Fx* fx) { static_cast<SwitchFx*>(fx)->EnqueueTask(TaskB); }

    void Run(unsigned long n)
    {
        float* chans[kFxMaxChans] = {buf, buf, buf, buf};
        Process(chans, chans, n);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> t;
        // Swapping returns the trace and leaves it empty for the next check.
        t.swap(trace);
        return t;
    }

    FxParam a;
    FxParam b;
    float buf[256] = {};
    std::vector<std::string> trace;
};

using Trace = std::vector<std::string>;

// A streaming effect with an empty trace.
struct Streaming : testing::Test
{
    void SetUp() override
    {
        // One sample starts streaming, and that block's trace is then dropped.
        fx.Run(1);
        fx.Take();
    }
    SwitchFx fx;
};
} // namespace

TEST_F(Streaming, CrossfadeSpansBlocks)
{
    fx.EnqueueTask(SwitchFx::TaskA);
    EXPECT_EQ(fx.Take(), Trace{}) << "queued while streaming";
    // The effect is not ready while a task waits or a crossfade runs, which holds back parameter
    // updates.
    EXPECT_FALSE(fx.IsReadyForUpdates());
    fx.Run(32);
    EXPECT_EQ(fx.Take(), (Trace{"task a", "start", "interp 32"}));
    EXPECT_FALSE(fx.IsReadyForUpdates());
    fx.Run(32);
    // 32 of the 48 crossfade samples ran in the last block, so 16 remain, then the block finishes
    // plain.
    EXPECT_EQ(fx.Take(), (Trace{"interp 16", "end", "plain 16"}));
    EXPECT_TRUE(fx.IsReadyForUpdates());
}

TEST_F(Streaming, QueuedTasksRunOneCrossfadeAfterAnother)
{
    fx.EnqueueTask(SwitchFx::TaskA);
    fx.EnqueueTask(SwitchFx::TaskB);
    fx.Run(128);
    // 128 samples hold two 48-sample crossfades back to back and leave 32 plain.
    EXPECT_EQ(fx.Take(), (Trace{"task a", "start", "interp 48", "end", "task b", "start",
                                "interp 48", "end", "plain 32"}));
    // The count includes SetUp's single sample: 1 + 128 = 129.
    EXPECT_EQ(fx.GetSampleCount(), 129u);
}

TEST_F(Streaming, CrossfadeEndingWithTheBlockLeavesTheNextTaskForTheNextBlock)
{
    fx.EnqueueTask(SwitchFx::TaskA);
    fx.EnqueueTask(SwitchFx::TaskB);
    fx.Run(48);
    EXPECT_EQ(fx.Take(), (Trace{"task a", "start", "interp 48", "end"}));
    fx.Run(0);
    EXPECT_EQ(fx.Take(), Trace{}) << "an empty block runs no task";
    EXPECT_EQ(fx.GetNumQueuedTasks(), 1u);
    fx.Run(8);
    EXPECT_EQ(fx.Take(), (Trace{"task b", "start", "interp 8"}));
}

TEST_F(Streaming, SecondParameterWaitsUntilTheFirstChangeHasSettled)
{
    // Each write posts its task only when the parameter is applied; b stays dirty because a's
    // pending task and crossfade keep the effect not ready.
    fx.a.UpdateValue(1.0f);
    fx.b.UpdateValue(1.0f);
    fx.Run(32);
    EXPECT_EQ(fx.Take(), (Trace{"task a", "start", "interp 32"}));
    EXPECT_TRUE(fx.b.IsDirty());
    fx.Run(32); // b is still held: the crossfade runs at the block's start
    EXPECT_EQ(fx.Take(), (Trace{"interp 16", "end", "plain 16"}));
    EXPECT_TRUE(fx.b.IsDirty());
    fx.Run(32);
    EXPECT_EQ(fx.Take(), (Trace{"task b", "start", "interp 32"}));
    EXPECT_FALSE(fx.b.IsDirty());
}

TEST_F(Streaming, ResetDuringACrossfadeFinishesEverythingWithoutAudio)
{
    fx.EnqueueTask(SwitchFx::TaskA);
    fx.EnqueueTask(SwitchFx::TaskB);
    fx.Run(16);
    fx.Take();
    // Reset in the middle of a crossfade ends it, and the waiting task runs at once, so nothing is
    // left queued.
    fx.Reset();
    // The waiting task runs without a crossfade; its StartInterp starts nothing.
    EXPECT_EQ(fx.Take(), (Trace{"end", "task b"}));
    EXPECT_FALSE(fx.IsStreaming());
    EXPECT_FALSE(fx.IsInterpRunning());
    EXPECT_EQ(fx.GetNumQueuedTasks(), 0u);
    EXPECT_TRUE(fx.SetInterpolationEnable(true)) << "the setting is restored";
    EXPECT_EQ(fx.GetSampleCount(), 0u);
    fx.Run(8);
    EXPECT_EQ(fx.Take(), (Trace{"plain 8"})) << "no stale start";
}

TEST(InterpFx, TasksRunAtOnceWhenNotInterpolating)
{
    SwitchFx fx;
    fx.EnqueueTask(SwitchFx::TaskA);
    EXPECT_EQ(fx.Take(), (Trace{"task a"})) << "not streaming yet";
    EXPECT_FALSE(fx.IsInterpRunning());

    fx.Run(4);
    fx.SetInterpolationEnable(false);
    fx.Take();
    fx.EnqueueTask(SwitchFx::TaskB);
    EXPECT_EQ(fx.Take(), (Trace{"task b"})) << "interpolation switched off";
    EXPECT_FALSE(fx.IsInterpRunning());
}

TEST(InterpFx, InterpLengthAndItsInverse)
{
    // A length of 0 gives an inverse of 0 rather than an infinite one.
    SwitchFx fx(0);
    EXPECT_EQ(fx.GetInvInterpLen(), 0.0f);
    fx.SetInterpLen(64);
    EXPECT_EQ(fx.GetInterpLen(), 64u);
    EXPECT_FLOAT_EQ(fx.GetInvInterpLen(), 1.0f / 64.0f);
}

namespace
{
int gAllocs = 0;
// Counts every allocation made through the library hook.
void* CountingAlloc(size_t n)
{
    ++gAllocs;
    return std::malloc(n);
}
void* NoMemory(size_t)
{
    return nullptr;
}
void Noop(InterpFx*) {}

struct AllocHooks : Streaming
{
    // Clears the allocator hook a test installed, so it does not reach later tests.
    void TearDown() override { SetLibAllocFn(nullptr); }
};
} // namespace

TEST_F(AllocHooks, QueueHasRoomForABurstOfTasksWithoutAllocating)
{
    SetLibAllocFn(CountingAlloc);
    gAllocs = 0;
    // Exactly kInterpFxTaskRoom tasks must fit without any allocation.
    for (unsigned i = 0; i < kInterpFxTaskRoom; ++i)
        fx.EnqueueTask(Noop);
    // Noop tasks start no crossfade, so one block drains the whole queue.
    fx.Run(64);
    EXPECT_EQ(gAllocs, 0);
    EXPECT_EQ(fx.GetNumQueuedTasks(), 0u);
}

TEST_F(AllocHooks, TaskThatCannotBeQueuedRunsAtOnce)
{
    LogCapture log;
    gKoLogLevel = 2;
    for (unsigned i = 0; i < kInterpFxTaskRoom; ++i)
        fx.EnqueueTask(Noop);
    SetLibAllocFn(NoMemory);
    // With the queue full and allocation failing, the task runs immediately, one "array full" line
    // is logged, and the queue keeps its size.
    fx.EnqueueTask(SwitchFx::TaskA);
    EXPECT_EQ(fx.Take(), (Trace{"task a"}));
    EXPECT_EQ(CountLines(log.lines, "array full"), 1);
    EXPECT_EQ(fx.GetNumQueuedTasks(), kInterpFxTaskRoom);
}
