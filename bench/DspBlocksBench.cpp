#include "BenchBlock.h"
#include "dsp/Gain.h"
#include "dsp/PeakDetect.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr uint64_t kBlock = 512;

// A stereo block of a quiet signal with an output block of its own, so that
// repeated gains never drive the input into denormals.
struct StereoBlock
{
    std::vector<float> l, r, ol, or_;
    float* chans[2];
    float* outs[2];
    StereoBlock() : l(kBlock), r(kBlock), ol(kBlock), or_(kBlock)
    {
        for (uint64_t i = 0; i < kBlock; ++i)
        {
            l[i] = 0.25f * static_cast<float>(i % 17) / 17.0f;
            r[i] = -l[i];
        }
        chans[0] = l.data();
        chans[1] = r.data();
        outs[0] = ol.data();
        outs[1] = or_.data();
    }
};

void BM_GainProc(benchmark::State& state)
{
    StereoBlock b;
    Gain g;
    GainInit(&g, 2);
    GainSetGain(&g, 1.0f);
    BenchEveryBlock(state, kBlock, [&] { GainProc(&g, b.chans, b.outs, kBlock); });
}
BENCHMARK(BM_GainProc);

// Every block runs a whole ramp: the path a gain change takes.
void BM_GainProcRamp(benchmark::State& state)
{
    StereoBlock b;
    Gain g;
    GainInit(&g, 2);
    GainSetInterp(&g, kBlock);
    bool up = false;
    BenchEveryBlock(state, kBlock,
                    [&]
                    {
                        GainUpdateGain(&g, up ? 1.0f : 0.999f);
                        up = !up;
                        GainProc(&g, b.chans, b.outs, kBlock);
                    });
}
BENCHMARK(BM_GainProcRamp);

void BM_PeakDetectProc(benchmark::State& state)
{
    StereoBlock b;
    PeakDetect* p = PeakDetectNew(2);
    BenchEveryBlock(state, kBlock, [&] { PeakDetectProc(p, b.chans, kBlock); });
    PeakDetectDelete(p);
}
BENCHMARK(BM_PeakDetectProc);
} // namespace
