/*
 * Checks that work posted from another thread waits for the main thread's event loop, runs there
 * in order, and is skipped once its target is gone. The tests deliver the posted events by hand.
 */
#include "bridge/main_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace agendo::ui::test {
namespace {

struct Receiver : QObject {
    std::vector<int> received;
    std::vector<QThread*> threads;
};

TEST(PostToMainThread, RunsOnTheMainThreadInPostingOrder)
{
    Receiver receiver;
    const QPointer<Receiver> target(&receiver);
    std::thread watcher([&] {
        for (int n = 0; n < 100; ++n) {
            postToMainThread(target, [n](Receiver& r) {
                r.received.push_back(n);
                r.threads.push_back(QThread::currentThread());
            });
        }
    });
    // Joined first, so all 100 calls are posted before the check that none has run.
    watcher.join();
    EXPECT_TRUE(receiver.received.empty()) << "nothing runs before the event loop delivers it";

    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(receiver.received.size(), 100u);
    for (int n = 0; n < 100; ++n) EXPECT_EQ(receiver.received[n], n);
    for (QThread* thread : receiver.threads) EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

TEST(PostToMainThread, SkipsATargetDestroyedBeforeDelivery)
{
    auto receiver = std::make_unique<Receiver>();
    const QPointer<Receiver> target(receiver.get());
    int runs = 0;
    std::thread watcher([&] { postToMainThread(target, [&](Receiver&) { ++runs; }); });
    watcher.join();
    // Destroying the receiver clears the QPointer while the call is still waiting, so delivery
    // finds no target.
    receiver.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace agendo::ui::test
