// Line-index costs on a 1 MB, 25,000-line document (bench/corpus.h): a full scan after an edit
// that changes the line structure, a line lookup, and the shift after typing inside a line.
#include <scrivlet/block_scanner.h>

#include "corpus.h"

#include <benchmark/benchmark.h>

namespace scrivlet {
namespace {

void BM_ScanLargeDocument(benchmark::State& state)
{
    const QString text = bench::largeDocument();
    for (auto _ : state) benchmark::DoNotOptimize(BlockScanner::scan(text));
    state.SetBytesProcessed(state.iterations() * text.size() * qsizetype(sizeof(char16_t)));
    state.counters["lines"] = double(BlockScanner::scan(text).lineStarts.size());
}
BENCHMARK(BM_ScanLargeDocument)->Unit(benchmark::kMicrosecond);

void BM_LineLookup(benchmark::State& state)
{
    const QString text = bench::largeDocument();
    const BlockScanner scan = BlockScanner::scan(text);
    qsizetype offset = 0;
    for (auto _ : state) {
        offset = (offset + 7919) % text.size();
        benchmark::DoNotOptimize(scan.line(offset));
        benchmark::DoNotOptimize(scan.isInCodeOrFrontMatter(scan.line(offset)));
    }
}
BENCHMARK(BM_LineLookup);

// Typing on the first line shifts every following line start: the worst case of a keystroke.
void BM_InLineEditAtTop(benchmark::State& state)
{
    BlockScanner scan = BlockScanner::scan(bench::largeDocument());
    qsizetype delta = 1;
    for (auto _ : state) {
        scan.applyInLineEdit(5, delta);
        delta = -delta;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InLineEditAtTop)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scrivlet
