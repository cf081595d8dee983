/*
 * The action moves into one timer, which schedule() restarts rather than replaces.
 */
#include "model/debouncer.h"

namespace agendo::ui {

Debouncer::Debouncer(TimerClock& clock, std::chrono::milliseconds delay, std::function<void()> action)
    : delay_(delay), timer_(clock.createTimer(std::move(action)))
{
}

}  // namespace agendo::ui
