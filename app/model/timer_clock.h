// Single-shot timers from an injectable clock. The application uses
// EventLoopClock (Qt timers on the calling thread's event loop); tests use a
// clock they advance by hand, so timing is checked without waiting.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace agendo::ui {

// One restartable single-shot timer. Destroying it cancels it.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    // Arms the timer `delay` from now, replacing any earlier deadline.
    virtual void start(std::chrono::milliseconds delay) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class TimerClock {
public:
    virtual ~TimerClock() = default;
    // A stopped timer that calls `timeout` each time it runs out.
    virtual std::unique_ptr<ClockTimer> createTimer(std::function<void()> timeout) = 0;
};

class EventLoopClock final : public TimerClock {
public:
    static EventLoopClock& instance();
    std::unique_ptr<ClockTimer> createTimer(std::function<void()> timeout) override;
};

}  // namespace agendo::ui
