#include "MaxiDither.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr unsigned long kBlock = 512;
constexpr int kShape4Ultra = 8; // every shaping shape has the rate's full tap count

// Stereo word-length reduction to 16 bits with the longest filter of the rate;
// reports the time per stereo frame.
void BM_MaxiDitherStereo(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    MaxiDither* d = MaxiDitherNew(2, rate);
    MaxiDitherReset(d);
    MaxiDitherSetEnable(d, 1.0f);
    MaxiDitherSetShape(d, static_cast<float>(kShape4Ultra));
    std::vector<float> l(kBlock), r(kBlock);
    for (unsigned long i = 0; i < kBlock; ++i)
    {
        l[i] = 0.5f * static_cast<float>(i % 101) / 101.0f - 0.25f;
        r[i] = -l[i];
    }
    float* chans[2] = {l.data(), r.data()};
    for (auto _ : state)
    {
        // In place, block after block: the samples stay within the word, and
        // the dither keeps every block different.
        MaxiDitherProcess(d, chans, kBlock);
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kBlock),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["taps"] = d->fir[0]->activeOrder + 1;
    MaxiDitherDelete(d);
}
BENCHMARK(BM_MaxiDitherStereo)->Arg(44100)->Arg(96000);
} // namespace
