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
    // Runs blocks until every handed-over value has been applied.
    void SettleUpdates()
    {
        while (!IsReadyForUpdates() || level.IsDirty() || toggle.IsDirty())
            Block();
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

    // Once the writers are done, the view and the effect agree, and a later
    // value set is the one that applies.
    fx.SettleUpdates();
    EXPECT_EQ(fx.level.value, levelView.GetValue());
    levelView.SetValue(kTop);
    fx.SettleUpdates();
    EXPECT_EQ(fx.level.value, kTop);
    EXPECT_FALSE(fx.level.IsDirty());
    EXPECT_EQ(levelView.GetValue(), kTop);
}

TEST(FxParamHandOver, TwoWritersLeaveViewAndEffectAgreeing)
{
    // A user moving a control while automation arrives: two threads write the
    // same view at once, round after round. Whoever wins, once both are done
    // the effect must apply what the view shows.
    HandOverFx fx;
    // The set callback runs between the view's update and the hand-over: a
    // slow one (the latency callback logs) widens the window the writers
    // race through.
    FxUIParam view("Level", nullptr, 0, &fx.level, nullptr,
                   [](FxUIParam*, void*, float) { std::this_thread::yield(); });
    constexpr int kRounds = 20000;
    std::atomic<int> round{-1};
    std::atomic<int> done{0};
    auto writer = [&](int w)
    {
        for (int r = 0; r < kRounds; ++r)
        {
            while (round.load() < r)
                std::this_thread::yield();
            view.SetValue(Written(w, r % kWritesEach));
            done.fetch_add(1);
        }
    };
    std::thread a(writer, 0);
    std::thread b(writer, 1);
    int disagreements = 0;
    for (int r = 0; r < kRounds; ++r)
    {
        round.store(r);
        while (done.load() < 2 * (r + 1))
            std::this_thread::yield();
        fx.SettleUpdates();
        if (fx.level.value != view.GetValue())
            ++disagreements;
    }
    a.join();
    b.join();
    EXPECT_EQ(disagreements, 0) << "of " << kRounds << " rounds";
}
