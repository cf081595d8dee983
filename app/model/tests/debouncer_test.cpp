/*
 * Checks that a Debouncer runs its action once after the last schedule() has aged by the delay. On
 * a ManualClock, advance() runs the due actions before it returns, so the tests compare exact
 * times. The last test uses the clock that runs on Qt's event loop and needs a running loop.
 */
#include "model/debouncer.h"
#include "testing/manual_clock.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

using namespace std::chrono_literals;

TEST(Debouncer, RunsOnceTheChangesPauseForTheDelay)
{
    ManualClock clock;
    std::vector<std::chrono::milliseconds> runs;
    Debouncer autosave(clock, 1000ms, [&] { runs.push_back(clock.now()); });

    autosave.schedule();
    clock.advance(600ms);
    autosave.schedule();
    // The second schedule() at 600 ms moves the deadline from 1000 to 1600 ms, so at 1599 ms
    // nothing has run.
    clock.advance(999ms);
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(autosave.isPending());
    clock.advance(1ms);
    EXPECT_EQ(runs, std::vector{1600ms});
    EXPECT_FALSE(autosave.isPending());
    clock.advance(5000ms);
    EXPECT_EQ(runs.size(), 1u);
}

TEST(Debouncer, CancelledOrDestroyedItNeverRuns)
{
    ManualClock clock;
    int runs = 0;
    Debouncer cancelled(clock, 300ms, [&] { ++runs; });
    cancelled.schedule();
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isPending());
    {
        // Leaves its scope with the timer pending; the advance to 1000 ms then passes its 300 ms
        // deadline.
        Debouncer destroyed(clock, 300ms, [&] { ++runs; });
        destroyed.schedule();
    }
    clock.advance(1000ms);
    EXPECT_EQ(runs, 0);
}

// Timers of different delays run in deadline order, each seeing its own
// deadline as the time, and one re-armed by its own action runs again.
TEST(Debouncer, TimersRunInDeadlineOrderAndMayReArmThemselves)
{
    ManualClock clock;
    std::vector<std::pair<char, std::chrono::milliseconds>> runs;
    Debouncer* again = nullptr;
    Debouncer slow(clock, 400ms, [&] { runs.emplace_back('s', clock.now()); });
    Debouncer fast(clock, 300ms, [&] {
        runs.emplace_back('f', clock.now());
        // At 300 ms one run is recorded, so it re-arms for 600 ms; by then there are three and it
        // stops. A single advance() must pick up that new deadline.
        if (runs.size() < 3) again->schedule();
    });
    again = &fast;
    slow.schedule();
    fast.schedule();
    clock.advance(1000ms);
    EXPECT_EQ(runs, (std::vector<std::pair<char, std::chrono::milliseconds>>{{'f', 300ms}, {'s', 400ms}, {'f', 600ms}}));
    EXPECT_EQ(clock.now(), 1000ms);
}

// The application's clock: a cancelled timer stays silent while a later one runs.
TEST(Debouncer, TheEventLoopClockRunsOnTheEventLoop)
{
    QEventLoop loop;
    std::vector<char> runs;
    // With no delay it would run ahead of the later one, so a cancel that failed would put 'c' in
    // front of 'l'.
    Debouncer cancelled(EventLoopClock::instance(), 0ms, [&] { runs.push_back('c'); });
    Debouncer later(EventLoopClock::instance(), 20ms, [&] {
        runs.push_back('l');
        loop.quit();
    });
    cancelled.schedule();
    later.schedule();
    cancelled.cancel();
    EXPECT_TRUE(later.isPending());
    // A timer that stays silent ends the loop with 1 and fails the test instead of hanging it.
    QTimer::singleShot(10s, &loop, [&] { loop.exit(1); });
    ASSERT_EQ(loop.exec(), 0) << "the timer never ran";
    EXPECT_EQ(runs, std::vector{'l'});
    EXPECT_FALSE(later.isPending());
}

}  // namespace
}  // namespace agendo::ui::test
