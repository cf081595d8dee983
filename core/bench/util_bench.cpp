// Corpus: a 4 KiB item file written over and over in a temporary folder (the
// flush to disk dominates), and a typical five-level item path for the path conversions.
#include "base/clock_random.h"
#include "base/files.h"
#include "base/paths.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void BM_WriteAtomic4KiB(benchmark::State& state)
{
    const agendo::test::TempFolder folder("util-bench");
    const fs::path target = folder.path() / "item.md";
    const std::string text(4096, 'x');
    for (auto _ : state) agendo::util::write_atomic(target, text);
}
BENCHMARK(BM_WriteAtomic4KiB)->Unit(benchmark::kMicrosecond);

void BM_ResolveThenRel(benchmark::State& state)
{
    const fs::path root = "/home/user/projects/repo";
    for (auto _ : state) {
        const fs::path path = agendo::util::resolve(root, ".plans/features/FEAT-brave-otter-7K2M-login/README.md");
        benchmark::DoNotOptimize(agendo::util::rel(root, path));
    }
}
BENCHMARK(BM_ResolveThenRel);

void BM_RandomU64Unseeded(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(agendo::util::unseeded_random_u64());
}
BENCHMARK(BM_RandomU64Unseeded);

}  // namespace
