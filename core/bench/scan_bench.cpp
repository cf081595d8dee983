// Corpus: a generated repo in a temporary folder, made once per run: 20
// agendo folders (marker, AGENTS.md, CLAUDE.md) of 500 item folders each
// (10,000 README.md items of about 1.8 KiB, new-item text plus a few checked
// boxes; 50 ids used twice) and 2,000 ordinary code folders (src/modNN/pkgNN,
// two source files each), a spec.md and a README.md. The cache is warm.
//
// Baseline: opening every item file and reading its first 4 KiB, timed
// between the iterations of each benchmark; "x_baseline" is the ratio.
#include "classify.h"
#include "instructions.h"
#include "items.h"
#include "repo.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int agendo_folders = 20;
constexpr int items_per_folder = 500;
constexpr int modules = 20;
constexpr int packages_per_module = 100;

void put(const fs::path& file, std::string_view text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(text.data(), std::streamsize(text.size()));
}

class GeneratedRepo {
public:
    GeneratedRepo()
    {
        std::string pattern = (fs::temp_directory_path() / "agendo-scan-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        root_ = fs::canonical(pattern);
        write_items();
        write_code();
        put(root_ / "spec.md", "# Generated product\n\nA repo made for the scan benchmark.\n");
        put(root_ / "README.md", "# Generated\n");
        repo_ = agendo::AgendoRepo::open(root_.string());
    }
    GeneratedRepo(const GeneratedRepo&) = delete;
    GeneratedRepo& operator=(const GeneratedRepo&) = delete;
    ~GeneratedRepo()
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    const agendo::AgendoRepo& repo() const { return *repo_; }

    std::size_t read_first_4_kib() const
    {
        std::size_t total = 0;
        char buffer[4096];
        for (const fs::path& file : item_files_) {
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got > 0) total += std::size_t(got);
            ::close(fd);
        }
        return total;
    }

private:
    void write_items()
    {
        std::uint64_t state = 42;
        const agendo::classify::RandomSource random = [&state] {
            state += 0x9E3779B97F4A7C15ULL;  // SplitMix64
            std::uint64_t z = state;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
            return z ^ (z >> 31);
        };
        constexpr std::array types = {agendo::ItemType::Feature, agendo::ItemType::Bug, agendo::ItemType::Task};
        std::vector<std::string> ids;
        for (int f = 0; f < agendo_folders; ++f) {
            const fs::path folder = root_ / fmt::format("work-{:02}", f);
            put(folder / ".agendo.toml", agendo::instructions::marker_text(agendo::FolderKind::Mixed));
            put(folder / "AGENTS.md", agendo::instructions::agents_text(std::nullopt, agendo::FolderKind::Mixed));
            put(folder / "CLAUDE.md", *agendo::instructions::claude_text(std::nullopt));
            for (int i = 0; i < items_per_folder; ++i) {
                const agendo::ItemType type = types[std::size_t(i) % types.size()];
                // Some items reuse the id of the same item one folder up, as after merging two branches.
                const std::string id = i % 100 == 99 && f % 2 == 1 ? ids[ids.size() - items_per_folder]
                                                                   : agendo::classify::generate_id(type, random);
                ids.push_back(id);
                const std::string title = fmt::format("Item {} of folder {}", i, f);
                const std::string text = agendo::items::new_front_matter(id, type, title, "2024-05-01") +
                                         agendo::items::item_template(type, title) +
                                         "\n- [x] First step\n- [x] Second step\n- [ ] Third step\n";
                const fs::path md = folder / agendo::items::item_dir_name(id, title) / "README.md";
                put(md, text);
                item_files_.push_back(md);
            }
        }
    }

    void write_code()
    {
        for (int m = 0; m < modules; ++m) {
            for (int p = 0; p < packages_per_module; ++p) {
                const fs::path package = root_ / "src" / fmt::format("mod{:02}", m) / fmt::format("pkg{:02}", p);
                put(package / "main.cpp", "int main() { return 0; }\n");
                put(package / "util.h", "#pragma once\n");
            }
        }
    }

    fs::path root_;
    std::shared_ptr<agendo::AgendoRepo> repo_;
    std::vector<fs::path> item_files_;
};

const GeneratedRepo& generated()
{
    static const GeneratedRepo repo;
    return repo;
}

// Runs `work` and the baseline alternately, each timed on its own, and
// reports both means and their ratio, so that both see the same machine state.
template <typename Work>
void run_against_baseline(benchmark::State& state, Work work)
{
    const GeneratedRepo& repo = generated();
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
    run_against_baseline(state, [](const GeneratedRepo& repo) { benchmark::DoNotOptimize(repo.read_first_4_kib()); });
}
BENCHMARK(BM_BaselineReadFirst4KiBOfEveryItem)->Unit(benchmark::kMillisecond);

// What the user interface does after each change: the tree, the open folder's list, the duplicate ids.
void BM_ScanListOneFolderDuplicateIds(benchmark::State& state)
{
    run_against_baseline(state, [](const GeneratedRepo& generated) {
        const agendo::AgendoRepo& repo = generated.repo();
        benchmark::DoNotOptimize(repo.scan());
        benchmark::DoNotOptimize(repo.list_items("work-07"));
        benchmark::DoNotOptimize(repo.duplicate_ids());
    });
}
BENCHMARK(BM_ScanListOneFolderDuplicateIds)->Unit(benchmark::kMillisecond);

void BM_AllItemsOpen(benchmark::State& state)
{
    run_against_baseline(state, [](const GeneratedRepo& generated) {
        benchmark::DoNotOptimize(generated.repo().all_items(agendo::ItemFilter::Open));
    });
}
BENCHMARK(BM_AllItemsOpen)->Unit(benchmark::kMillisecond);

}  // namespace
