// A listener call handed from a core thread to the main thread. The round
// trip: the main thread passes a text to a long-lived core thread (a
// test-only relay), whose listener proxy calls through the registered C
// table into a queued listener, which posts it to the main thread's event
// loop; the time ends when the handler runs there. And 10,000 calls in a
// burst delivered in order.
#include "bridge/queued_listeners.h"
#include "bridge_testing_wrappers.h"
#include "bench_application.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The relay's listener: each event goes on to a queued assistant listener.
class Forward : public agendo::ui::TestingEventListener {
public:
    explicit Forward(std::shared_ptr<agendo::ui::AssistantListener> next) : next_(std::move(next)) {}
    void onEvent(const agendo::ui::AssistantEvent& event) override { next_->onEvent(event); }

private:
    std::shared_ptr<agendo::ui::AssistantListener> next_;
};

void BM_CallbackRoundTripThroughACoreThread(benchmark::State& state)
{
    benchApplication();
    agendo::ui::ensureAgendoCoreInitialized();
    static const bool registered = (agendo::ui::callbackInitTestingEventListener(), true);
    QObject receiver;
    QEventLoop loop;
    auto queued = std::make_shared<agendo::ui::QueuedAssistantListener>(
        &receiver, [&](const agendo::ui::AssistantEvent&) { loop.quit(); });
    agendo::ui::Relay relay(std::make_shared<Forward>(queued));
    for (auto _ : state) {
        relay.pass(QStringLiteral("a.md changed"));
        loop.exec();
    }
    benchmark::DoNotOptimize(registered);
}
BENCHMARK(BM_CallbackRoundTripThroughACoreThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TenThousandCallsInOrder(benchmark::State& state)
{
    benchApplication();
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
