/*
 * Simulated time for timers: each timer enters itself in its clock's list when made and leaves it
 * when destroyed, and start() only notes a deadline counted from the clock's current time. Time
 * moves in advance(), which calls the timeouts on the caller's stack.
 */
#include "testing/manual_clock.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace agendo::ui {

class ManualClock::Timer final : public ClockTimer {
public:
    Timer(ManualClock& clock, std::function<void()> timeout) : clock_(clock), timeout_(std::move(timeout))
    {
        clock_.timers_.push_back(this);
    }
    ~Timer() override { clock_.timers_.remove(this); }

    void start(std::chrono::milliseconds delay) override { deadline_ = clock_.now_ + delay; }
    void stop() override { deadline_.reset(); }
    bool isActive() const override { return deadline_.has_value(); }

    const std::optional<std::chrono::milliseconds>& deadline() const { return deadline_; }
    void runOut()
    {
        // Cleared before the call, so the timeout finds the timer inactive and may start it again.
        deadline_.reset();
        // The timeout may destroy this timer with its owner.
        const std::function<void()> timeout = timeout_;
        timeout();
    }

private:
    ManualClock& clock_;
    std::function<void()> timeout_;
    std::optional<std::chrono::milliseconds> deadline_;
};

ManualClock::~ManualClock()
{
    assert(timers_.empty());
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    const std::chrono::milliseconds target = now_ + by;
    // The list is searched afresh each round, since a timeout may start, stop, make or destroy
    // timers. From 0, advance(100) runs a timer that re-arms itself for 40 ms at 40 and at 80,
    // then ends at 100.
    for (;;) {
        Timer* next = nullptr;
        for (Timer* timer : timers_) {
            if (!timer->deadline() || *timer->deadline() > target) continue;
            if (!next || *timer->deadline() < *next->deadline()) next = timer;
        }
        if (!next) break;
        now_ = *next->deadline();
        next->runOut();
    }
    now_ = target;
}

std::unique_ptr<ClockTimer> ManualClock::createTimer(std::function<void()> timeout)
{
    return std::make_unique<Timer>(*this, std::move(timeout));
}

}  // namespace agendo::ui
