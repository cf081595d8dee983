/*
 * Checks which paths the repo watcher reports, how it groups them into batches, and how it starts,
 * stops and survives trouble. The path rule and the batch timing are tested alone, with times
 * passed in; the other tests change real files in a temporary repo. There the watcher's thread
 * hands batches to a listener, and the test thread waits for them by number. Waiting for one batch
 * before making the next changes keeps the two from merging.
 */
#include "base/error.h"
#include "fixtures.h"
#include "base/files.h"
#include "watcher/watcher.h"
#include "watcher/watcher_batch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>

using namespace agendo;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::UnorderedElementsAre;
namespace fs = std::filesystem;

namespace {

// The longest wait for something that should happen. Waits end as soon as it does, so only a
// failing test spends the whole time.
constexpr auto patience = 10s;
// Tests that expect several file operations in one batch give them this long
// to finish: on a loaded two-core machine they can take longer than 300 ms.
constexpr auto burst_quiet = 1500ms;

// Collects batches on the watcher thread; the test waits for them with a deadline.
class Recorder : public RepoChangeListener {
public:
    // Runs on the watcher's thread while the test thread may be reading, so the mutex guards each
    // access to the batches.
    void changed(std::vector<std::string> paths) override
    {
        std::lock_guard lock(mutex_);
        batches_.push_back(std::move(paths));
        arrived_.notify_all();
    }

    // The n-th batch (from 0); fails the test when it doesn't come in time.
    std::vector<std::string> batch(std::size_t n)
    {
        std::unique_lock lock(mutex_);
        // The condition looks at the stored batches, so one that came before this call is found
        // without waiting, and a spurious wake-up changes nothing.
        if (!arrived_.wait_for(lock, patience, [&] { return batches_.size() > n; })) {
            ADD_FAILURE() << "batch " << n << " never arrived";
            return {};
        }
        // Returned as a copy made under the lock: a later delivery may reallocate the vector.
        return batches_[n];
    }

    // Tells only what has arrived so far; a pending batch isn't waited for.
    std::size_t count()
    {
        std::lock_guard lock(mutex_);
        return batches_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::vector<std::string>> batches_;
};

// Each test gets its own repo folder and recorder. A watcher is held by the test body, so that
// reference goes before the folder is removed.
class RepoWatcherTest : public testing::Test {
protected:
    std::shared_ptr<RepoWatcher> start(std::chrono::milliseconds quiet = burst_quiet)
    {
        return RepoWatcher::start(repo.path().string(), recorder, quiet);
    }

    test::TempFolder repo;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}  // namespace

TEST(WatchIgnored, Paths)
{
    struct Case {
        const char* path;
        bool ignored;
    };
    // Names are matched as whole path components, so "targets" isn't "target". In
    // "build/DerivedData/x" it isn't "build" that makes the path ignored, as "build/x.md" shows.
    // The empty path is the repo's root, which must stay reportable.
    const Case cases[] = {
        {".git", true},
        {".git/HEAD", true},
        {"sub/.git/HEAD", false},  // only the repo's own top-level .git
        {".gitignore", false},
        {"node_modules/a.js", true},
        {"a/node_modules", true},
        {"build/DerivedData/x", true},
        {"build/x.md", false},
        {"target", true},
        {"targets/a.md", false},
        {"a/.a.md.agendo-tmp", true},
        {"a.md", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(watch::ignored(c.path), c.ignored) << c.path;
}

TEST(ChangeBatch, DeliversOnceQuietAndKeepsFirstAppearanceOrder)
{
    using Clock = watch::ChangeBatch::Clock;
    // The batch is handed its times, so the test checks exact milliseconds without sleeping.
    const Clock::time_point t0{};
    watch::ChangeBatch batch(300ms);

    // An ignored-only event while nothing is pending sets no deadline.
    batch.event_seen(t0);
    EXPECT_EQ(batch.deadline(), std::nullopt);

    // Two changes to one file 100 ms apart: once, 300 ms after the second.
    batch.add("a.md");
    batch.event_seen(t0);
    batch.add("b.md");
    batch.add("a.md");
    batch.event_seen(t0 + 100ms);
    EXPECT_EQ(batch.deadline(), t0 + 400ms);
    EXPECT_EQ(batch.take_due(t0 + 399ms), std::nullopt);
    // a.md was added again after b.md but keeps its first place and appears once.
    EXPECT_THAT(batch.take_due(t0 + 400ms).value(), ElementsAre("a.md", "b.md"));
    // Taking the batch clears the deadline along with the paths.
    EXPECT_EQ(batch.deadline(), std::nullopt);

    // Changes every 200 ms hold the batch back until 300 ms after the last,
    // and an event adding nothing still pushes it back while paths are pending.
    for (int i = 0; i < 5; ++i) {
        batch.add("a.md");
        batch.event_seen(t0 + 1s + i * 200ms);
        // Each check comes 1 ms before the next event. The last event of the loop is at 1.8 s,
        // which puts the deadline at 2.1 s.
        EXPECT_EQ(batch.take_due(t0 + 1s + i * 200ms + 199ms), std::nullopt);
    }
    // Nothing is added here, yet the deadline moves from 2.1 s to 2.3 s, so the check at 2.299 s
    // still finds nothing due.
    batch.event_seen(t0 + 2s);
    EXPECT_EQ(batch.take_due(t0 + 2s + 299ms), std::nullopt);
    EXPECT_THAT(batch.take_due(t0 + 2s + 300ms).value(), ElementsAre("a.md"));
}

TEST_F(RepoWatcherTest, EachBurstGivesOneBatch)
{
    // Made before the watcher starts, so these two appear in the first batch only because they are
    // renamed or removed later.
    repo.put("keep.md", "x");
    repo.put("old.md", "x");
    auto watcher = start();

    repo.put("a.md", "x");
    repo.put("d/c.md", "x");
    fs::rename(repo.path() / "old.md", repo.path() / "new.md");
    fs::remove(repo.path() / "keep.md");
    // A rename reports both names, and a new folder is reported along with the file in it. The
    // order isn't checked.
    EXPECT_THAT(recorder->batch(0), UnorderedElementsAre("a.md", "d", "d/c.md", "old.md", "new.md", "keep.md"));

    // A folder renamed inside the repo is watched under its new name.
    fs::rename(repo.path() / "d", repo.path() / "e");
    // The file inside is reported under the folder's new path only, not as d/c.md.
    EXPECT_THAT(recorder->batch(1), UnorderedElementsAre("d", "e", "e/c.md"));
    repo.put("e/c.md", "changed");
    EXPECT_THAT(recorder->batch(2), ElementsAre("e/c.md"));

    fs::remove_all(repo.path() / "e");
    std::ofstream(repo.path() / "a.md", std::ios::app) << "more";
    EXPECT_THAT(recorder->batch(3), UnorderedElementsAre("e", "e/c.md", "a.md"));
    // No burst was split: a batch delivered in two parts would raise the count.
    EXPECT_EQ(recorder->count(), 4u);
}

TEST_F(RepoWatcherTest, SeesFilesInFoldersCreatedAfterStart)
{
    auto watcher = start();
    // Written before the watcher can have added watches for the new folders.
    repo.put("n1/n2/n3/deep.md", "x");
    EXPECT_THAT(recorder->batch(0), UnorderedElementsAre("n1", "n1/n2", "n1/n2/n3", "n1/n2/n3/deep.md"));

    // Edits at two depths show that the new folders are now watched themselves, not just listed
    // once.
    repo.put("n1/n2/n3/deep.md", "edited");
    repo.put("n1/n2/later.md", "x");
    EXPECT_THAT(recorder->batch(1), UnorderedElementsAre("n1/n2/n3/deep.md", "n1/n2/later.md"));
}

TEST_F(RepoWatcherTest, IgnoresVersionControlBuildOutputAndTemporaryFiles)
{
    // These folders exist before the start, so the watcher meets them in its first walk as well as
    // through later changes.
    repo.put(".git/HEAD", "x");
    repo.put("node_modules/pkg/index.js", "x");
    repo.put("build/DerivedData/log.txt", "x");
    repo.put("target/debug/app", "x");
    auto watcher = start();

    repo.put(".git/HEAD", "ref: refs/heads/other");
    repo.put("node_modules/pkg/index.js", "changed");
    repo.put("build/DerivedData/log.txt", "changed");
    repo.put("target/debug/app", "changed");
    // The new folder "sub" is reported, but nothing from node_modules below it.
    repo.put("sub/node_modules/x.js", "x");
    // Only the final name may show up in the batch, not a temporary file used for the save.
    util::write_atomic(repo.path() / "a.md", "saved");
    repo.put(".gitignore", "build/");
    EXPECT_THAT(recorder->batch(0), UnorderedElementsAre("sub", "a.md", ".gitignore"));
}

TEST_F(RepoWatcherTest, StaysInsideTheRepoThroughLinksAndLoops)
{
    test::TempFolder outside;
    outside.put("secret.md", "x");
    // The three links lead to the repo itself, to its parent and to an unrelated folder. Following
    // the first two would bring the walk back into the repo.
    fs::create_directory_symlink(".", repo.path() / "loop");
    fs::create_directory_symlink("..", repo.path() / "up");
    fs::create_directory_symlink(outside.path(), repo.path() / "away");
    fs::create_directory(repo.path() / "locked");
    // A folder that can't be read must not make the start fail.
    fs::permissions(repo.path() / "locked", fs::perms::none);
    auto watcher = start();

    // Changed just before inside.md, so if the link were followed, this change would be expected
    // in the same batch.
    outside.put("secret.md", "changed");
    repo.put("inside.md", "x");
    EXPECT_THAT(recorder->batch(0), ElementsAre("inside.md"));
    // Restores access before the fixture removes the repo.
    fs::permissions(repo.path() / "locked", fs::perms::owner_all);
}

TEST_F(RepoWatcherTest, StopDropsPendingPathsAndIsHarmlessTwice)
{
    // With an hour of quiet time the batch can't fall due during the test, so only stop decides
    // what happens to a.md.
    auto watcher = start(1h);
    repo.put("a.md", "x");
    watcher->stop();
    watcher->stop();
    // stop joined the thread: nothing can arrive any more.
    EXPECT_EQ(recorder->count(), 0u);
}

TEST_F(RepoWatcherTest, ListenerMayReleaseTheLastReference)
{
    // Holds the watcher that reports to it, and its destructor signals when the last reference to
    // the listener has gone.
    struct Releasing : RepoChangeListener {
        std::mutex mutex;
        std::shared_ptr<RepoWatcher> watcher;
        std::promise<void> delivered, gone;
        ~Releasing() override { gone.set_value(); }
        void changed(std::vector<std::string>) override
        {
            // Declared outside the locked block, so the watcher is released after the mutex is
            // unlocked.
            std::shared_ptr<RepoWatcher> last;
            {
                const std::lock_guard lock(mutex);
                last = std::move(watcher);
            }
            last.reset();  // stops from the watcher's own thread
            // Uses a member after the watcher was let go, so the listener has to stay alive until
            // this call returns.
            delivered.set_value();
        }
    };
    auto listener = std::make_shared<Releasing>();
    // Both futures are taken now, because the test gives up its own reference to the listener
    // below.
    auto delivered = listener->delivered.get_future();
    auto gone = listener->gone.get_future();
    {
        // The watcher's thread may already be running when the pointer is stored, so the store
        // takes the same mutex as the listener.
        const std::lock_guard lock(listener->mutex);
        listener->watcher = RepoWatcher::start(repo.path().string(), listener);
    }
    // Without this the test itself would keep the listener alive, and "gone" would never be
    // signalled.
    listener.reset();

    repo.put("a.md", "x");
    ASSERT_EQ(delivered.wait_for(patience), std::future_status::ready);
    // The thread ends and lets go of the listener.
    EXPECT_EQ(gone.wait_for(patience), std::future_status::ready);
}

TEST_F(RepoWatcherTest, AListenerThatThrowsLosesOnlyThatDelivery)
{
    struct Throwing : Recorder {
        void changed(std::vector<std::string> paths) override
        {
            // Asked before recording, since the base class raises the count. The batch is recorded
            // before the throw, so the test can still wait for it.
            const bool first = count() == 0;
            Recorder::changed(std::move(paths));
            if (first) throw std::runtime_error("boom");
        }
    };
    auto throwing = std::make_shared<Throwing>();
    auto watcher = RepoWatcher::start(repo.path().string(), throwing, burst_quiet);
    testing::internal::CaptureStderr();
    repo.put("a.md", "x");
    EXPECT_THAT(throwing->batch(0), ElementsAre("a.md"));
    repo.put("b.md", "x");
    // A second delivery shows that the thread outlived the exception.
    EXPECT_THAT(throwing->batch(1), ElementsAre("b.md"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "agendo: a repo change listener failed: boom\n");
}

TEST_F(RepoWatcherTest, StartOnAMissingFolderFails)
{
    try {
        RepoWatcher::start((repo.path() / "missing").string(), recorder);
        FAIL() << "started";
    } catch (const AgendoError& error) {
        // The error comes out of start itself, on the caller's thread. Only the beginning of its
        // message is fixed.
        EXPECT_EQ(error.kind(), AgendoError::Kind::Invalid);
        EXPECT_THAT(error.msg(), testing::StartsWith("Couldn't watch the repo: "));
    }
}

// The kernel's event queue overflows while the listener holds the thread:
// the watcher reports the root and watches folders made meanwhile.
TEST_F(RepoWatcherTest, QueueOverflowReportsTheRootAndRewatches)
{
    long queue_limit = 0;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queue_limit;
    // The limit stays 0 when it can't be read. A very high one would need too many files to
    // overflow.
    if (queue_limit <= 0 || queue_limit > 200'000) GTEST_SKIP() << "inotify queue limit " << queue_limit;

    struct Holding : Recorder {
        std::promise<void> entered, resume;
        // Made from the promise above, so it must be declared after it.
        std::shared_future<void> resumed = resume.get_future().share();
        bool first = true;
        void changed(std::vector<std::string> paths) override
        {
            // Only the first delivery waits. While it does, the watcher's thread can't read the
            // kernel's queue.
            if (std::exchange(first, false)) {
                entered.set_value();
                resumed.wait();
            }
            Recorder::changed(std::move(paths));
        }
    };
    auto holding = std::make_shared<Holding>();
    // Made before the start so that it is already watched when the flood begins.
    fs::create_directory(repo.path() / "flood");
    auto watcher = RepoWatcher::start(repo.path().string(), holding);
    repo.put("trigger.md", "x");
    // The flood must not start until the thread is held, or the watcher would drain the queue
    // meanwhile.
    ASSERT_EQ(holding->entered.get_future().wait_for(patience), std::future_status::ready);

    // Runs one time more than the limit: with a limit of 1000 it makes 1001 files, so even one
    // event per file overflows the queue.
    for (long i = 0; i <= queue_limit; ++i) {
        // Creating and closing a file queues two events.
        const int fd = open((repo.path() / ("flood/" + std::to_string(i))).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    // Made when the queue is already full, so no event announces these folders and only a new walk
    // can find them.
    fs::create_directories(repo.path() / "late/inner");
    holding->resume.set_value();

    EXPECT_THAT(holding->batch(0), ElementsAre("trigger.md"));
    // The empty path stands for the root; other paths may come with it.
    EXPECT_THAT(holding->batch(1), testing::Contains(""));
    // Its arrival proves that the inner folder got a watch after the overflow.
    repo.put("late/inner/x.md", "x");
    EXPECT_THAT(holding->batch(2), ElementsAre("late/inner/x.md"));
}

TEST_F(RepoWatcherTest, ANameThatIsNotUtf8IsReportedAsItsFolder)
{
    // Exists before the start, so "notes" in the batch comes from the badly named file and not
    // from the folder's creation.
    fs::create_directories(repo.path() / "notes");
    auto watcher = start();
    repo.put("notes/bad\xff.md", "x");
    // Here the folder's own name is broken, so the report goes up to the root, the empty path.
    repo.put("\xfe/a.md", "x");
    EXPECT_THAT(recorder->batch(0), UnorderedElementsAre("notes", ""));
}
