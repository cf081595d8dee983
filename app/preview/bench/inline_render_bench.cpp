// The inline renderer on the real page: distinct Mermaid diagrams rendered one after another
// (diagrams per second), and the cache's bytes after more renderings than it may keep.
#include "event_loop_wait.h"
#include "preview/inline_render_service.h"
#include "model/timer_clock.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace agendo::ui {
namespace {

InlineRenderer::Key diagram(int n)
{
    return {InlineRenderer::Kind::Mermaid,
            QStringLiteral("graph TD\nA%1[Start %1] --> B%1{Check}\nB%1 -->|yes| C%1[Done]\nB%1 -->|no| A%1").arg(n), false};
}

// Renders `count` distinct diagrams from `first` on; false when one failed or time ran out.
bool renderAll(InlineRenderService& service, int first, int count)
{
    int answered = 0;
    bool failed = false;
    for (int n = first; n < first + count; ++n)
        service.render(diagram(n), [&](const QImage& image) {
            ++answered;
            failed = failed || image.isNull();
        });
    return bench::spinUntil([&] { return answered == count; }, 120'000) && !failed;
}

void BM_InlineRenderThroughput(benchmark::State& state)
{
    InlineRenderService service(EventLoopClock::instance(), {});
    // The page loads and warms up on a first diagram.
    if (!renderAll(service, 0, 1)) state.SkipWithError("the renderer page failed");
    int next = 1;
    const int perRound = int(state.range(0));
    for (auto _ : state) {
        if (!renderAll(service, next, perRound)) state.SkipWithError("a rendering failed");
        next += perRound;
    }
    state.counters["diagrams/s"] = benchmark::Counter(double(state.iterations() * perRound), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InlineRenderThroughput)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_InlineRenderCacheBound(benchmark::State& state)
{
    // A bound small enough that a few dozen diagrams pass it.
    const qsizetype bound = 2 * 1024 * 1024;
    InlineRenderService service(EventLoopClock::instance(), {.bytes = bound});
    for (auto _ : state)
        if (!renderAll(service, 0, int(state.range(0)))) state.SkipWithError("a rendering failed");
    state.counters["cache bytes"] = double(service.queue().cacheBytes());
    state.counters["cache bound"] = double(bound);
    state.counters["cached"] = double(service.queue().cacheCount());
}
BENCHMARK(BM_InlineRenderCacheBound)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace agendo::ui
