/*
 * Checks how the worker pool, its timers, the stop flag and the one-value channel behave when
 * threads overlap or one side ends early. Tasks are held back with promises, a latch or a waiting
 * receiver, so the outcomes don't depend on timing. The stop flag and the channel meet in
 * receiver.wait, which ends with a value, a dropped sender or a stop. What a task captures by
 * reference is declared before the executor or future that runs it, because locals are destroyed
 * in reverse order.
 */
#include "ai/runtime/executor.h"
#include "ai/runtime/one_shot.h"
#include "ai/runtime/stop_flag.h"

#include <pthread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <thread>

using namespace agendo::ai;
using namespace std::chrono_literals;

namespace {

std::string thread_name()
{
    // Linux limits a thread's name to 15 characters and the closing zero, so 16 bytes hold any
    // name.
    char name[16] = "";
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return name;
}

}  // namespace

TEST(Executor, RunsTwoTasksAtOnceOnNamedWorkers)
{
    auto [sender, receiver] = one_shot<std::string>();
    std::promise<std::string> first_name;
    Executor executor("agendo-assist");  // declared last: its workers end before what they use goes
    // The first task waits for the second: with one worker this would never end.
    executor.spawn([&, &receiver = receiver] {
        // Nobody sets this flag, so the wait ends through the channel alone.
        const StopFlag never;
        first_name.set_value(receiver.wait(never).value_or("nothing") + " " + thread_name());
    });
    executor.spawn([&, &sender = sender] { sender.send(thread_name()); });
    // The first name is the one sent by the second task, the other that of the first task's own
    // worker.
    EXPECT_EQ(first_name.get_future().get(), "agendo-assist agendo-assist");
}

TEST(Executor, RefusesNamesLinuxWouldCut)
{
    // 16 characters, one more than Linux allows; "agendo-assist" has 13.
    EXPECT_THROW(Executor("agendo-assistant"), std::invalid_argument);
}

TEST(Executor, CancelledTimersNeverRun)
{
    std::promise<std::string> ran;
    // Opens once both tasks have started, which shows that both workers are taken.
    std::latch busy(2);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    Executor executor("agendo-test");
    // Both workers held, so neither timer can start before the cancel.
    for (int i = 0; i < 2; ++i) executor.spawn([&] {
        busy.count_down();
        released.wait();
    });
    busy.wait();
    // Due at once, but it can't start while the workers are held. If cancelling failed, this timer
    // would most likely set the promise first and the result would be "cancelled".
    Timer cancelled = executor.schedule_after(0ms, [&] { ran.set_value("cancelled"); });
    Timer late = executor.schedule_after(1ms, [&] { ran.set_value("late"); });
    EXPECT_TRUE(cancelled.cancel());
    release.set_value();
    EXPECT_EQ(ran.get_future().get(), "late");
    // cancel reports whether it prevented the run: false for a timer that has run, and false again
    // for one already cancelled.
    EXPECT_FALSE(late.cancel());
    EXPECT_FALSE(cancelled.cancel());
}

TEST(Executor, ReleasingDropsTasksNotStarted)
{
    std::atomic<int> runs = 0;
    {
        Executor executor("agendo-test");
        // Due in an hour, so leaving the block must drop the task and not wait for it.
        executor.schedule_after(1h, [&] { ++runs; });
    }
    EXPECT_EQ(runs, 0);
}

TEST(StopFlag, WakesWaitsAndHooksUntilReset)
{
    StopFlag stop;
    std::atomic<int> hooked = 0;
    {
        const auto hook = stop.on_stop([&] { ++hooked; });
        // True whether the stop comes before or during the wait, so it doesn't matter which thread
        // gets there first.
        auto waited = std::async(std::launch::async, [&] { return stop.wait_for(1h); });
        stop.request_stop();
        EXPECT_TRUE(waited.get());
    }
    stop.request_stop();  // the hook is gone
    EXPECT_EQ(hooked, 1);
    EXPECT_TRUE(stop.wait_for(1h));  // already set: no wait
    stop.reset();
    EXPECT_FALSE(stop.stop_requested());
    // False means that the time ran out without a stop, here at once.
    EXPECT_FALSE(stop.wait_for(0ms));
}

TEST(OneShot, EndsWithTheValueTheSendersDropOrAStop)
{
    const StopFlag never;
    {
        auto [sender, receiver] = one_shot<int>();
        EXPECT_TRUE(sender.send(7));
        // The channel takes one value: the second send is refused and the receiver still gets 7.
        EXPECT_FALSE(sender.send(8));
        EXPECT_EQ(receiver.wait(never), 7);
    }
    {
        auto [sender, receiver] = one_shot<int>();
        auto waited = std::async(std::launch::async, [&receiver = receiver, &never] { return receiver.wait(never); });
        { auto dropped = std::move(sender); }
        // Moving the sender into a block that ends destroys it, and the wait ends without a value
        // instead of hanging.
        EXPECT_EQ(waited.get(), std::nullopt);
    }
    {
        StopFlag stop;
        auto [sender, receiver] = one_shot<int>();
        auto waited = std::async(std::launch::async, [&receiver = receiver, &stop] { return receiver.wait(stop); });
        stop.request_stop();
        EXPECT_EQ(waited.get(), std::nullopt);
    }
    {
        StopFlag stop;
        auto [sender, receiver] = one_shot<int>();
        sender.send(3);
        stop.request_stop();
        EXPECT_EQ(receiver.wait(stop), 3);  // an answer already given wins over the stop
    }
    {
        auto [sender, receiver] = one_shot<int>();
        { auto gone = std::move(receiver); }
        // Sending reports failure once the receiver is gone, since nobody can take the value.
        EXPECT_FALSE(sender.send(1));
    }
}
