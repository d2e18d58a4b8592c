#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

// Times one call of fn per block of blockLen samples and reports samples per
// second per channel.
template <typename Fn>
void BenchEveryBlock(benchmark::State& state, uint64_t blockLen, Fn fn)
{
    for (auto _ : state)
    {
        fn();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * blockLen));
}
