// Single lines built to defeat backtracking scans: `<img src="a` repeated without a closing
// ">" (the inline display and the image reference scanner), and "[" or "<http://" repeated
// (the link under the pointer). Every one must grow linearly with the repetitions.
#include <scrivlet/block_scanner.h>
#include <scrivlet/image_references.h>
#include <scrivlet/inline_renderables.h>
#include <scrivlet/link_finder.h>

#include <benchmark/benchmark.h>

namespace scrivlet {
namespace {

// 100, 200, 400, … up to `last`.
void doublings(benchmark::internal::Benchmark* bench, int first, int last)
{
    for (int n = first; n <= last; n *= 2) bench->Arg(n);
    bench->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

QString repeated(QStringView unit, qsizetype times)
{
    QString text;
    text.reserve(unit.size() * times);
    for (qsizetype i = 0; i < times; ++i) text += unit;
    return text;
}

void BM_InlineRenderablesUnclosedImgTags(benchmark::State& state)
{
    const QString text = repeated(u"<img src=\"a", state.range(0));
    const BlockScanner scan = BlockScanner::scan(text);
    for (auto _ : state) benchmark::DoNotOptimize(InlineRenderables::find(text, scan));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InlineRenderablesUnclosedImgTags)->Apply([](auto* b) { doublings(b, 100, 12800); });

void BM_ImageReferencesUnclosedImgTags(benchmark::State& state)
{
    const QString text = repeated(u"<img src=\"a", state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(ImageReferenceScanner::matches(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ImageReferencesUnclosedImgTags)->Apply([](auto* b) { doublings(b, 100, 12800); });

void linkIn(benchmark::State& state, QStringView unit)
{
    const QString text = repeated(unit, state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(LinkFinder::link(text, text.size() / 2));
    state.SetComplexityN(state.range(0));
}

void BM_LinkFinderOpenBrackets(benchmark::State& state) { linkIn(state, u"["); }
BENCHMARK(BM_LinkFinderOpenBrackets)->Apply([](auto* b) { doublings(b, 1000, 64000); });

void BM_LinkFinderUnclosedAutolinks(benchmark::State& state) { linkIn(state, u"<http://"); }
BENCHMARK(BM_LinkFinderUnclosedAutolinks)->Apply([](auto* b) { doublings(b, 1000, 64000); });

}  // namespace
}  // namespace scrivlet
