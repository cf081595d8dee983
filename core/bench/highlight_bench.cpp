// Corpus: about 1 MiB of item-file Markdown (front matter, headings,
// paragraphs with emphasis, links, code and ids, task lists, tables, quotes,
// fenced and diagram blocks, some non-ASCII text), the same text for each
// benchmark. BM_CmarkParse is cmark-gfm alone with the same extensions;
// BM_HighlightMarkdown adds everything else highlight_markdown does, of which
// BM_Utf16Offsets is the UTF-16 offset table.
#include "markdown/highlight.h"
#include "markdown/highlight_cmark.h"
#include "markdown/utf16_offsets.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string item_corpus(std::size_t bytes)
{
    const std::string front_matter = "---\nid: FEAT-brave-otter-7K2M\ntitle: Crème brûlée export\nstatus: planned\n---\n";
    const std::string section =
        "## Section with *emphasis* and `code`\n\n"
        "A paragraph that mentions FEAT-brave-otter-7K2M and BUG-0012, with **strong text**, a\n"
        "[link](https://example.org/docs \"Docs\") and ~~struck~~ words, continued on a second\n"
        "line with an image ![diagram](images/flow.png) and <kbd>Ctrl</kbd>+<kbd>S</kbd>.\n\n"
        "- [x] Write the parser for TASK-0003\n"
        "- [ ] Handle *nested* lists\n"
        "  1. first step\n"
        "  2. second step with `inline code`\n\n"
        "> A quote about the design,\n> spanning two lines — naïve café 日本語 \xF0\x9F\x98\x80.\n\n"
        "| Column | Value |\n|--------|------:|\n| alpha | 1 |\n| *beta* | [x](y) |\n\n"
        "```cpp\nint main() { return 0; }  // FEAT-0001 is not an id here\n```\n\n"
        "```mermaid\ngraph TD; A-->B;\n```\n\n---\n\n";
    std::string text = front_matter;
    while (text.size() < bytes) text += section;
    return text;
}

const std::string& corpus()
{
    static const std::string text = item_corpus(1 << 20);
    return text;
}

void BM_CmarkParse(benchmark::State& state)
{
    const std::string& text = corpus();
    for (auto _ : state) benchmark::DoNotOptimize(agendo::highlight_detail::parse_gfm(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CmarkParse)->Unit(benchmark::kMillisecond);

void BM_HighlightMarkdown(benchmark::State& state)
{
    const std::string& text = corpus();
    for (auto _ : state) benchmark::DoNotOptimize(agendo::highlight_markdown(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_HighlightMarkdown)->Unit(benchmark::kMillisecond);

// The UTF-16 offset table alone: built once, then looked up every 16 bytes
// (about as often as the corpus has span ends).
void BM_Utf16Offsets(benchmark::State& state)
{
    const std::string& text = corpus();
    for (auto _ : state) {
        const agendo::Utf16Offsets utf16(text, 64);
        std::uint64_t sum = 0;
        for (std::size_t offset = 0; offset <= text.size(); offset += 16) sum += utf16(offset);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Utf16Offsets)->Unit(benchmark::kMillisecond);

}  // namespace
