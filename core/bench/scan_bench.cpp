// Corpus: the generated 10,000-item repo of generated_repo.h, made once per
// run. The file system's cache is warm. "FreshRepo" benchmarks open the repo
// anew for each run, so its caches start empty and its change journal's
// thread starts placing watches during the run (one per folder); the others
// keep one repo, whose caches are filled and whose journal watches after the
// first runs.
//
// Baseline: opening every item file and reading its first 4 KiB, timed
// between the iterations of each benchmark; "x_baseline" is the ratio.
#include "generated_repo.h"
#include "repo/repo.h"
#include "base/files.h"
#include "watcher/watcher.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class ScanRepo {
public:
    ScanRepo() : generated_("scan-bench"), repo_(agendo::AgendoRepo::open(generated_.root().string())) {}

    const agendo::AgendoRepo& repo() const { return *repo_; }
    const std::vector<fs::path>& item_files() const { return generated_.item_files(); }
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
// `prepare` runs untimed before each run of `work`.
template <typename Work, typename Prepare>
void run_against_baseline(benchmark::State& state, Work work, Prepare prepare)
{
    const ScanRepo& repo = generated();
    // Warm: the caches filled, and the repo's change journal watching and vouching.
    for (int call = 0; call < 3; ++call) work(repo);
    repo.repo().finish_arming();
    for (int call = 0; call < 2; ++call) work(repo);
    double work_seconds = 0;
    double baseline_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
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

template <typename Work>
void run_against_baseline(benchmark::State& state, Work work)
{
    run_against_baseline(state, work, [] {});
}

// What the user interface does after each change: the tree, the open folder's list, the duplicate ids.
void refresh(const agendo::AgendoRepo& repo)
{
    benchmark::DoNotOptimize(repo.scan());
    benchmark::DoNotOptimize(repo.list_items("work-07"));
    benchmark::DoNotOptimize(repo.duplicate_ids());
}

std::shared_ptr<agendo::AgendoRepo> fresh(const ScanRepo& generated)
{
    return agendo::AgendoRepo::open(generated.repo().root());
}

void BM_BaselineReadFirst4KiBOfEveryItem(benchmark::State& state)
{
    run_against_baseline(state, [](const ScanRepo& repo) { benchmark::DoNotOptimize(repo.read_first_4_kib()); });
}
BENCHMARK(BM_BaselineReadFirst4KiBOfEveryItem)->Unit(benchmark::kMillisecond);

void BM_ScanListOneFolderDuplicateIds(benchmark::State& state)
{
    run_against_baseline(state, [](const ScanRepo& generated) { refresh(generated.repo()); });
}
BENCHMARK(BM_ScanListOneFolderDuplicateIds)->Unit(benchmark::kMillisecond);

void BM_ScanListOneFolderDuplicateIdsFreshRepo(benchmark::State& state)
{
    run_against_baseline(state, [](const ScanRepo& generated) { refresh(*fresh(generated)); });
}
BENCHMARK(BM_ScanListOneFolderDuplicateIdsFreshRepo)->Unit(benchmark::kMillisecond);

// One item of the open folder rewritten before each refresh, as the user's edit.
void BM_ScanListOneFolderDuplicateIdsOneItemChanged(benchmark::State& state)
{
    const ScanRepo& generated_repo = generated();
    const fs::path changed = generated_repo.item_files()[7 * agendo::bench::GeneratedRepo::items_per_folder];
    const std::string original = agendo::util::read(changed);
    bool edited = false;
    run_against_baseline(
        state, [](const ScanRepo& generated) { refresh(generated.repo()); },
        [&] {
            edited = !edited;
            std::string text = original;
            if (edited) text.back() = ' ';  // same size, another text
            std::ofstream(changed, std::ios::binary).write(text.data(), std::streamsize(text.size()));
        });
    std::ofstream(changed, std::ios::binary).write(original.data(), std::streamsize(original.size()));
}
BENCHMARK(BM_ScanListOneFolderDuplicateIdsOneItemChanged)->Unit(benchmark::kMillisecond);

void BM_AllItemsOpen(benchmark::State& state)
{
    run_against_baseline(state, [](const ScanRepo& generated) {
        benchmark::DoNotOptimize(generated.repo().all_items(agendo::ItemFilter::Open));
    });
}
BENCHMARK(BM_AllItemsOpen)->Unit(benchmark::kMillisecond);

void BM_AllItemsOpenFreshRepo(benchmark::State& state)
{
    run_against_baseline(state, [](const ScanRepo& generated) {
        benchmark::DoNotOptimize(fresh(generated)->all_items(agendo::ItemFilter::Open));
    });
}
BENCHMARK(BM_AllItemsOpenFreshRepo)->Unit(benchmark::kMillisecond);

// What one repo object keeps for the generated repo once warm (caches, kept
// walks, the journal's watches): the growth of the heap in use, in KiB.
void BM_WarmRepoMemory(benchmark::State& state)
{
    const ScanRepo& generated_repo = generated();
    const auto heap_kib = [] { return double(::mallinfo2().uordblks) / 1024; };
    for (auto _ : state) {
        const double before = heap_kib();
        const auto repo = fresh(generated_repo);
        for (int call = 0; call < 4; ++call) {
            refresh(*repo);
            benchmark::DoNotOptimize(repo->all_items(agendo::ItemFilter::Open));
        }
        state.counters["kept_kib"] = heap_kib() - before;
    }
}
BENCHMARK(BM_WarmRepoMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Releasing a warm repo object, as a window closing does: its caller must not
// wait for the kernel to release the journal's watches.
void BM_FreeWarmRepo(benchmark::State& state)
{
    const ScanRepo& generated_repo = generated();
    double free_seconds = 0;
    double baseline_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto repo = fresh(generated_repo);
        for (int call = 0; call < 3; ++call) refresh(*repo);
        repo->finish_arming();
        refresh(*repo);
        auto start = Clock::now();
        repo.reset();
        free_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        benchmark::DoNotOptimize(generated_repo.read_first_4_kib());
        baseline_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["free_ms"] = free_seconds / double(state.iterations()) * 1000;
    state.counters["x_baseline"] = free_seconds / baseline_seconds;
}
BENCHMARK(BM_FreeWarmRepo)->Unit(benchmark::kMillisecond)->Iterations(3);

// The inotify watches the process holds, as /proc tells anyone who looks.
double watches_held()
{
    double held = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/self/fdinfo", error)) {
        std::ifstream info(entry.path());
        for (std::string line; std::getline(info, line);) held += line.starts_with("inotify wd:");
    }
    return held;
}

class Unheard : public agendo::RepoChangeListener {
public:
    void changed(std::vector<std::string>) override {}
};

// Watches a warm repo object's journal holds for the generated repo, and
// those of the application's watcher over the same repo.
void BM_WatchesUsed(benchmark::State& state)
{
    const ScanRepo& generated_repo = generated();
    for (auto _ : state) {
        const double before = watches_held();
        const auto repo = fresh(generated_repo);
        for (int call = 0; call < 3; ++call) refresh(*repo);
        repo->finish_arming();
        refresh(*repo);
        state.counters["journal"] = watches_held() - before;
        const double beside = watches_held();
        const auto watcher = agendo::RepoWatcher::start(generated_repo.repo().root(), std::make_shared<Unheard>());
        state.counters["watcher"] = watches_held() - beside;
        watcher->stop();
    }
}
BENCHMARK(BM_WatchesUsed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
