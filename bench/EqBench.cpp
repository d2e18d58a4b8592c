#include "Eq2.h"
#include "EqDesign2.h"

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
    Eq2Param params = {48000.0f, 1000.0f, 1.0f, 0.0f, 1.0f};
    StereoBand()
    {
        Eq2SetParam(eq, &params, 0);
        Eq2SetInterp(eq, kBlock);
    }
    ~StereoBand() { Eq2Delete(eq); }
};

// Times one call per block and reports samples per second per channel.
template <typename Fn>
void EveryBlock(benchmark::State& state, Fn fn)
{
    for (auto _ : state)
    {
        fn();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kBlock));
}

// A steady band: the cost of the section itself.
void BM_Eq2ProcSteady(benchmark::State& state)
{
    StereoBlock b;
    StereoBand band;
    EveryBlock(state, [&] { Eq2Proc(band.eq, b.chans, b.chans, kBlock); });
}
BENCHMARK(BM_Eq2ProcSteady);

// Every block sweeps to a slightly different gain: the path of automation.
void BM_Eq2ProcSweep(benchmark::State& state)
{
    StereoBlock b;
    StereoBand band;
    bool up = false;
    EveryBlock(state,
               [&]
               {
                   band.params.gainDb = up ? 1.0f : -1.0f;
                   up = !up;
                   Eq2SetParam(band.eq, &band.params, 1);
                   Eq2Proc(band.eq, b.chans, b.chans, kBlock);
               });
}
BENCHMARK(BM_Eq2ProcSweep);

// Every block crossfades to another frequency: two sections run at once.
void BM_Eq2ProcCrossfade(benchmark::State& state)
{
    StereoBlock b;
    StereoBand band;
    bool up = false;
    EveryBlock(state,
               [&]
               {
                   band.params.freq = up ? 1000.0f : 4000.0f;
                   up = !up;
                   Eq2SetParam(band.eq, &band.params, 1);
                   Eq2Proc(band.eq, b.chans, b.chans, kBlock);
               });
}
BENCHMARK(BM_Eq2ProcCrossfade);
} // namespace
