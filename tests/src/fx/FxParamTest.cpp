/*
 * Tests FxParam, which hands a value from a control thread to an effect. UpdateValue stores a
 * pending value and sets a dirty flag. The owning Fx then applies that value, clamped to the
 * range, at its next Process block through the parameter's callback. GateFx lets a test hold back
 * this hand-over by reporting itself not ready, and it records each value the callback sees, so a
 * test can check how many values were applied and in what order. Later tests cover the
 * control-value mapping, the growable parameter list, and a callback that sets up another
 * parameter in the middle of a block.
 */
#include "fx/FxParam.h"
#include "fx/Fx.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
// An effect whose readiness the test controls; it records every value its
// parameter's callback sees.
struct GateFx : Fx
{
    // A rate of 48 kHz with two inputs and two outputs; the channel counts play no part in these
    // tests.
    GateFx() : Fx(48000.0f, 2, 2, "gate") {}
    void ProcessBlock(float**, float**, unsigned long) override {}
    // Pending values are expected to stay pending while this returns false.
    bool IsReadyForUpdates() override { return ready; }

    void Block()
    {
        float* none[kFxMaxChans] = {};
        // Sixteen samples with null channels, since only the parameter hand-over is exercised.
        Process(none, none, 16);
    }

    bool ready = true;
    std::vector<float> seen;
};

void Record(FxParam* p, Fx* owner)
{
    // Callbacks get their owner as a plain Fx; the cast holds because every parameter here that
    // uses Record is owned by a GateFx.
    static_cast<GateFx*>(owner)->seen.push_back(p->value);
}

struct HandOver : testing::Test
{
    GateFx fx;
    // The range is -20 to 10 and the value starts at 0; false keeps the constructor from calling
    // Record.
    FxParam gain{&fx, "gain", -20.0f, 10.0f, 0.0f, Record, false};
};
} // namespace

TEST_F(HandOver, AppliesTheValueOnceClampedAtTheNextBlock)
{
    struct Case
    {
        float written;
        float applied;
    };
    // Writes out of range, including infinities, are expected to arrive at the nearest bound: +inf
    // becomes 10 and -inf becomes -20.
    const Case cases[] = {{5.0f, 5.0f},
                          {40.0f, 10.0f},
                          {-99.0f, -20.0f},
                          {std::numeric_limits<float>::infinity(), 10.0f},
                          {-std::numeric_limits<float>::infinity(), -20.0f}};
    for (const Case& c : cases)
    {
        fx.seen.clear();
        const float before = gain.value;
        gain.UpdateValue(c.written);
        EXPECT_TRUE(gain.IsDirty());
        EXPECT_EQ(gain.value, before) << "applied before the block";
        // The second block checks that a value is applied only once.
        fx.Block();
        fx.Block();
        ASSERT_EQ(fx.seen.size(), 1u) << c.written;
        EXPECT_FLOAT_EQ(fx.seen[0], c.applied);
        EXPECT_FALSE(gain.IsDirty());
    }
}

TEST_F(HandOver, CurrentValueTakesTheFlagWithoutACallback)
{
    gain.UpdateValue(0.0f);
    // Writing the value the parameter already holds still makes PropagateIfDirty return 1 and
    // clear the flag, but Record is not called.
    EXPECT_EQ(gain.PropagateIfDirty(), 1);
    EXPECT_TRUE(fx.seen.empty());
    EXPECT_FALSE(gain.IsDirty());
}

TEST_F(HandOver, LastOfSeveralWritesWins)
{
    // Each write replaces the pending value, so the one block applies only 3.
    gain.UpdateValue(1.0f);
    gain.UpdateValue(2.0f);
    gain.UpdateValue(3.0f);
    fx.Block();
    EXPECT_EQ(fx.seen, std::vector<float>{3.0f});
}

TEST_F(HandOver, StaysPendingWhileTheEffectIsNotReady)
{
    // While the effect is not ready, the pending 4 survives any number of blocks and value stays
    // at 0.
    fx.ready = false;
    gain.UpdateValue(4.0f);
    fx.Block();
    fx.Block();
    EXPECT_TRUE(fx.seen.empty());
    EXPECT_TRUE(gain.IsDirty());
    EXPECT_FLOAT_EQ(gain.value, 0.0f);

    fx.ready = true;
    fx.Block();
    EXPECT_EQ(fx.seen, std::vector<float>{4.0f});
}

TEST_F(HandOver, NaNNeverReachesTheAudioThread)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    gain.UpdateValue(6.0f);
    // A NaN given to UpdateValue is dropped, so the 6 stays pending.
    gain.UpdateValue(nan);
    fx.Block();
    EXPECT_EQ(fx.seen, std::vector<float>{6.0f}) << "the NaN must not displace the pending value";

    gain.SetValue(nan);
    EXPECT_FLOAT_EQ(gain.value, 6.0f);
    // A NaN stored directly behind UpdateValue's back is cleared by the block without reaching
    // value.
    gain.pendingValue.store(nan);
    gain.SetDirtyFlag(1);
    fx.Block();
    EXPECT_FLOAT_EQ(gain.value, 6.0f);
    EXPECT_FALSE(gain.IsDirty());
}

TEST_F(HandOver, SetValueOnTheAudioThreadClampsAndLeavesThePendingValue)
{
    gain.UpdateValue(7.0f);
    // Both SetValue calls end at the bound 10 and produce one callback between them, while the
    // pending 7 and its flag wait for the next block.
    gain.SetValue(25.0f);
    EXPECT_FLOAT_EQ(gain.value, 10.0f);
    gain.SetValue(10.0f);
    EXPECT_EQ(fx.seen, std::vector<float>{10.0f});
    EXPECT_TRUE(gain.IsDirty());
    EXPECT_FLOAT_EQ(gain.pendingValue.load(), 7.0f);
}

TEST(FxParam, InitCallsBackOnceOnlyWhenAsked)
{
    GateFx fx;
    FxParam quiet(&fx, "quiet", 0.0f, 1.0f, 0.25f, Record, false);
    EXPECT_TRUE(fx.seen.empty());
    // true makes the constructor call Record once, and the pending value starts at the default.
    FxParam loud(&fx, "loud", 0.0f, 1.0f, 0.75f, Record, true);
    EXPECT_EQ(fx.seen, std::vector<float>{0.75f});
    EXPECT_FLOAT_EQ(loud.pendingValue.load(), 0.75f);
    EXPECT_EQ(fx.GetName(), std::string("gate"));

    // With a null owner, name and callback the name reads as empty.
    FxParam orphan(nullptr, nullptr, 0.0f, 1.0f, 0.0f, nullptr, true);
    EXPECT_STREQ(orphan.name, "");
    orphan.UpdateValue(0.5f);
    EXPECT_EQ(orphan.PropagateIfDirty(), 1) << "without an owner the value is always taken";
}

TEST(FxParam, ControlValueOfAnEmptyRangeIsZero)
{
    // With min equal to max there is no span, and the control value is expected to be 0.
    FxParam p(nullptr, "p", 2.0f, 2.0f, 2.0f, nullptr, false);
    EXPECT_EQ(p.GetCtlValue(), 0.0f);
    p.SetMax(6.0f);
    EXPECT_FLOAT_EQ(p.GetCtlValue(), 0.0f);
    // In the range 2 to 6, the value 5 maps to (5 - 2) / 4 = 0.75.
    p.SetValue(5.0f);
    EXPECT_FLOAT_EQ(p.GetCtlValue(), 0.75f);
}

TEST(FxParamList, GrowsFindsAndRefusesBadIndexes)
{
    // Forty parameters go into a list built with room for one, so AddParam must grow it, and each
    // call returns the new index.
    std::vector<FxParam> many(40);
    char names[40][16];
    FxParamList list("list", 1);
    for (int i = 0; i < 40; ++i)
    {
        std::snprintf(names[i], sizeof names[i], "p%d", i);
        many[i].Init(nullptr, names[i], 0.0f, 1.0f, 0.0f, nullptr, false);
        EXPECT_EQ(list.AddParam(&many[i]), i);
    }
    EXPECT_EQ(list.GetNumParam(), 40);
    EXPECT_EQ(list.GetParam(39), &many[39]);
    EXPECT_EQ(list.FindParam("p17"), &many[17]);
    EXPECT_EQ(list.FindParam("nope"), nullptr);
    EXPECT_EQ(list.GetParam(-1), nullptr);
    EXPECT_EQ(list.GetParam(40), nullptr);
    EXPECT_EQ(list.AddParam(nullptr), -1);
}

namespace
{
// A callback that adds a parameter of its own the first time it runs.
struct GrowingFx : Fx
{
    GrowingFx() : Fx(48000.0f, 1, 1, "grow") {}
    void ProcessBlock(float**, float**, unsigned long) override {}
    FxParam first;
    FxParam late;
    int lateCalls = 0;
};

// The first parameter's callback sets up late and gives it a pending value while the effect is
// already walking its parameters.
void AddLate(FxParam*, Fx* owner)
{
    auto* fx = static_cast<GrowingFx*>(owner);
    fx->late.Init(
        fx, "late", 0.0f, 1.0f, 0.0f,
        [](FxParam*, Fx* o) { ++static_cast<GrowingFx*>(o)->lateCalls; }, false);
    fx->late.UpdateValue(1.0f);
}
} // namespace

TEST(FxParam, ParameterAddedByACallbackIsWalkedInTheSameBlock)
{
    GrowingFx fx;
    fx.first.Init(&fx, "first", 0.0f, 1.0f, 0.0f, AddLate, false);
    fx.first.UpdateValue(1.0f);
    float* none[kFxMaxChans] = {};
    // The test expects late's callback to run in this same block, even though late was added
    // during the walk.
    fx.Process(none, none, 8);
    EXPECT_EQ(fx.lateCalls, 1);
}
