#include "fx/FxInterp.h"
#include "fx/FxUIParam.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
constexpr int kWriters = 3;
constexpr int kWritesEach = 20000;
constexpr float kTop = kWriters * kWritesEach;

// Writer k writes k, k + kWriters, k + 2 kWriters, ...: every value tells who
// wrote it and in which order.
float Written(int writer, int i)
{
    return static_cast<float>(writer + kWriters * i);
}

// An interpolating effect with a plain "level" and a "switch" whose changes
// start crossfades, so values also wait behind the readiness gate. Its
// callbacks run on the processing thread and record into room made up front.
struct HandOverFx : InterpFx
{
    HandOverFx() : InterpFx(48000.0f, 2, 2, "handover")
    {
        SetInterpLen(16);
        level.Init(this, "level", 0.0f, kTop, 0.0f, &HandOverFx::OnLevel, false);
        toggle.Init(this, "switch", 0.0f, 1.0f, 0.0f, &HandOverFx::OnSwitch, false);
        applied.reserve(kWriters * kWritesEach + 1);
    }
    void ProcessInterp(float**, float**, unsigned long n) override { interpSamples += n; }
    void ProcessNoInterp(float**, float**, unsigned long) override {}

    static void OnLevel(FxParam* p, Fx* fx)
    {
        static_cast<HandOverFx*>(fx)->applied.push_back(p->value);
    }
    static void OnSwitch(FxParam*, Fx* fx)
    {
        static_cast<HandOverFx*>(fx)->EnqueueTask([](InterpFx* f) { f->StartInterp(); });
    }

    void Block()
    {
        float* none[kFxMaxChans] = {};
        Process(none, none, 64);
    }

    FxParam level;
    FxParam toggle;
    std::vector<float> applied;
    unsigned long interpSamples = 0;
};
} // namespace

TEST(FxParamHandOver, ConcurrentWritersNeverTearOrReorderAValue)
{
    HandOverFx fx;
    FxUIParam levelView("Level", nullptr, 0, &fx.level);
    FxUIParam switchView("Switch", nullptr, kFxUIParamDiscrete, &fx.toggle);
    fx.Block();

    std::atomic<bool> writing{true};
    std::thread render(
        [&]
        {
            while (writing.load())
                fx.Block();
        });
    std::thread editorTimer(
        [&]
        {
            float last = 0.0f;
            while (writing.load())
                last += levelView.GetCtlValue() + switchView.GetValue();
            EXPECT_GE(last, 0.0f);
        });
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back(
            [&, w]
            {
                for (int i = 0; i < kWritesEach; ++i)
                {
                    levelView.SetValue(Written(w, i));
                    if (i % 500 == 0)
                        switchView.SetCtlValue((i / 500) % 2 ? 1.0f : 0.0f);
                }
            });
    for (auto& t : writers)
        t.join();
    writing.store(false);
    render.join();
    editorTimer.join();

    // Each writer's values arrive whole and in the order it wrote them.
    int lastSeen[kWriters] = {-1, -1, -1};
    for (float v : fx.applied)
    {
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, kTop);
        const int n = static_cast<int>(v);
        ASSERT_EQ(static_cast<float>(n), v);
        const int writer = n % kWriters;
        const int index = n / kWriters;
        ASSERT_GT(index, lastSeen[writer]) << "writer " << writer;
        lastSeen[writer] = index;
    }
    EXPECT_GT(fx.interpSamples, 0u);

    // Once the writers are done, the last value set is the one that applies.
    levelView.SetValue(kTop);
    while (!fx.IsReadyForUpdates())
        fx.Block();
    fx.Block();
    EXPECT_EQ(fx.level.value, kTop);
    EXPECT_FALSE(fx.level.IsDirty());
    EXPECT_EQ(levelView.GetValue(), kTop);
}
