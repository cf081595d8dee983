// Per-keystroke costs of the editing commands: Return on the first item of a 10,000-item
// ordered list (which renumbers all the others), Return on a bullet and a formatting command
// inside the 1 MB, 25,000-line document of corpus.h, whose size they must not depend on.
#include <scrivlet/markdown_editing.h>

#include "corpus.h"

#include <benchmark/benchmark.h>

namespace scrivlet {
namespace {

void BM_ReturnRenumbersTenThousandItems(benchmark::State& state)
{
    const QString text = bench::orderedList(10'000);
    const qsizetype caret = text.indexOf(u'\n');
    for (auto _ : state) benchmark::DoNotOptimize(MarkdownEditing::listContinuation(text, caret));
}
BENCHMARK(BM_ReturnRenumbersTenThousandItems)->Unit(benchmark::kMicrosecond);

void BM_ReturnOnBulletInLargeDocument(benchmark::State& state)
{
    const QString text = bench::largeDocument();
    const qsizetype caret = text.indexOf(u"- list item", text.size() / 2) + 11;
    for (auto _ : state) benchmark::DoNotOptimize(MarkdownEditing::listContinuation(text, caret));
}
BENCHMARK(BM_ReturnOnBulletInLargeDocument);

void BM_BoldInLargeDocument(benchmark::State& state)
{
    const QString text = bench::largeDocument();
    const Range word{text.indexOf(u"prose", text.size() / 2), 5};
    for (auto _ : state) benchmark::DoNotOptimize(MarkdownEditing::toggleInline(text, word, u"**", u"bold text"));
}
BENCHMARK(BM_BoldInLargeDocument);

void BM_NumberedListOverHundredLinesInLargeDocument(benchmark::State& state)
{
    const QString text = bench::largeDocument();
    const qsizetype start = text.indexOf(u'\n', text.size() / 2) + 1;
    const Range lines{start, 100 * 40};
    for (auto _ : state) {
        benchmark::DoNotOptimize(MarkdownEditing::toggleLineStyle(text, lines, MarkdownEditing::LineStyle::Numbered));
    }
}
BENCHMARK(BM_NumberedListOverHundredLinesInLargeDocument)->Unit(benchmark::kMicrosecond);

// A footnote reads every label of the document: once per user action.
void BM_FootnoteInLargeDocument(benchmark::State& state)
{
    const QString text = bench::largeDocument();
    for (auto _ : state) benchmark::DoNotOptimize(MarkdownEditing::footnote(text, {100, 0}));
}
BENCHMARK(BM_FootnoteInLargeDocument)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scrivlet
