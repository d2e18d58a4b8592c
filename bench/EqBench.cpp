#include "BenchBlock.h"
#include "eq/Eq2.h"
#include "eq/EqDesign2.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr uint64_t kBlock = 512;

// A stereo block of a quiet signal, processed in place: the filter's output
// feeds the next block, as a band in a chain would see it.
struct StereoBlock
{
    std::vector<float> l, r;
    float* chans[2];
    StereoBlock() : l(kBlock), r(kBlock)
    {
        for (uint64_t i = 0; i < kBlock; ++i)
        {
            l[i] = 0.25f * static_cast<float>(i % 17) / 17.0f - 0.125f;
            r[i] = -l[i];
        }
        chans[0] = l.data();
        chans[1] = r.data();
    }
};

struct StereoBand
{
    Eq2* eq = Eq2New(kEq2Parametric, 2);
    StereoBand()
    {
        const Eq2Param flat = {48000.0f, 1000.0f, 1.0f, 0.0f, 1.0f};
        Eq2SetParam(eq, &flat, 0);
        Eq2SetInterp(eq, kBlock);
    }
    ~StereoBand() { Eq2Delete(eq); }
};

// A steady band: the cost of the section itself.
void BM_Eq2ProcSteady(benchmark::State& state)
{
    StereoBlock b;
    StereoBand band;
    BenchEveryBlock(state, kBlock, [&] { Eq2Proc(band.eq, b.chans, b.chans, kBlock); });
}
BENCHMARK(BM_Eq2ProcSteady);

// Every block changes the band back or forth between two settings.
void Alternate(benchmark::State& state, Eq2Param a, Eq2Param b)
{
    StereoBlock blk;
    StereoBand band;
    bool toA = false;
    BenchEveryBlock(state, kBlock,
                    [&]
                    {
                        toA = !toA;
                        Eq2SetParam(band.eq, toA ? &a : &b, 1);
                        Eq2Proc(band.eq, blk.chans, blk.chans, kBlock);
                    });
}

// A sweep to a slightly different gain: the path of automation.
BENCHMARK_CAPTURE(Alternate, Eq2ProcSweep, Eq2Param{48000.0f, 1000.0f, 1.0f, 1.0f, 1.0f},
                  Eq2Param{48000.0f, 1000.0f, 1.0f, -1.0f, 1.0f});
// A crossfade to another frequency: two sections run at once.
BENCHMARK_CAPTURE(Alternate, Eq2ProcCrossfade, Eq2Param{48000.0f, 1000.0f, 1.0f, 0.0f, 1.0f},
                  Eq2Param{48000.0f, 4000.0f, 1.0f, 0.0f, 1.0f});
} // namespace
