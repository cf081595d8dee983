// Inline renderables over documents of 256 KB to 1 MB (40 units a line): one with an image on
// every 25th line (1,000 images per MB) and a code block every 50 lines, and one without code
// blocks and with an unclosed "$$ ..." line on every 5th line (5,000 per MB), each of which
// would search to the end of the text for a closing line. Both must grow linearly.
#include <scrivlet/inline_renderables.h>

#include <benchmark/benchmark.h>

namespace scrivlet {
namespace {

enum class Special { Images, UnclosedMath };

QString document(qsizetype units, Special special)
{
    const qsizetype lineCount = units / 40;
    QString text;
    text.reserve(units);
    for (qsizetype line = 0; line < lineCount; ++line) {
        QString content;
        if (special == Special::Images && line % 25 == 7) content = u"See ![shot "_qs + QString::number(line) + u"](images/shot.png)"_qs;
        else if (special == Special::UnclosedMath && line % 5 == 2) content = u"$$ a + b = c"_qs;
        else if (special == Special::Images && line % 50 == 10) content = u"```swift"_qs;
        else if (special == Special::Images && line % 50 == 14) content = u"```"_qs;
        else content = u"Plain prose line with `code` and words."_qs;
        text += content.leftJustified(39, u' ');
        text += u'\n';
    }
    return text;
}

void run(benchmark::State& state, Special special)
{
    const QString text = document(state.range(0), special);
    const BlockScanner scan = BlockScanner::scan(text);
    std::size_t found = 0;
    for (auto _ : state) {
        const auto items = InlineRenderables::find(text, scan);
        found = items.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = double(found);
    state.SetComplexityN(state.range(0));
}

void BM_InlineRenderablesImages(benchmark::State& state) { run(state, Special::Images); }
BENCHMARK(BM_InlineRenderablesImages)->RangeMultiplier(2)->Range(256 << 10, 1 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_InlineRenderablesUnclosedMath(benchmark::State& state) { run(state, Special::UnclosedMath); }
BENCHMARK(BM_InlineRenderablesUnclosedMath)->RangeMultiplier(2)->Range(256 << 10, 1 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scrivlet
