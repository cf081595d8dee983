// Corpora:
// - create_item_for: the generated 10,000-item repo (generated_repo.h) after
//   Set Up, with a source file selected; every call scans the repo and reads
//   the first 16 KiB of every item file for the ids in use, so it grows with
//   the repo. Each iteration adds one item to .plans/features.
// - assign_missing_ids: one features folder of 5,000 flat item files without
//   ids (half with front matter, half a heading only), restored untimed before
//   each iteration; every file gets an id and is written atomically (flushed).
#include "generated_repo.h"
#include "repo.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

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
        repo_->initialize(std::nullopt);
    }

    const agendo::AgendoRepo& repo() const { return *repo_; }

private:
    agendo::bench::GeneratedRepo generated_;
    std::shared_ptr<agendo::AgendoRepo> repo_;
};

void BM_CreateItemForInGeneratedRepo(benchmark::State& state)
{
    static const SetUpRepo set_up;
    for (auto _ : state) {
        benchmark::DoNotOptimize(set_up.repo().create_item_for(agendo::ItemType::Feature, "Faster start-up",
                                                               std::string_view("src/mod03/pkg07/main.cpp")));
    }
}
BENCHMARK(BM_CreateItemForInGeneratedRepo)->Unit(benchmark::kMillisecond);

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
    agendo::bench::BenchFolder folder_;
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
    state.counters["per_file_us"] =
        benchmark::Counter(double(written) * double(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AssignMissingIds5000Files)->Unit(benchmark::kMillisecond);

}  // namespace
