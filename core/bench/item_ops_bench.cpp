// Corpora:
// - create_item_for: the generated 10,000-item repo (generated_repo.h), with a
//   source file selected; the first call (untimed) runs Set Up and makes
//   .plans/features, each timed one adds an item there. Every call scans the
//   repo and reads the first 16 KiB of every item file for the ids in use, so
//   it grows with the repo: "x_baseline" is its time as a multiple of opening
//   every item file and reading its first 4 KiB, measured in the same run.
// - assign_missing_ids: one features folder of 5,000 flat item files without
//   ids (half with front matter, half a heading only), restored untimed before
//   each iteration; every file gets an id and is written atomically (flushed).
// - set_priority and is_item_file: one item of such a folder, written once.
#include "generated_repo.h"
#include "repo/repo.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using agendo::bench::put;

class SetUpRepo {
public:
    SetUpRepo() : generated_("item-ops-bench"), repo_(agendo::AgendoRepo::open(generated_.root().string()))
    {
        create();
        baseline_seconds_ = generated_.baseline_seconds();
    }

    agendo::NewItemResult create() const
    {
        return repo_->create_item_for(agendo::ItemType::Feature, "Faster start-up",
                                      std::string_view("src/mod03/pkg07/main.cpp"));
    }

    double baseline_seconds() const { return baseline_seconds_; }

private:
    agendo::bench::GeneratedRepo generated_;
    std::shared_ptr<agendo::AgendoRepo> repo_;
    double baseline_seconds_ = 0;
};

void BM_CreateItemForInGeneratedRepo(benchmark::State& state)
{
    static const SetUpRepo set_up;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(set_up.create());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["baseline_ms"] = set_up.baseline_seconds() * 1000;
    state.counters["x_baseline"] = seconds / double(state.iterations()) / set_up.baseline_seconds();
}
BENCHMARK(BM_CreateItemForInGeneratedRepo)->Unit(benchmark::kMillisecond)->UseRealTime();

class FolderWithoutIds {
public:
    static constexpr int files = 5000;

    FolderWithoutIds() : folder_("assign-ids-bench"), repo_(agendo::AgendoRepo::open(folder_.path().string()))
    {
        repo_->create_folder(std::nullopt, "features", agendo::FolderKind::Features);
        for (int i = 0; i < files; ++i) {
            const std::string title = fmt::format("Idea number {}", i);
            texts_.push_back(i % 2 == 0 ? fmt::format("---\ntitle: {}\nstatus: proposed\n---\n\nWhy and how.\n", title)
                                        : fmt::format("# {}\n\nWhy and how.\n", title));
            paths_.push_back(folder_.path() / "features" / fmt::format("idea-{:04}.md", i));
        }
    }

    void restore() const
    {
        for (std::size_t i = 0; i < paths_.size(); ++i) put(paths_[i], texts_[i]);
    }

    const agendo::AgendoRepo& repo() const { return *repo_; }

private:
    agendo::test::TempFolder folder_;
    std::shared_ptr<agendo::AgendoRepo> repo_;
    std::vector<std::string> texts_;
    std::vector<fs::path> paths_;
};

void BM_AssignMissingIds5000Files(benchmark::State& state)
{
    static const FolderWithoutIds folder;
    std::size_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        folder.restore();
        state.ResumeTiming();
        written = folder.repo().assign_missing_ids("features").size();
    }
    state.counters["files_written"] = double(written);
}
BENCHMARK(BM_AssignMissingIds5000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

// A field edit of one item among 5,000, each written, so every call finds the
// folder changed since the one before; the edit first asks whether the file is an item.
void BM_SetPriorityAmong5000Files(benchmark::State& state)
{
    static const FolderWithoutIds folder;
    static const bool restored = (folder.restore(), true);
    benchmark::DoNotOptimize(restored);
    bool high = false;
    for (auto _ : state) {
        high = !high;
        benchmark::DoNotOptimize(folder.repo().set_priority("features/idea-2500.md", high ? "high" : "low"));
    }
}
BENCHMARK(BM_SetPriorityAmong5000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

// The question a save asks before it dates an item, the folder unchanged since the last.
void BM_IsItemFileAmong5000Files(benchmark::State& state)
{
    static const FolderWithoutIds folder;
    static const bool restored = (folder.restore(), true);
    benchmark::DoNotOptimize(restored);
    for (auto _ : state) benchmark::DoNotOptimize(folder.repo().is_item_file("features/idea-2500.md"));
}
BENCHMARK(BM_IsItemFileAmong5000Files)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
