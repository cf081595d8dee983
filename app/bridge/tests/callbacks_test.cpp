// Listeners lent to the core: handles counted per map, the core's calls
// through the registered table, the handle freed with the core's last
// reference, and the queued listener's hand-over to the receiver's thread.
#include "bridge/main_thread_queue.h"
#include "bridge/queued_listeners.h"
#include "bridge/agendo_error.h"
#include "agendo_core_wrappers.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

using namespace agendo::ui;
namespace fs = std::filesystem;

namespace {

class RecordingListener : public RepoChangeListener {
public:
    void changed(const QList<QString>& paths) override
    {
        std::lock_guard lock(mutex_);
        calls_.append(paths);
    }
    QList<QList<QString>> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    mutable std::mutex mutex_;
    QList<QList<QString>> calls_;
};

}  // namespace

TEST(BridgeCallbacks, HandlesCountUpFromOneAndAreNeverReused)
{
    HandleMap<int> map;
    EXPECT_EQ(map.insert(10), 1u);
    EXPECT_EQ(map.insert(20), 2u);
    EXPECT_EQ(map.remove(1), 10);
    EXPECT_EQ(map.insert(30), 3u);
    EXPECT_THROW(map.get(1), BridgeInternalError);
    EXPECT_THROW(map.remove(1), BridgeInternalError);
    EXPECT_EQ(map.get(3), 30);
}

TEST(BridgeCallbacks, WatcherReportsAWrittenFileAndStopsCleanly)
{
    agendo::test::TempFolder folder;
    auto listener = std::make_shared<RecordingListener>();
    auto watcher = RepoWatcher::start(QString::fromStdString(folder.path().string()), listener);

    std::ofstream(folder.path() / "note.md") << "hello";
    QElapsedTimer timer;
    timer.start();
    while (listener->calls().isEmpty() && timer.elapsed() < 10'000) QThread::msleep(20);
    watcher->stop();
    watcher->stop();

    ASSERT_FALSE(listener->calls().isEmpty());
    EXPECT_TRUE(listener->calls().front().contains("note.md"));
    watcher.reset();
    timer.restart();
    while (listener.use_count() > 1 && timer.elapsed() < 10'000) QThread::msleep(20);
    EXPECT_EQ(listener.use_count(), 1) << "the core freed the listener's handle when its thread ended";
}

TEST(BridgeCallbacks, AWatcherThatCannotStartThrowsAndFreesTheListenersHandle)
{
    auto& map = FfiConverterTypeRepoChangeListener::handleMap();
    const std::size_t before = map.size();
    EXPECT_THROW(RepoWatcher::start("/nonexistent/agendo-folder", std::make_shared<RecordingListener>()), AgendoError);
    EXPECT_EQ(map.size(), before);
}

TEST(BridgeCallbacks, QueuedListenerDeliversOnTheReceiversThreadInOrderAndNotAfterItIsGone)
{
    int argc = 1;
    char name[] = "bridge_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QList<QList<QString>> received;
    auto receiver = std::make_unique<QObject>();
    auto listener = std::make_shared<QueuedRepoChangeListener>(receiver.get(), [&](const QList<QString>& paths) {
        EXPECT_EQ(QThread::currentThread(), app.thread());
        received.append(paths);
    });

    std::thread core([&] {
        for (int i = 0; i < 50; ++i) listener->changed({QString::number(i)});
    });
    core.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(received[i], QList<QString>{QString::number(i)});

    listener->changed({"late"});
    receiver.reset();
    QCoreApplication::processEvents();
    listener->changed({"later"});
    QCoreApplication::processEvents();
    EXPECT_EQ(received.size(), 50);
}

TEST(BridgeCallbacks, AQueueKeepsItsOrderWhileTheMainThreadDrainsIt)
{
    int argc = 1;
    char name[] = "bridge_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QObject receiver;
    QList<int> received;
    MainThreadQueue<int> queue(&receiver, [&](int value) {
        received.append(value);
        if (value % 100 == 0) QCoreApplication::processEvents();  // a handler with a nested event loop
    });

    constexpr int count = 5000;
    std::thread core([&] {
        for (int i = 0; i < count; ++i) queue.push(i);
    });
    QElapsedTimer timer;
    timer.start();
    while (received.size() < count && timer.elapsed() < 10'000) QCoreApplication::processEvents();
    core.join();

    ASSERT_EQ(received.size(), count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(received[i], i);
}
