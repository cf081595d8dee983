// Line diff of two 20,000-line texts: unrelated ones (the search runs into its work cap and the
// rest becomes one hunk) and ones with every tenth line changed (4,000 edits, found exactly).
// "peak_heap_MB" is the most heap the diff held on top of its two inputs, already split into
// lines. Keeping every frontier of the search, as a plain Myers walk back does, would take
// about 25 GB for the unrelated texts and 2.5 GB for the edited ones.
#include <scrivlet/line_diff.h>

#include "heap_meter.h"

#include <benchmark/benchmark.h>

#include <random>

namespace scrivlet {
namespace {

QString randomLines(int count, unsigned seed)
{
    static const char16_t* words[] = {u"plan", u"item", u"status", u"open", u"done", u"fix", u"the", u"a",
                                      u"editor", u"table", u"image", u"link", u"quickly", u"never", u"with"};
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> word(0, std::size(words) - 1);
    QString text;
    for (int line = 0; line < count; ++line) {
        for (int w = 0; w < 6; ++w) text += QString::fromUtf16(words[word(random)]) + u' ';
        text += QString::number(random() % 1000) + u'\n';
    }
    return text;
}

QString everyTenthChanged(const QString& text)
{
    QStringList lines = LineDiff::lines(text);
    for (qsizetype i = 0; i < lines.size(); i += 10) lines[i] += u" (changed)"_qs;
    return lines.join(u'\n');
}

void measure(benchmark::State& state, const QString& originalText, const QString& modifiedText)
{
    const QStringList original = LineDiff::lines(originalText);
    const QStringList modified = LineDiff::lines(modifiedText);
    std::size_t peak = 0;
    std::size_t hunkCount = 0;
    for (auto _ : state) {
        const std::size_t before = bench::heapInUse();
        bench::resetHeapPeak();
        const auto hunks = LineDiff::hunks(original, modified);
        peak = std::max(peak, bench::heapPeak() - before);
        hunkCount = hunks.size();
        benchmark::DoNotOptimize(hunks);
    }
    state.counters["peak_heap_MB"] = double(peak) / (1024.0 * 1024.0);
    state.counters["hunks"] = double(hunkCount);
}

void BM_LineDiffUnrelated20kLines(benchmark::State& state)
{
    measure(state, randomLines(20'000, 1), randomLines(20'000, 2));
}
BENCHMARK(BM_LineDiffUnrelated20kLines)->Unit(benchmark::kMillisecond);

void BM_LineDiffEveryTenthLineChanged20kLines(benchmark::State& state)
{
    const QString original = randomLines(20'000, 3);
    measure(state, original, everyTenthChanged(original));
}
BENCHMARK(BM_LineDiffEveryTenthLineChanged20kLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace scrivlet
