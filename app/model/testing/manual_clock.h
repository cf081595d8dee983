// A clock that stands still until the test advances it: timers run out only
// inside advance(), in deadline order, each with the clock showing its deadline.
#pragma once

#include "model/timer_clock.h"

#include <list>

namespace agendo::ui {

class ManualClock : public TimerClock {
public:
    ManualClock() = default;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    // Every timer it made must be gone first.
    ~ManualClock() override;

    std::chrono::milliseconds now() const { return now_; }
    // Moves the clock `by` ahead, running each timer whose deadline it passes
    // or reaches; a timer re-armed by a timeout runs again if its new
    // deadline is still within reach.
    void advance(std::chrono::milliseconds by);

    std::unique_ptr<ClockTimer> createTimer(std::function<void()> timeout) override;

private:
    class Timer;

    std::chrono::milliseconds now_{0};
    std::list<Timer*> timers_;
};

}  // namespace agendo::ui
