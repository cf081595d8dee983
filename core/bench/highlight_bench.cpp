// Corpus: about 1 MiB of item-file Markdown (front matter, headings,
// paragraphs with emphasis, links, code and ids, task lists, tables, quotes,
// fenced and diagram blocks, some non-ASCII text), the same text for the
// first three benchmarks. BM_CmarkParse is cmark-gfm alone with the same extensions;
// BM_HighlightMarkdown adds everything else highlight_markdown does, of which
// BM_Utf16Offsets is the UTF-16 offset table.
//
// BM_HighlightHostileTable runs on texts built to make cmark-gfm's table
// extension slow (see highlight_table_bounds.h). Measured on a busy 8-core
// machine before its bounds: wide_header 5.3 to 7.5 s, wide_cells_header
// 10.8 s, wide_cells_body_row 9.0 s, and for the parse alone 147 s
// (alternating_delimiter_rows) and 11.7 s with 4.3 million nodes
// (short_rows_under_wide_header). With them: 1.5 to 3.5 ms, 9 to 15 ms,
// 6 to 13 ms, 85 ms and 43 to 80 ms; wide_cells, never a table, 15 to 25 ms
// either way, and BM_HighlightMarkdown the same within the noise.
#include "markdown/highlight.h"
#include "markdown/highlight_cmark.h"
#include "markdown/utf16_offsets.h"

#include <benchmark/benchmark.h>

#include <functional>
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

std::string repeat(std::string_view piece, std::size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

void BM_HighlightHostileTable(benchmark::State& state, const std::function<std::string()>& make)
{
    const std::string text = make();
    for (auto _ : state) benchmark::DoNotOptimize(agendo::highlight_markdown(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
// A header row of 60,000 pipes over a one-cell delimiter row.
BENCHMARK_CAPTURE(BM_HighlightHostileTable, wide_header, [] { return repeat("|", 60000) + "\n|---|\n"; })
    ->Unit(benchmark::kMillisecond);
// 1 MiB of "| a " cells on one line, as a paragraph, as a header row and as a body row.
BENCHMARK_CAPTURE(BM_HighlightHostileTable, wide_cells, [] { return repeat("| a ", 1 << 18); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightHostileTable, wide_cells_header, [] { return repeat("| a ", 1 << 18) + "\n|---|\n"; })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HighlightHostileTable, wide_cells_body_row,
                  [] { return "|a|\n|-|\n" + repeat("| a ", 1 << 18) + "\n"; })
    ->Unit(benchmark::kMillisecond);
// Alternating "|-|-|" and "|-|" lines: each could start a table under the paragraph above it.
BENCHMARK_CAPTURE(BM_HighlightHostileTable, alternating_delimiter_rows,
                  [] { return repeat("|-|-|\n|-|\n", 1 << 14); })
    ->Unit(benchmark::kMillisecond);
// A 64-column table of one-cell rows: each row leaves out 63 cells to fill in.
BENCHMARK_CAPTURE(BM_HighlightHostileTable, short_rows_under_wide_header,
                  [] { return repeat("|a", 64) + "|\n" + repeat("|-", 64) + "|\n" + repeat("a\n", 1 << 16); })
    ->Unit(benchmark::kMillisecond);

}  // namespace
