// The baseline of BM_StreamedRunToTheMainThread: the same streamed run of
// 10,000 text deltas inside the core, from `send` until a plain core
// listener has taken Finished. (Kept apart from Qt's headers, whose `emit`
// macro the core's session cannot live with.)
#include "ai/session/assistant.h"
#include "streamed_run.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
#include <utility>

namespace {

class CoreCounter : public agendo::AssistantListener {
public:
    void on_event(agendo::AssistantEvent event) override
    {
        std::lock_guard lock(mutex_);
        deltas_ += std::holds_alternative<agendo::AssistantEvent::TextDelta>(event.value);
        finished_ |= std::holds_alternative<agendo::AssistantEvent::Finished>(event.value);
        if (finished_) done_.notify_all();
    }
    int waitForFinished()
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return finished_; });
        finished_ = false;
        return std::exchange(deltas_, 0);
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    int deltas_ = 0;
    bool finished_ = false;
};

void BM_StreamedRunInTheCore(benchmark::State& state)
{
    const StreamedRunSetup setup;
    auto listener = std::make_shared<CoreCounter>();
    int received = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto assistant = agendo::ai::Assistant::create(setup.repo(), listener);
        state.ResumeTiming();
        assistant->send("Count");
        received = listener->waitForFinished();
        state.PauseTiming();
        assistant.reset();
        state.ResumeTiming();
    }
    if (received != deltaCount) state.SkipWithError("not every delta arrived");
}
BENCHMARK(BM_StreamedRunInTheCore)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
