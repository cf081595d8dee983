// A streamed assistant run of 10,000 text deltas: the scripted mock service
// answers "w0 w1 … w9999" without delay, which it streams one word at a
// time. Timed from `send` until Finished is handled on the main thread,
// through the wrappers, the C callback table and the queued listener, every
// delta checked to arrive in order. The same run inside the core, its events
// taken by a plain core listener, is the baseline (streamed_run_core_bench.cpp):
// the difference is what the call interface and the hop to the main thread cost.
#include "agendo_core_wrappers.h"
#include "bridge/queued_listeners.h"
#include "bench_application.h"
#include "streamed_run.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>

namespace {

QString expectedDelta(int index)
{
    return QStringLiteral("w%1").arg(index) + (index + 1 < deltaCount ? QStringLiteral(" ") : QString());
}

void BM_StreamedRunToTheMainThread(benchmark::State& state)
{
    benchApplication();
    const StreamedRunSetup setup;
    QObject receiver;
    QEventLoop loop;
    int received = 0;
    bool inOrder = true;
    auto listener = std::make_shared<agendo::ui::QueuedAssistantListener>(
        &receiver, [&](const agendo::ui::AssistantEvent& event) {
            if (const auto* delta = std::get_if<agendo::ui::AssistantEvent::TextDelta>(&event.value)) {
                inOrder &= delta->text == expectedDelta(received++);
            } else if (std::holds_alternative<agendo::ui::AssistantEvent::Finished>(event.value)) {
                loop.quit();
            }
        });
    for (auto _ : state) {
        state.PauseTiming();
        received = 0;
        auto assistant = std::make_shared<agendo::ui::Assistant>(QString::fromStdString(setup.repo()), listener);
        state.ResumeTiming();
        assistant->send(QStringLiteral("Count"));
        loop.exec();
        state.PauseTiming();
        assistant.reset();
        state.ResumeTiming();
    }
    if (!inOrder || received != deltaCount) state.SkipWithError("deltas arrived out of order or not all");
}
BENCHMARK(BM_StreamedRunToTheMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
