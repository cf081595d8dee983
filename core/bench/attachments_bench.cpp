// Corpus: a generated item folder with 2,000 attachment files (1,000 images,
// 1,000 logs in ten sub-folders) whose README lists them all. "SyncInStep" is
// the sync that runs on every save and changes nothing; "AddOne" copies one
// file in and reconciles the whole list, as a drop on the editor does.
#include "repo/attachments/attachments.h"
#include "markdown/frontmatter.h"
#include "repo/repo.h"
#include "base/files.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int files_per_kind = 1000;

struct Fixture {
    agendo::test::TempFolder folder{"attachments-bench"};
    fs::path root = folder.path();
    fs::path item = root / "features" / "FEAT-0001-big";
    std::string text;

    Fixture()
    {
        for (int n = 0; n < files_per_kind; ++n) {
            write(item / "images" / ("shot-" + std::to_string(n) + ".png"), "png");
            write(item / "attachments" / ("run-" + std::to_string(n % 10)) / ("app-" + std::to_string(n) + ".log"), "log");
        }
        write(root / "in.pdf", "pdf");
        const std::string head = "---\nid: FEAT-0001\ntype: feature\ntitle: Big\nattachments: []\n---\n# Big\n";
        text = agendo::attachments::sync(item, head, "2025-03-07").text;
        write(item / "README.md", text);
    }
    static void write(const fs::path& file, std::string_view bytes)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
};

void SyncInStep(benchmark::State& state)
{
    const Fixture fixture;
    for (auto _ : state) {
        auto synced = agendo::attachments::sync(fixture.item, fixture.text, "2025-03-07");
        benchmark::DoNotOptimize(synced);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2 * files_per_kind);
}
BENCHMARK(SyncInStep)->Unit(benchmark::kMillisecond);

void AddOne(benchmark::State& state)
{
    const Fixture fixture;
    const auto repo = agendo::AgendoRepo::open(fixture.root.string());
    for (auto _ : state) {
        const auto added = repo->add_attachment("features/FEAT-0001-big/README.md", (fixture.root / "in.pdf").string());
        state.PauseTiming();
        repo->remove_attachment("features/FEAT-0001-big/README.md", added.info.file);
        state.ResumeTiming();
    }
}
BENCHMARK(AddOne)->Unit(benchmark::kMillisecond);

}  // namespace
