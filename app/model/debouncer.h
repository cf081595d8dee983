// Runs an action once the changes that re-arm it have paused for a fixed
// delay: each schedule() moves the deadline to `delay` from now. Used for
// autosave, refreshes, re-searches and the session save. Owned by the object
// whose action it runs, so the action never outlives its target.
#pragma once

#include "model/timer_clock.h"

namespace agendo::ui {

class Debouncer {
public:
    Debouncer(TimerClock& clock, std::chrono::milliseconds delay, std::function<void()> action);

    // (Re-)arms the action `delay` from now.
    void schedule() { timer_->start(delay_); }
    void cancel() { timer_->stop(); }
    bool isPending() const { return timer_->isActive(); }

private:
    std::chrono::milliseconds delay_;
    std::unique_ptr<ClockTimer> timer_;
};

}  // namespace agendo::ui
