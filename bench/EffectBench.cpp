// The whole effect as the host drives it: stereo at 48 kHz in 512-sample
// blocks through KofxC::Process, limiter on and dither with the default
// shape. The "frame" counter is the time per stereo frame. The same blocks
// through the effect's steady path alone show what the framework adds (the
// denormal guard, block timing, the parameter walk, the task queue).
#include "BenchBlock.h"
#include "KoMaxiC.h"
#include "VavoRe.h"
#include "fx/KofxContext.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kChans = 2;
constexpr uint64_t kBlock = 512;
constexpr int kBlocks = 64; // a varied stretch of signal, cycled

// Uniform noise at half scale from a fixed seed: with the default threshold
// the limiter reduces its peaks now and then, as on a loud master.
struct Source
{
    std::vector<float> data[kChans];
    std::vector<float> out[kChans];
    Source()
    {
        uint32_t r = 12345;
        for (int ch = 0; ch < kChans; ++ch)
        {
            data[ch].resize(kBlock * kBlocks);
            out[ch].resize(kBlock);
            for (float& x : data[ch])
            {
                r = r * 1664525u + 1013904223u;
                x = 0.5f * ((float)(r >> 8) * (2.0f / 16777216.0f) - 1.0f);
            }
        }
    }
};

struct Bench
{
    KoMaxiC kofx;
    Source src;
    int block = 0;
    float* in[kChans];
    float* out[kChans];

    Bench()
    {
        KofxContext* c = kofx.MakeContext();
        c->sampleRate = kRate;
        kofx.CreateEffect(c);
    }
    // The next block's channel pointers.
    void Next()
    {
        for (int ch = 0; ch < kChans; ++ch)
        {
            in[ch] = src.data[ch].data() + block * kBlock;
            out[ch] = src.out[ch].data();
        }
        block = (block + 1) % kBlocks;
    }
};

void FrameCounter(benchmark::State& state)
{
    state.counters["frame"] =
        benchmark::Counter((double)kBlock, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

void BM_EffectThroughContainer(benchmark::State& state)
{
    Bench b;
    BenchEveryBlock(state, kBlock,
                    [&]
                    {
                        b.Next();
                        b.kofx.Process(b.in, b.out, kBlock);
                    });
    FrameCounter(state);
}
BENCHMARK(BM_EffectThroughContainer);

// The steady path alone: what the effect's own DSP costs.
void BM_EffectSteadyPathOnly(benchmark::State& state)
{
    Bench b;
    b.Next();
    b.kofx.Process(b.in, b.out, kBlock); // parameters applied, streaming
    VavoRe* fx = b.kofx.GetEffect();
    BenchEveryBlock(state, kBlock,
                    [&]
                    {
                        b.Next();
                        fx->ProcessNoInterp(b.in, b.out, kBlock);
                    });
    FrameCounter(state);
}
BENCHMARK(BM_EffectSteadyPathOnly);

// A threshold move handed over every block, as under host automation.
void BM_EffectWithAutomation(benchmark::State& state)
{
    Bench b;
    FxUIParam* thresh = b.kofx.GetParamPtr(kVavoThresh);
    float v = -6.0f;
    BenchEveryBlock(state, kBlock,
                    [&]
                    {
                        v = v < -6.5f ? -6.0f : v - 0.01f;
                        thresh->SetValue(v);
                        b.Next();
                        b.kofx.Process(b.in, b.out, kBlock);
                    });
    FrameCounter(state);
}
BENCHMARK(BM_EffectWithAutomation);
} // namespace
