// Corpus: the whole self-test in a fresh private temporary repo, set-up and
// clean-up included, as `agendo-scoutry --selftest` runs it (aim: under 5 s).
#include "selftest/runner.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SelftestRun(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(agendo::selftest::run(std::nullopt));
}
BENCHMARK(BM_SelftestRun)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
