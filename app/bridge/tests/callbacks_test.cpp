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

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>

using namespace agendo::ui;
namespace fs = std::filesystem;

namespace {

// Collects the paths of each call under a mutex, because the core calls from its own thread while
// the test reads and waits on another.
class RecordingListener : public RepoChangeListener {
public:
    RecordingListener() = default;
    // `released` is set when the listener goes, that is once the core has let go of it too.
    explicit RecordingListener(std::shared_ptr<std::promise<void>> released) : released_(std::move(released)) {}
    ~RecordingListener() override
    {
        // The default constructor leaves no promise, and then nothing is signalled.
        if (released_) released_->set_value();
    }

    void changed(const QList<QString>& paths) override
    {
        {
            std::lock_guard lock(mutex_);
            calls_.append(paths);
        }
        called_.notify_all();
    }
    // Returns a copy made under the lock, so the caller can read it while further calls arrive.
    QList<QList<QString>> calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // False when no call came within `timeout`.
    bool waitForCall(std::chrono::milliseconds timeout) const
    {
        std::unique_lock lock(mutex_);
        // The condition is tested before sleeping, so a call that came before the wait counts, and
        // a spurious wake-up does not.
        return called_.wait_for(lock, timeout, [this] { return !calls_.isEmpty(); });
    }

private:
    // Mutable so that the const readers can lock and wait.
    mutable std::mutex mutex_;
    mutable std::condition_variable called_;
    QList<QList<QString>> calls_;
    std::shared_ptr<std::promise<void>> released_;
};

}  // namespace

TEST(BridgeCallbacks, HandlesCountUpFromOneAndAreNeverReused)
{
    HandleMap<int> map;
    EXPECT_EQ(map.insert(10), 1u);
    EXPECT_EQ(map.insert(20), 2u);
    EXPECT_EQ(map.remove(1), 10);
    // Gives 3 although 1 is free again. A stale handle 1 therefore fails in get and remove instead
    // of reaching a value inserted later.
    EXPECT_EQ(map.insert(30), 3u);
    EXPECT_THROW(map.get(1), BridgeInternalError);
    EXPECT_THROW(map.remove(1), BridgeInternalError);
    EXPECT_EQ(map.get(3), 30);
}

TEST(BridgeCallbacks, WatcherReportsAWrittenFileAndStopsCleanly)
{
    agendo::test::TempFolder folder;
    // Shared with the listener, so the test can still ask for the future after the listener is
    // destroyed.
    auto released = std::make_shared<std::promise<void>>();
    auto listener = std::make_shared<RecordingListener>(released);
    auto watcher = RepoWatcher::start(QString::fromStdString(folder.path().string()), listener);

    // The temporary stream closes at the end of the statement, so the text is written out before
    // the wait begins.
    std::ofstream(folder.path() / "note.md") << "hello";
    // The result is kept and asserted only after the stops, so the watcher is stopped even when no
    // call came. The second stop checks that repeating it does no harm.
    const bool called = listener->waitForCall(std::chrono::seconds(10));
    watcher->stop();
    watcher->stop();

    ASSERT_TRUE(called);
    EXPECT_TRUE(listener->calls().front().contains("note.md"));
    watcher.reset();
    // With the test's own reference gone, only one held on behalf of the core can keep the
    // listener alive. Its destructor may run on another thread, hence the timed wait.
    listener.reset();
    EXPECT_EQ(released->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the core freed the listener's handle when its thread ended";
}

TEST(BridgeCallbacks, AWatcherThatCannotStartThrowsAndFreesTheListenersHandle)
{
    auto& map = FfiConverterTypeRepoChangeListener::handleMap();
    // The size is compared with its earlier value rather than with zero, so listeners of other
    // tests do not matter.
    const std::size_t before = map.size();
    EXPECT_THROW(RepoWatcher::start("/nonexistent/agendo-folder", std::make_shared<RecordingListener>()), AgendoError);
    EXPECT_EQ(map.size(), before);
}

TEST(BridgeCallbacks, QueuedListenerDeliversOnTheReceiversThreadInOrderAndNotAfterItIsGone)
{
    int argc = 1;
    char name[] = "bridge_tests";
    char* argv[] = {name, nullptr};
    // Queued events need an application object. It keeps references to argc and argv, so both are
    // locals that outlive it.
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
    // Joining first means that all 50 calls are queued before the events are processed, so one
    // round can deliver them.
    core.join();
    QCoreApplication::processEvents();
    ASSERT_EQ(received.size(), 50);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(received[i], QList<QString>{QString::number(i)});

    // "late" is queued while the receiver lives but not yet processed when it goes; "later" comes
    // once it is gone. Neither may reach the handler, so the count stays at 50.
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
        // Appending before the nested loop records the order in which handling starts. Values 0,
        // 100, 200 and so on up to 4900 enter that loop, where a later value could otherwise
        // overtake.
        received.append(value);
        if (value % 100 == 0) QCoreApplication::processEvents();  // a handler with a nested event loop
    });

    constexpr int count = 5000;
    std::thread core([&] {
        for (int i = 0; i < count; ++i) queue.push(i);
    });
    // Bounds the wait to ten seconds, so a lost value fails the size check instead of hanging the
    // test.
    QElapsedTimer timer;
    timer.start();
    while (received.size() < count && timer.elapsed() < 10'000) QCoreApplication::processEvents();
    // Joined before the assertions, because a failed ASSERT leaves the function and destroying a
    // joinable thread ends the process.
    core.join();

    ASSERT_EQ(received.size(), count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(received[i], i);
}
