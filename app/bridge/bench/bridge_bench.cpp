// One call across the call interface, from the application's wrappers to the
// shared core and back: the start-up check, the status, the buffers.
// Corpus: 1 MiB of mixed ASCII, Latin-1 and emoji text, echoed by a test-only
// entry point (a string argument in, the same string out); lists of 5,000
// item summaries (every field set, as a big repo's item list) and 50,000
// highlight spans (a long document), made by test-only entry points; the
// generated 10,000-item repo of the core's benchmarks for allItems and the refresh.
#include "agendo_core_wrappers.h"
#include "bridge_testing_wrappers.h"
#include "generated_repo.h"
#include "repo/repo.h"

#include <benchmark/benchmark.h>

#include <chrono>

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

// allItems of the 10,000-item repo through the wrappers (lowering, the shared
// core, lifting 10,000 summaries) and the same call on the core directly,
// alternately in each iteration so that both see the same machine state.
void BM_AllItemsWrapperAgainstCore(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    static const agendo::bench::GeneratedRepo generated("bridge-bench");
    const auto core = agendo::AgendoRepo::open(generated.root().string());
    const auto wrapped = agendo::ui::AgendoRepo::open(QString::fromStdString(generated.root().string()));
    benchmark::DoNotOptimize(wrapped->allItems(agendo::ui::ItemFilter::all));  // warm the cache
    double wrapper_seconds = 0;
    double core_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(wrapped->allItems(agendo::ui::ItemFilter::all));
        wrapper_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        benchmark::DoNotOptimize(core->all_items(agendo::ItemFilter::All));
        core_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double iterations = double(state.iterations());
    state.counters["wrapper_ms"] = wrapper_seconds / iterations * 1000;
    state.counters["core_ms"] = core_seconds / iterations * 1000;
    state.counters["overhead"] = wrapper_seconds / core_seconds - 1;
}
BENCHMARK(BM_AllItemsWrapperAgainstCore)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the user interface does on opening a repo and after each change,
// through the call interface: scan, the open folder's list, the duplicate
// ids; Arg 0 on a new repo object each time (opened and released within the
// timing), Arg 1 on one kept object, warmed for two seconds first so that its
// journal has placed its watches. Baseline: reading the first 4 KiB of every
// item file, timed between the iterations; "x_baseline" is the ratio.
void BM_RefreshThroughTheInterface(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    static const agendo::bench::GeneratedRepo generated("bridge-bench-refresh");
    const QString root = QString::fromStdString(generated.root().string());
    const auto refresh = [](agendo::ui::AgendoRepo& repo) {
        benchmark::DoNotOptimize(repo.scan());
        benchmark::DoNotOptimize(repo.listItems(QStringLiteral("work-07")));
        benchmark::DoNotOptimize(repo.duplicateIds());
    };
    const bool kept = state.range(0) == 1;
    const auto warm = agendo::ui::AgendoRepo::open(root);
    for (const auto warming = Clock::now(); Clock::now() - warming < std::chrono::seconds(2);) refresh(*warm);
    double work_seconds = 0;
    double baseline_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (kept) {
            refresh(*warm);
        } else {
            refresh(*agendo::ui::AgendoRepo::open(root));
        }
        work_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        benchmark::DoNotOptimize(generated.read_first_4_kib());
        baseline_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double iterations = double(state.iterations());
    state.counters["baseline_ms"] = baseline_seconds / iterations * 1000;
    state.counters["x_baseline"] = work_seconds / baseline_seconds;
}
BENCHMARK(BM_RefreshThroughTheInterface)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
