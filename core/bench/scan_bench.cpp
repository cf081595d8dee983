// Corpus: the generated repos of generated_repo.h, of 10,000 and of 100,000
// items, each made once per run. The file system's cache is warm. "FreshRepo"
// benchmarks open the repo anew for each run, so its caches start empty and
// its change journal's thread starts placing watches during the run (one per
// folder); the others keep one repo, whose caches are filled and whose journal
// watches after the first runs. The 100,000-item benchmarks end in "100k".
//
// Baseline: opening every item file and reading its first 4 KiB, timed
// between the iterations of each benchmark; "x_baseline" is the ratio.
// "work_cpu_ms" is the processor time of all the process's threads during a
// run: on a loaded machine it varies far less than the time between start and end.
#include "generated_repo.h"
#include "repo/repo.h"
#include "repo/scan/change_journal.h"
#include "base/files.h"
#include "watcher/watcher.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class ScanRepo {
public:
    ScanRepo(std::string_view name, int items)
        : generated_(name, items), repo_(agendo::AgendoRepo::open(generated_.root().string()))
    {
    }

    const agendo::AgendoRepo& repo() const { return *repo_; }
    const std::vector<fs::path>& item_files() const { return generated_.item_files(); }
    std::size_t read_first_4_kib() const { return generated_.read_first_4_kib(); }

private:
    agendo::bench::GeneratedRepo generated_;
    std::shared_ptr<agendo::AgendoRepo> repo_;
};

template <int Items>
const ScanRepo& generated()
{
    static const ScanRepo repo(Items == 10000 ? "scan-bench" : "scan-bench-100k", Items);
    return repo;
}

// Processor time the process's threads have used, in seconds.
double process_cpu_seconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs `work` and the baseline alternately, each timed on its own, and
// reports both means and their ratio, so that both see the same machine state.
// `prepare` runs untimed before each run of `work`; `warm_calls` runs of it
// come first, untimed.
template <int Items, typename Work, typename Prepare>
void run_against_baseline(benchmark::State& state, Work work, Prepare prepare, int warm_calls = 3)
{
    const ScanRepo& repo = generated<Items>();
    // Warm: the caches filled, and the repo's change journal watching and vouching.
    for (int call = 0; call < warm_calls; ++call) work(repo);
    repo.repo().finish_arming();
    for (int call = 0; call < std::min(warm_calls, 2); ++call) work(repo);
    double work_seconds = 0;
    double work_cpu_seconds = 0;
    double baseline_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        const double cpu_start = process_cpu_seconds();
        auto start = Clock::now();
        work(repo);
        work_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        work_cpu_seconds += process_cpu_seconds() - cpu_start;
        state.PauseTiming();
        start = Clock::now();
        benchmark::DoNotOptimize(repo.read_first_4_kib());
        baseline_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["baseline_ms"] = baseline_seconds / iterations * 1000;
    state.counters["work_cpu_ms"] = work_cpu_seconds / iterations * 1000;
    state.counters["x_baseline"] = work_seconds / baseline_seconds;
}

template <int Items, typename Work>
void run_against_baseline(benchmark::State& state, Work work, int warm_calls = 3)
{
    run_against_baseline<Items>(state, work, [] {}, warm_calls);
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

// The inotify watches the process holds, as the kernel lists them.
double watches_in_process()
{
    double watches = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream info(fd.path());
        for (std::string line; std::getline(info, line);) watches += line.starts_with("inotify wd:") ? 1 : 0;
    }
    return watches;
}

double resident_mib()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

template <int Items>
void BM_BaselineReadFirst4KiBOfEveryItem(benchmark::State& state)
{
    run_against_baseline<Items>(state, [](const ScanRepo& repo) { benchmark::DoNotOptimize(repo.read_first_4_kib()); });
}

template <int Items>
void BM_ScanListOneFolderDuplicateIds(benchmark::State& state)
{
    run_against_baseline<Items>(state, [](const ScanRepo& generated) { refresh(generated.repo()); });
}

template <int Items>
void BM_ScanListOneFolderDuplicateIdsFreshRepo(benchmark::State& state)
{
    // Each run opens its own object: no warming needed.
    run_against_baseline<Items>(state, [](const ScanRepo& generated) { refresh(*fresh(generated)); }, Items > 10000 ? 0 : 3);
}

// Where a new object's refresh goes: each call's time and processor time of all threads.
void BM_FreshRepoByCall(benchmark::State& state)
{
    const ScanRepo& generated_repo = generated<10000>();
    double wall[3] = {};
    double cpu[3] = {};
    for (auto _ : state) {
        const auto repo = fresh(generated_repo);
        const auto timed = [&](int call, auto work) {
            const double cpu_start = process_cpu_seconds();
            const auto start = Clock::now();
            work();
            wall[call] += std::chrono::duration<double>(Clock::now() - start).count();
            cpu[call] += process_cpu_seconds() - cpu_start;
        };
        timed(0, [&] { benchmark::DoNotOptimize(repo->scan()); });
        timed(1, [&] { benchmark::DoNotOptimize(repo->list_items("work-07")); });
        timed(2, [&] { benchmark::DoNotOptimize(repo->duplicate_ids()); });
    }
    const char* names[3] = {"scan", "list_items", "duplicate_ids"};
    for (int call = 0; call < 3; ++call) {
        state.counters[std::string(names[call]) + "_ms"] = wall[call] / double(state.iterations()) * 1000;
        state.counters[std::string(names[call]) + "_cpu_ms"] = cpu[call] / double(state.iterations()) * 1000;
    }
}
BENCHMARK(BM_FreshRepoByCall)->Unit(benchmark::kMillisecond)->Iterations(10);

// How long a new object's journal takes, after the first refresh, to watch
// every folder that refresh met: off the caller's path, but until then the
// calls ask the disk.
void BM_ArmingAfterTheFirstRefresh(benchmark::State& state)
{
    const ScanRepo& generated_repo = generated<10000>();
    double watches = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto repo = fresh(generated_repo);
        const double watches_before = watches_in_process();
        refresh(*repo);
        state.ResumeTiming();
        repo->finish_arming();
        state.PauseTiming();
        watches = watches_in_process() - watches_before;
        // Freed untimed: only the placing is measured.
        repo.reset();
        state.ResumeTiming();
    }
    state.counters["watches"] = watches;
}
BENCHMARK(BM_ArmingAfterTheFirstRefresh)->Unit(benchmark::kMillisecond)->Iterations(10);

// A kept object whose journal may watch 40% of the folders, as the process's
// cap allows on the 100,000-item repo: the stamps its walks took vouch for the rest.
void BM_ScanListOneFolderDuplicateIdsPastTheWatchCap(benchmark::State& state)
{
    constexpr std::size_t watched_folders = 4800;  // of some 12,000
    const ScanRepo& generated_repo = generated<10000>();
    const std::size_t cap = agendo::scan::ChangeJournal::process_watch_cap();
    const double watches_before = watches_in_process();
    agendo::scan::ChangeJournal::set_process_watch_cap(std::size_t(watches_before) + watched_folders);
    const auto repo = fresh(generated_repo);
    for (int call = 0; call < 3; ++call) refresh(*repo);
    repo->finish_arming();
    run_against_baseline<10000>(state, [&](const ScanRepo&) { refresh(*repo); });
    state.counters["watches"] = watches_in_process() - watches_before;
    agendo::scan::ChangeJournal::set_process_watch_cap(cap);
}

// One item of the open folder rewritten before each refresh, as the user's edit.
template <int Items>
void BM_ScanListOneFolderDuplicateIdsOneItemChanged(benchmark::State& state)
{
    const ScanRepo& generated_repo = generated<Items>();
    const fs::path changed = generated_repo.item_files()[7 * agendo::bench::GeneratedRepo::items_per_folder];
    const std::string original = agendo::util::read(changed);
    bool edited = false;
    run_against_baseline<Items>(
        state, [](const ScanRepo& generated) { refresh(generated.repo()); },
        [&] {
            edited = !edited;
            std::string text = original;
            if (edited) text.back() = ' ';  // same size, another text
            std::ofstream(changed, std::ios::binary).write(text.data(), std::streamsize(text.size()));
        });
    std::ofstream(changed, std::ios::binary).write(original.data(), std::streamsize(original.size()));
}

template <int Items>
void BM_AllItemsOpen(benchmark::State& state)
{
    run_against_baseline<Items>(state, [](const ScanRepo& generated) {
        benchmark::DoNotOptimize(generated.repo().all_items(agendo::ItemFilter::Open));
    });
}

template <int Items>
void BM_AllItemsOpenFreshRepo(benchmark::State& state)
{
    run_against_baseline<Items>(state, [](const ScanRepo& generated) {
        benchmark::DoNotOptimize(fresh(generated)->all_items(agendo::ItemFilter::Open));
    });
}

// What one repo object keeps for the generated repo once warm (caches, kept
// walks, the journal's watches): the growth of the heap in use, in KiB, and
// per item in bytes; the inotify watches it holds; and, once it is freed, the
// heap still in use beyond what it was before and the process's resident
// memory, beside what it was before the object was opened.
template <int Items>
void BM_WarmRepoMemory(benchmark::State& state)
{
    const ScanRepo& generated_repo = generated<Items>();
    const auto heap_kib = [] { return double(::mallinfo2().uordblks) / 1024; };
    for (auto _ : state) {
        const double watches_before = watches_in_process();
        const double before = heap_kib();
        state.counters["rss_before_mib"] = resident_mib();
        auto repo = fresh(generated_repo);
        for (int call = 0; call < 4; ++call) {
            refresh(*repo);
            benchmark::DoNotOptimize(repo->all_items(agendo::ItemFilter::Open));
        }
        repo->finish_arming();
        state.counters["kept_kib"] = heap_kib() - before;
        state.counters["kept_bytes_per_item"] = (heap_kib() - before) * 1024 / Items;
        state.counters["watches"] = watches_in_process() - watches_before;
        repo.reset();
        // The freed object gives its pages back on a thread of its own.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        state.counters["freed_heap_kib"] = heap_kib() - before;
        state.counters["rss_after_free_mib"] = resident_mib();
    }
}

// Releasing a warm repo object, as a window closing does: its caller must not
// wait for the kernel to release the journal's watches.
void BM_FreeWarmRepo(benchmark::State& state)
{
    const ScanRepo& generated_repo = generated<10000>();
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

class Unheard : public agendo::RepoChangeListener {
public:
    void changed(std::vector<std::string>) override {}
};

// Watches a warm repo object's journal holds for the generated repo, and
// those of the application's watcher over the same repo.
void BM_WatchesUsed(benchmark::State& state)
{
    const ScanRepo& generated_repo = generated<10000>();
    for (auto _ : state) {
        const double before = watches_in_process();
        const auto repo = fresh(generated_repo);
        for (int call = 0; call < 3; ++call) refresh(*repo);
        repo->finish_arming();
        refresh(*repo);
        state.counters["journal"] = watches_in_process() - before;
        const double beside = watches_in_process();
        const auto watcher = agendo::RepoWatcher::start(generated_repo.repo().root(), std::make_shared<Unheard>());
        state.counters["watcher"] = watches_in_process() - beside;
        watcher->stop();
    }
}
BENCHMARK(BM_WatchesUsed)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK(BM_BaselineReadFirst4KiBOfEveryItem<10000>)->Name("BM_BaselineReadFirst4KiBOfEveryItem")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanListOneFolderDuplicateIds<10000>)->Name("BM_ScanListOneFolderDuplicateIds")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanListOneFolderDuplicateIdsFreshRepo<10000>)
    ->Name("BM_ScanListOneFolderDuplicateIdsFreshRepo")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanListOneFolderDuplicateIdsOneItemChanged<10000>)
    ->Name("BM_ScanListOneFolderDuplicateIdsOneItemChanged")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanListOneFolderDuplicateIdsPastTheWatchCap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllItemsOpen<10000>)->Name("BM_AllItemsOpen")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllItemsOpenFreshRepo<10000>)->Name("BM_AllItemsOpenFreshRepo")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmRepoMemory<10000>)->Name("BM_WarmRepoMemory")->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK(BM_BaselineReadFirst4KiBOfEveryItem<100000>)
    ->Name("BM_BaselineReadFirst4KiBOfEveryItem100k")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanListOneFolderDuplicateIds<100000>)->Name("BM_ScanListOneFolderDuplicateIds100k")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanListOneFolderDuplicateIdsFreshRepo<100000>)
    ->Name("BM_ScanListOneFolderDuplicateIdsFreshRepo100k")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ScanListOneFolderDuplicateIdsOneItemChanged<100000>)
    ->Name("BM_ScanListOneFolderDuplicateIdsOneItemChanged100k")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WarmRepoMemory<100000>)->Name("BM_WarmRepoMemory100k")->Unit(benchmark::kMillisecond)->Iterations(1);
