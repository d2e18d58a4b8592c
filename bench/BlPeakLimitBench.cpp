#include "BlPeakLimit.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// The limiter's cost per stereo frame at 48 kHz in 512-sample blocks, as a
// host would call it. The "frame" counter is the time per stereo frame.

namespace
{
constexpr float kRate = 48000.0f;
constexpr int kChans = 2;
constexpr uint64_t kBlock = 512;
constexpr int kBlocks = 64; // a varied stretch of signal, cycled

struct Stereo
{
    std::vector<float> data[kChans];
    float* ptrs[kChans];
    explicit Stereo(size_t len)
    {
        for (int ch = 0; ch < kChans; ++ch)
        {
            data[ch].assign(len, 0.0f);
            ptrs[ch] = data[ch].data();
        }
    }
};

// Uniform noise of the given level from a fixed seed.
Stereo Noise(float level, size_t len)
{
    Stereo s(len);
    uint32_t r = 12345;
    for (int ch = 0; ch < kChans; ++ch)
        for (float& x : s.data[ch])
        {
            r = r * 1664525u + 1013904223u;
            x = level * ((float)(r >> 8) * (2.0f / 16777216.0f) - 1.0f);
        }
    return s;
}

void Run(benchmark::State& state, BlPeakLimit* lim, Stereo& in)
{
    Stereo out(kBlock);
    int block = 0;
    for (auto _ : state)
    {
        float* ip[kChans] = {in.ptrs[0] + block * kBlock, in.ptrs[1] + block * kBlock};
        BlPeakLimitProcess(lim, ip, out.ptrs, kBlock);
        benchmark::DoNotOptimize(out.ptrs[0][0]);
        block = (block + 1) % kBlocks;
    }
    state.counters["frame"] =
        benchmark::Counter((double)kBlock, benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
    BlPeakLimitDelete(lim);
}

// One peak, then quiet material: the envelope stays in its release for good.
void BM_SteadyRelease(benchmark::State& state)
{
    BlPeakLimit* lim = BlPeakLimitNew(kRate, kChans);
    Stereo in = Noise(0.1f, kBlock * kBlocks);
    Stereo peak(kBlock);
    peak.data[0][0] = peak.data[1][0] = 8.0f;
    BlPeakLimitProcess(lim, peak.ptrs, peak.ptrs, kBlock);
    Run(state, lim, in);
}
BENCHMARK(BM_SteadyRelease);

// Loud noise 6 dB into the limiter: attacks, holds and releases all the time.
void BM_ConstantLimiting(benchmark::State& state)
{
    BlPeakLimit* lim = BlPeakLimitNew(kRate, kChans);
    BlPeakLimitSetThresh(lim, -6.0f, false);
    Stereo in = Noise(1.0f, kBlock * kBlocks);
    Run(state, lim, in);
}
BENCHMARK(BM_ConstantLimiting);
} // namespace
