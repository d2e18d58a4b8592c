// What the effect framework itself costs per block on the render thread: the
// container's guard and timing, the walk over ten parameters, the hand-over
// of a pending value, and a queued switching task with its crossfade.
#include "fx/FxInterp.h"
#include "fx/KofxC.h"
#include "fx/KofxContext.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int kParams = 10;
constexpr unsigned long kBlock = 512;

struct EmptyFx : InterpFx
{
    EmptyFx(float rate) : InterpFx(rate, 2, 2, "empty")
    {
        interpLen = 48;
        for (int i = 0; i < kParams; ++i)
            params[i].Init(this, "p", 0.0f, 1.0f, 0.0f, i == 0 ? OnSwitch : nullptr, false);
    }
    void ProcessInterp(float** in, float**, unsigned long) override
    {
        benchmark::DoNotOptimize(in[0][0]);
    }
    void ProcessNoInterp(float** in, float**, unsigned long) override
    {
        benchmark::DoNotOptimize(in[0][0]);
    }
    static void OnSwitch(FxParam*, Fx* fx)
    {
        static_cast<InterpFx*>(fx)->EnqueueTask([](InterpFx* f) { f->StartInterp(); });
    }

    FxParam params[kParams];
};

struct EmptyC : KofxC
{
    EmptyC() : KofxC(kParams) {}
    bool CreateEffect(KofxContext* c) override
    {
        context = c;
        auto* e = new EmptyFx(c->sampleRate);
        fx = e;
        for (int i = 0; i < kParams; ++i)
            params[i].Init("p", nullptr, 0, &e->params[i]);
        return true;
    }
};

// Writes parameter `which` every block, alternating 0 and 1; -1 writes none.
void RunBlocks(benchmark::State& state, int which)
{
    EmptyC kofx;
    kofx.CreateEffect(kofx.MakeContext());
    static float left[kBlock], right[kBlock];
    float* chans[2] = {left, right};
    float v = 0.0f;
    for (auto _ : state)
    {
        if (which >= 0)
        {
            v = 1.0f - v;
            kofx.GetParamPtr(which)->SetValue(v);
        }
        kofx.Process(chans, chans, kBlock);
    }
}
} // namespace

static void BM_BlockNoChange(benchmark::State& state)
{
    RunBlocks(state, -1);
}
BENCHMARK(BM_BlockNoChange);

static void BM_BlockWithHandOver(benchmark::State& state)
{
    RunBlocks(state, 5);
}
BENCHMARK(BM_BlockWithHandOver);

static void BM_BlockWithSwitchAndCrossfade(benchmark::State& state)
{
    RunBlocks(state, 0);
}
BENCHMARK(BM_BlockWithSwitchAndCrossfade);
