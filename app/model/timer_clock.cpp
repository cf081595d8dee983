/*
 * Implements the clock with Qt: each timer owns a QTimer as a member, so destroying it cancels a
 * pending timeout.
 */
#include "model/timer_clock.h"

#include <QTimer>

namespace agendo::ui {
namespace {

class EventLoopTimer final : public ClockTimer {
public:
    explicit EventLoopTimer(std::function<void()> timeout)
    {
        timer_.setSingleShot(true);
        // Debounce delays are tens of milliseconds: the default coarse timers may fire 5% early.
        timer_.setTimerType(Qt::PreciseTimer);
        // Without a context object the callback runs directly in the thread where the timer fires.
        QObject::connect(&timer_, &QTimer::timeout, std::move(timeout));
    }

    void start(std::chrono::milliseconds delay) override { timer_.start(delay); }
    void stop() override { timer_.stop(); }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

}  // namespace

EventLoopClock& EventLoopClock::instance()
{
    // Built on first use; it holds no timers, as callers own theirs.
    static EventLoopClock clock;
    return clock;
}

std::unique_ptr<ClockTimer> EventLoopClock::createTimer(std::function<void()> timeout)
{
    return std::make_unique<EventLoopTimer>(std::move(timeout));
}

}  // namespace agendo::ui
