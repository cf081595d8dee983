// Corpus: the generated 10,000-item repo of generated_repo.h, made once per
// run. The cache is warm.
//
// Baseline: opening every item file and reading its first 4 KiB, timed
// between the iterations of each benchmark; "x_baseline" is the ratio.
#include "generated_repo.h"
#include "repo/repo.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

class ScanRepo {
public:
    ScanRepo() : generated_("scan-bench"), repo_(agendo::AgendoRepo::open(generated_.root().string())) {}

    const agendo::AgendoRepo& repo() const { return *repo_; }
    std::size_t read_first_4_kib() const { return generated_.read_first_4_kib(); }

private:
    agendo::bench::GeneratedRepo generated_;
    std::shared_ptr<agendo::AgendoRepo> repo_;
};

const ScanRepo& generated()
{
    static const ScanRepo repo;
    return repo;
}

// Runs `work` and the baseline alternately, each timed on its own, and
// reports both means and their ratio, so that both see the same machine state.
template <typename Work>
void run_against_baseline(benchmark::State& state, Work work)
{
    const ScanRepo& repo = generated();
    work(repo);  // warm the cache
    double work_seconds = 0;
    double baseline_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        work(repo);
        work_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        start = Clock::now();
        benchmark::DoNotOptimize(repo.read_first_4_kib());
        baseline_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["baseline_ms"] = baseline_seconds / iterations * 1000;
    state.counters["x_baseline"] = work_seconds / baseline_seconds;
}

void BM_BaselineReadFirst4KiBOfEveryItem(benchmark::State& state)
{
    run_against_baseline(state, [](const ScanRepo& repo) { benchmark::DoNotOptimize(repo.read_first_4_kib()); });
}
BENCHMARK(BM_BaselineReadFirst4KiBOfEveryItem)->Unit(benchmark::kMillisecond);

// What the user interface does after each change: the tree, the open folder's list, the duplicate ids.
void BM_ScanListOneFolderDuplicateIds(benchmark::State& state)
{
    run_against_baseline(state, [](const ScanRepo& generated) {
        const agendo::AgendoRepo& repo = generated.repo();
        benchmark::DoNotOptimize(repo.scan());
        benchmark::DoNotOptimize(repo.list_items("work-07"));
        benchmark::DoNotOptimize(repo.duplicate_ids());
    });
}
BENCHMARK(BM_ScanListOneFolderDuplicateIds)->Unit(benchmark::kMillisecond);

void BM_AllItemsOpen(benchmark::State& state)
{
    run_against_baseline(state, [](const ScanRepo& generated) {
        benchmark::DoNotOptimize(generated.repo().all_items(agendo::ItemFilter::Open));
    });
}
BENCHMARK(BM_AllItemsOpen)->Unit(benchmark::kMillisecond);

}  // namespace
