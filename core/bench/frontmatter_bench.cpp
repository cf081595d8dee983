// Corpus: a generated 1 MiB item. "LargeBody" has a usual front matter (ten
// keys, a five-entry attachment list) over a body of checklist lines, as a long
// task list grows; "LargeBlock" puts the whole MiB into the front matter (an
// attachment list of about 14,000 entries), the YAML reader's worst day.
#include "markdown/frontmatter.h"
#include "markdown/frontmatter_text.h"
#include "repo/items/items.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t item_bytes = std::size_t(1) << 20;

std::string attachment_entry(std::size_t n)
{
    return "- file: attachments/log-" + std::to_string(n) + ".txt\n  kind: log\n  size: 1234\n";
}

std::string usual_front_matter()
{
    std::string text =
        "---\nid: TASK-brave-otter-7K2M\ntype: task\ntitle: \"Release: 2.0\"\nstatus: in-progress\n"
        "priority: high\ndone: no\napproved: yes\napproved-on: 2024-05-01\ncreated: 2024-01-02\n"
        "updated: 2024-05-01\nattachments:\n";
    for (std::size_t n = 0; n < 5; ++n) text += attachment_entry(n);
    return text + "---\n";
}

std::string large_body_item()
{
    std::string text = usual_front_matter() + "\n# Release checklist\n\n";
    for (std::size_t n = 0; text.size() < item_bytes; ++n)
        text += "- [" + std::string(n % 3 == 0 ? "x" : " ") + "] Step " + std::to_string(n) +
                ": check the build, the notes and the downloads page\n";
    return text;
}

std::string large_block_item()
{
    std::string text = "---\nid: TASK-0001\ntitle: Logs\nstatus: todo\nattachments:\n";
    for (std::size_t n = 0; text.size() < item_bytes; ++n) text += attachment_entry(n);
    return text + "---\nBody\n";
}

// What the editor does when the user picks a status: read the header and the
// checklist progress, write one key.
void parse_and_edit(benchmark::State& state, const std::string& item)
{
    for (auto _ : state) {
        const auto info = agendo::parse_front_matter(item);
        benchmark::DoNotOptimize(info);
        const auto progress = agendo::checklist_progress(item);
        benchmark::DoNotOptimize(progress);
        std::string edited = agendo::frontmatter::set_scalar(item, "status", "done");
        benchmark::DoNotOptimize(edited);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(item.size()));
}

void BM_ParseAndEdit_LargeBody(benchmark::State& state) { parse_and_edit(state, large_body_item()); }
BENCHMARK(BM_ParseAndEdit_LargeBody)->Unit(benchmark::kMillisecond);

void BM_ParseAndEdit_LargeBlock(benchmark::State& state) { parse_and_edit(state, large_block_item()); }
BENCHMARK(BM_ParseAndEdit_LargeBlock)->Unit(benchmark::kMillisecond);

}  // namespace
