// Corpus: a temporary repo of 50 folders × 1,000 small Markdown files (50,000
// files), as a large checkout leaves behind; and a tree of 5,000 folders for start.
#include "support/temp_folder.h"
#include "watcher/watcher.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Creates the folders but not the files: write_all creates those when it first opens each path.
// With 50 and 1,000 the list holds 50,000 paths, from folder-0/item-0.md to folder-49/item-999.md.
std::vector<std::string> make_files(const fs::path& root, int folders, int files_per_folder)
{
    std::vector<std::string> paths;
    for (int f = 0; f < folders; ++f) {
        const fs::path folder = root / ("folder-" + std::to_string(f));
        fs::create_directories(folder);
        for (int i = 0; i < files_per_folder; ++i) paths.push_back((folder / ("item-" + std::to_string(i) + ".md")).string());
    }
    return paths;
}

void write_all(const std::vector<std::string>& paths)
{
    static const char text[] = "---\nstatus: open\n---\n# Item\n";
    for (const std::string& path : paths) {
        // The first pass creates the file; later passes truncate and rewrite it, so each burst
        // touches the same paths with the same content.
        const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        // The size of the array counts its closing NUL, which must stay out of the file.
        [[maybe_unused]] ssize_t written = write(fd, text, sizeof text - 1);
        close(fd);
    }
}

// Records each batch with the watcher thread's CPU time at its delivery.
class Counter : public agendo::RepoChangeListener {
public:
    void changed(std::vector<std::string> paths) override
    {
        timespec cpu;
        // This clock counts only the calling thread, so it has to be read inside the callback. It
        // is a running total: the cost of a burst is the difference between two readings.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        std::lock_guard lock(mutex_);
        ++batches_;
        last_size_ = paths.size();
        // An empty path in a batch is taken as the sign of an overflow. The flag is never reset,
        // so one such batch marks the whole run.
        overflowed_ = overflowed_ || std::find(paths.begin(), paths.end(), "") != paths.end();
        cpu_seconds_ = double(cpu.tv_sec) + double(cpu.tv_nsec) / 1e9;
        arrived_.notify_all();
    }

    // Waits for the batch after `seen`, then one more quiet period to catch a split burst.
    void wait_past(int seen)
    {
        std::unique_lock lock(mutex_);
        // The predicate also covers a batch that came before the wait began. After 60 s the wait
        // ends without reporting anything, so a lost batch can't hang the run.
        arrived_.wait_for(lock, 60s, [&] { return batches_ > seen; });
        arrived_.wait_for(lock, 1s, [&] { return batches_ > seen + 1; });
    }

    std::mutex mutex_;
    std::condition_variable arrived_;
    int batches_ = 0;
    std::size_t last_size_ = 0;
    bool overflowed_ = false;
    double cpu_seconds_ = 0;
};

// Manual time is the watcher thread's CPU time per 50,000-file burst.
void BM_WatcherBurst(benchmark::State& state)
{
    const agendo::test::TempFolder repo("watch-bench");
    const auto paths = make_files(repo.path(), 50, 1000);
    write_all(paths);
    auto counter = std::make_shared<Counter>();
    auto watcher = agendo::RepoWatcher::start(repo.path().string(), counter);
    // One small write brings a first batch, so cpu_seconds_ already holds a reading when the loop
    // starts and the thread's start-up work isn't charged to the first burst.
    write_all({paths.front()});
    counter->wait_past(0);

    int bursts = 0, batches = 0;
    for (auto _ : state) {
        const int before = counter->batches_;
        const double cpu_before = counter->cpu_seconds_;
        write_all(paths);
        counter->wait_past(before);
        std::lock_guard lock(counter->mutex_);
        // Both readings are thread totals taken at a delivery, so the time spent in wait_past
        // doesn't count.
        state.SetIterationTime(counter->cpu_seconds_ - cpu_before);
        // A burst delivered whole adds 1 and a split one adds 2 or more, so an average of 1.0
        // means that no split was seen.
        batches += counter->batches_ - before;
        ++bursts;
    }
    state.counters["batches_per_burst"] = double(batches) / bursts;
    state.counters["paths_per_batch"] = double(counter->last_size_);
    state.counters["overflowed"] = counter->overflowed_ ? 1 : 0;
}
BENCHMARK(BM_WatcherBurst)->UseManualTime()->Unit(benchmark::kMillisecond);

// Start watches every folder before it returns.
void BM_WatcherStart(benchmark::State& state)
{
    const agendo::test::TempFolder repo("watch-bench");
    for (int a = 0; a < 50; ++a)
        for (int b = 0; b < 100; ++b) fs::create_directories(repo.path() / std::to_string(a) / std::to_string(b));
    auto counter = std::make_shared<Counter>();
    for (auto _ : state) agendo::RepoWatcher::start(repo.path().string(), counter)->stop();
    // 50 outer folders plus 50 × 100 inner ones; the root isn't counted.
    state.counters["folders"] = 5050;
}
BENCHMARK(BM_WatcherStart)->Unit(benchmark::kMillisecond);

}  // namespace
