// Waits that keep the event loop running. The test library's waits sleep
// between rounds, and the web engine reads the page's files through this
// thread: a page loaded meanwhile took seconds instead of a fraction.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace agendo::ui::bench {

// Runs the event loop until `done` holds (checked every `intervalMs`) or `timeoutMs` passed.
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs, int intervalMs = 1)
{
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(intervalMs);
    loop.exec();
    return done();
}

// Runs the event loop for `ms`.
inline void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace agendo::ui::bench
