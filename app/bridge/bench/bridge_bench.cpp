// One call across the call interface, from the application's wrappers to the
// shared core and back: the start-up check, the status, the buffers.
// Corpus: 1 MiB of mixed ASCII, Latin-1 and emoji text, echoed by a test-only
// entry point (a string argument in, the same string out).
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

}  // namespace
