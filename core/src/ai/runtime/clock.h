// The time source of waits that tests replace: the rate-limit back-off reads
// `now` and sleeps through `wait_for`, so a test clock can run the schedule
// without sleeping and record when each request went out.
#pragma once

#include "ai/runtime/stop_flag.h"

#include <chrono>

namespace agendo::ai {

class Clock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual time_point now() const = 0;
    // Waits `delay` unless `stop` is set first; false when stopped.
    virtual bool wait_for(duration delay, const StopFlag& stop) const = 0;
};

// The steady clock; waits end at once on a stop.
class SteadyClock final : public Clock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
    bool wait_for(duration delay, const StopFlag& stop) const override;
};

}  // namespace agendo::ai
