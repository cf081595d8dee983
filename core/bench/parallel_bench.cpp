#include "repo/scan/parallel.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace {

// What a spread itself costs: a walk spreads some eighty times per call, most of them small.
void BM_SpreadOfSixteenSmallCalls(benchmark::State& state)
{
    for (auto _ : state) {
        agendo::scan::parallel_for(16, [](std::size_t i) {
            volatile std::size_t sum = 0;
            for (std::size_t j = 0; j < 2000; ++j) sum = sum + i;
        }, 1);
    }
}
BENCHMARK(BM_SpreadOfSixteenSmallCalls)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

}  // namespace
