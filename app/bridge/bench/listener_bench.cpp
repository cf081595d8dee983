// A listener call handed from a core thread to the main thread: the time from
// the call on the other thread to the handler running in the main thread's
// event loop (the queued listener's whole overhead, one call at a time), and
// 10,000 calls in a burst delivered in order.
#include "bridge/queued_listeners.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "listener_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void BM_ListenerCallToMainThread(benchmark::State& state)
{
    application();
    QObject receiver;
    QEventLoop loop;
    auto listener = std::make_shared<agendo::ui::QueuedRepoChangeListener>(
        &receiver, [&](const QList<QString>&) { loop.quit(); });
    for (auto _ : state) {
        std::thread core([&] { listener->changed({QStringLiteral("a.md")}); });
        loop.exec();
        core.join();
    }
}
BENCHMARK(BM_ListenerCallToMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TenThousandCallsInOrder(benchmark::State& state)
{
    application();
    QObject receiver;
    int received = 0;
    bool inOrder = true;
    auto listener = std::make_shared<agendo::ui::QueuedRepoChangeListener>(
        &receiver, [&](const QList<QString>& paths) { inOrder &= paths.front().toInt() == received++; });
    for (auto _ : state) {
        received = 0;
        std::thread core([&] {
            for (int i = 0; i < 10'000; ++i) listener->changed({QString::number(i)});
        });
        core.join();
        QCoreApplication::processEvents();
    }
    if (!inOrder || received != 10'000) state.SkipWithError("calls arrived out of order or not at all");
}
BENCHMARK(BM_TenThousandCallsInOrder)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
