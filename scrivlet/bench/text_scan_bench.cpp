// Whole-document passes on the 1 MB corpus (bench/corpus.h): text statistics, recomputed after
// edits; the image reference scanner, on the corpus with an image on every 25th line; and the
// heading list behind the table of contents.
#include <scrivlet/headings.h>
#include <scrivlet/image_references.h>
#include <scrivlet/text_stats.h>

#include "corpus.h"

#include <benchmark/benchmark.h>

namespace scrivlet {
namespace {

void BM_TextStats1MB(benchmark::State& state)
{
    const QString text = bench::largeDocument();
    for (auto _ : state) benchmark::DoNotOptimize(TextStats::compute(text));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(char16_t)));
}
BENCHMARK(BM_TextStats1MB)->Unit(benchmark::kMillisecond);

void BM_TextStatsAscii1MB(benchmark::State& state)
{
    QString text = bench::largeDocument();
    text.replace(u"😀 é"_qs, u"ab c"_qs);
    for (auto _ : state) benchmark::DoNotOptimize(TextStats::compute(text));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(char16_t)));
}
BENCHMARK(BM_TextStatsAscii1MB)->Unit(benchmark::kMillisecond);

void BM_ImageReferenceScanner1MB(benchmark::State& state)
{
    QStringList lines = bench::largeDocument().split(u'\n');
    for (qsizetype i = 7; i < lines.size(); i += 25) lines[i] = u"An ![image](images/a b.png) and <img src=\"x.png\">"_qs;
    const QString text = lines.join(u'\n');
    std::size_t found = 0;
    for (auto _ : state) {
        const auto matches = ImageReferenceScanner::matches(text);
        found = matches.size();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["references"] = double(found);
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(char16_t)));
}
BENCHMARK(BM_ImageReferenceScanner1MB)->Unit(benchmark::kMillisecond);

void BM_Headings1MB(benchmark::State& state)
{
    const QString text = bench::largeDocument();
    for (auto _ : state) benchmark::DoNotOptimize(MarkdownEditing::headings(text));
}
BENCHMARK(BM_Headings1MB)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scrivlet
