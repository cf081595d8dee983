// Corpus: 1 MiB of mixed ASCII, Latin-1 and emoji text, as item files carry.
#include "base/utf8.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string mixed_text(std::size_t bytes)
{
    const std::string line = "- [ ] Crème brûlée for the team \xF0\x9F\x8E\x89 and a plain ASCII tail\n";
    std::string text;
    while (text.size() < bytes) text += line;
    return text;
}

void BM_ValidPrefix(benchmark::State& state)
{
    const std::string text = mixed_text(1 << 20);
    for (auto _ : state) benchmark::DoNotOptimize(agendo::utf8::valid_prefix_length(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ValidPrefix);

}  // namespace
