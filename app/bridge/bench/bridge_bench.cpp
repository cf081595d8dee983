// One call across the call interface, from the application's wrappers to the
// shared core and back: the start-up check, the status, the buffers.
// Corpus: 1 MiB of mixed ASCII, Latin-1 and emoji text, echoed by a test-only
// entry point (a string argument in, the same string out); lists of 5,000
// item summaries (every field set, as a big repo's item list) and 50,000
// highlight spans (a long document), made by test-only entry points.
#include "agendo_core_wrappers.h"
#include "bridge_testing_wrappers.h"

#include <benchmark/benchmark.h>

namespace {

QString mixedText(qsizetype utf8Bytes)
{
    const QString line = QStringLiteral("- [ ] Crème brûlée for the team \U0001F389 and a plain ASCII tail\n");
    const qsizetype lineBytes = line.toUtf8().size();
    return line.repeated(utf8Bytes / lineBytes + 1);
}

void BM_CoreVersionRoundTrip(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(agendo::ui::coreVersion());
}
BENCHMARK(BM_CoreVersionRoundTrip);

void BM_StringRoundTrip(benchmark::State& state)
{
    const QString text = mixedText(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(agendo::ui::testingEcho(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * text.toUtf8().size());
}
BENCHMARK(BM_StringRoundTrip)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// Reading the list out of bytes laid out as the core lays them out.
template <class Converter>
void liftList(benchmark::State& state, const typename Converter::Value& values)
{
    agendo::ui::ByteWriter writer;
    Converter::write(values, writer);
    for (auto _ : state) {
        agendo::ui::ByteReader reader(writer.bytes());
        benchmark::DoNotOptimize(Converter::read(reader));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * values.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * writer.bytes().size());
}

void BM_LiftItemSummaries(benchmark::State& state)
{
    liftList<agendo::ui::FfiConverterSequenceTypeItemSummary>(state, agendo::ui::testingItemSummaries(state.range(0)));
}
BENCHMARK(BM_LiftItemSummaries)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_LiftHighlightSpans(benchmark::State& state)
{
    liftList<agendo::ui::FfiConverterSequenceTypeHighlightSpan>(state, agendo::ui::testingHighlightSpans(state.range(0)));
}
BENCHMARK(BM_LiftHighlightSpans)->Arg(50000)->Unit(benchmark::kMillisecond);

// The whole call: the core writes the list into a buffer, the application lifts it and frees the buffer.
void BM_CallReturningItemSummaries(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(agendo::ui::testingItemSummaries(state.range(0)));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CallReturningItemSummaries)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CallReturningHighlightSpans(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(agendo::ui::testingHighlightSpans(state.range(0)));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CallReturningHighlightSpans)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
