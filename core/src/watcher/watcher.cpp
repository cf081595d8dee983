#include "watcher/watcher.h"

#include "base/error.h"
#include "base/utf8.h"
#include "watcher/watcher_batch.h"
#include "watcher/eager_watches.h"

#include "file_descriptor.h"

#include <fmt/format.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

namespace agendo {

using scrivlet::files::FileDescriptor;

namespace {

using Clock = watch::ChangeBatch::Clock;

// Once the queue is drained, events are left to gather this long before the
// next read: reading each event as it comes cost a 50,000-file checkout 680 ms
// of CPU in thread switches. 10 ms holds ~3,000 events at 300 per ms, well
// inside the kernel's default queue of 16,384.
constexpr std::chrono::milliseconds read_pause{10};

AgendoError cannot_watch(const std::error_code& error)
{
    return AgendoError::invalid("Couldn't watch the repo: " + error.message());
}

std::error_code last_error()
{
    return {errno, std::system_category()};
}

// Paths cross to the user interface as text: a name that isn't valid UTF-8 is
// reported as its nearest folder that is, so the listener still knows where to look.
std::string reportable(std::string path)
{
    const std::size_t valid = utf8::valid_prefix_length(path);
    if (valid == path.size()) return path;
    const std::size_t slash = path.rfind('/', valid);
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

int milliseconds_until(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::clamp<decltype(left)>(left, 0, 3'600'000));
}

// Everything the watcher thread owns; it outlives the RepoWatcher when the
// listener itself stops or releases the watcher.
class WatchLoop {
public:
    WatchLoop(std::string root, std::shared_ptr<RepoChangeListener> listener, Clock::duration quiet_period,
              FileDescriptor inotify, std::shared_ptr<const FileDescriptor> wake)
        : inotify_(std::move(inotify)), wake_(std::move(wake)), listener_(std::move(listener)),
          tree_(inotify_.get(), std::move(root)), batch_(quiet_period)
    {
    }

    std::error_code watch_root() { return tree_.watch_root(); }

    void run()
    {
        pthread_setname_np(pthread_self(), "agendo-watch");
        note_limit();
        batch_.event_seen(Clock::now());
        for (;;) {
            pollfd fds[2] = {{wake_->get(), POLLIN, 0}, {inotify_.get(), POLLIN, 0}};
            const auto deadline = batch_.deadline();
            if (poll(fds, 2, deadline ? milliseconds_until(*deadline) : -1) < 0) {
                if (errno == EINTR) continue;
                return give_up(fmt::format("waiting for events failed: {}", last_error().message()));
            }
            if (fds[0].revents != 0) return;  // stopped: pending paths are dropped
            if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                return give_up(fmt::format("the event queue failed (poll flags {:#x})", unsigned(fds[1].revents)));
            }
            if ((fds[1].revents & POLLIN) && read_events() && stopped_within(read_pause)) return;
            if (auto paths = batch_.take_due(Clock::now())) deliver(std::move(*paths));
        }
    }

private:
    // The listener runs application code: whatever it throws ends only that
    // delivery, never the thread or (escaping it) the process.
    void deliver(std::vector<std::string> paths)
    {
        try {
            listener_->changed(std::move(paths));
        } catch (const std::exception& failure) {
            fmt::print(stderr, "agendo: a repo change listener failed: {}\n", failure.what());
        } catch (...) {
            fmt::print(stderr, "agendo: a repo change listener failed\n");
        }
    }

    // The watch can't go on: the listener is told that anything may have
    // changed, so that what it shows is at least rescanned once.
    void give_up(const std::string& why)
    {
        fmt::print(stderr, "agendo: the repo watcher stopped: {}\n", why);
        deliver({""});
    }

    // One read per wake-up, so a stop is seen between reads even under a flood
    // of events. True when the read took everything queued (room for one more
    // event was left).
    bool read_events()
    {
        const ssize_t length = read(inotify_.get(), buffer_.bytes, sizeof buffer_.bytes);
        if (length <= 0) return true;
        bool overflowed = false;
        for (ssize_t at = 0; at < length;) {
            const auto& event = *reinterpret_cast<const inotify_event*>(buffer_.bytes + at);
            at += ssize_t(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW)
                overflowed = true;
            else
                handle(event);
        }
        if (overflowed) {
            tree_.rebuild();
            batch_.add("");
        }
        note_limit();
        batch_.event_seen(Clock::now());
        return std::size_t(length) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buffer_.bytes;
    }

    bool stopped_within(std::chrono::milliseconds pause)
    {
        pollfd wake = {wake_->get(), POLLIN, 0};
        return poll(&wake, 1, int(pause.count())) > 0;
    }

    void handle(const inotify_event& event)
    {
        if (event.mask & IN_IGNORED) {
            tree_.forget(event.wd);
            return;
        }
        const std::string* folder = tree_.folder(event.wd);
        if (!folder) return;
        if (event.len == 0 || event.name[0] == '\0') {
            // The watched folder itself; its parent's watch reports it, except for the root.
            if (folder->empty()) batch_.add("");
            return;
        }
        std::string path = folder->empty() ? std::string(event.name) : *folder + "/" + event.name;
        if (watch::ignored(path)) return;
        batch_.add(reportable(path));
        if (!(event.mask & IN_ISDIR)) return;
        if (event.mask & IN_MOVED_FROM)
            tree_.unwatch(path);
        else if (event.mask & (IN_CREATE | IN_MOVED_TO))
            tree_.watch_new(path, [this](const std::string& found) { batch_.add(reportable(found)); });
    }

    // Folders the kernel's watch limit left unwatched can change unseen: say everything may have changed.
    void note_limit()
    {
        if (tree_.take_limit_reached()) batch_.add("");
    }

    FileDescriptor inotify_;
    std::shared_ptr<const FileDescriptor> wake_;
    std::shared_ptr<RepoChangeListener> listener_;
    watch::EagerWatches tree_;
    watch::ChangeBatch batch_;
    struct {
        // 256 KiB drains a checkout's burst in few reads; the kernel queue holds 16,384 events by default.
        alignas(inotify_event) char bytes[256 * 1024];
    } buffer_;
};

}  // namespace

struct RepoWatcher::Running {
    std::thread thread;
    std::shared_ptr<const FileDescriptor> wake;
};

RepoWatcher::RepoWatcher(std::unique_ptr<Running> running) : running_(std::move(running)) {}

RepoWatcher::~RepoWatcher()
{
    stop();
}

std::shared_ptr<RepoWatcher> RepoWatcher::start(const std::string& root, std::shared_ptr<RepoChangeListener> listener,
                                                std::chrono::milliseconds quiet_period)
{
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(root, error);
    if (error) canonical = root;

    FileDescriptor inotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (inotify.get() < 0) throw cannot_watch(last_error());
    auto wake = std::make_shared<const FileDescriptor>(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (wake->get() < 0) throw cannot_watch(last_error());
    auto loop = std::make_unique<WatchLoop>(canonical.native(), std::move(listener), quiet_period, std::move(inotify), wake);
    if (auto failure = loop->watch_root()) throw cannot_watch(failure);

    auto running = std::make_unique<Running>();
    running->wake = std::move(wake);
    try {
        running->thread = std::thread([loop = std::move(loop)] { loop->run(); });
    } catch (const std::system_error& failure) {
        throw AgendoError::invalid(failure.code().message());
    }
    return std::shared_ptr<RepoWatcher>(new RepoWatcher(std::move(running)));
}

void RepoWatcher::stop()
{
    std::unique_ptr<Running> running;
    {
        std::lock_guard lock(mutex_);
        running = std::move(running_);
    }
    if (!running) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(running->wake->get(), &one, sizeof one);
    if (running->thread.get_id() == std::this_thread::get_id())
        running->thread.detach();
    else
        running->thread.join();
}

namespace watch {

bool ignored(std::string_view rel_path)
{
    if (rel_path == ".git" || rel_path.starts_with(".git/") || rel_path.ends_with(".agendo-tmp")) return true;
    for (std::size_t start = 0; start <= rel_path.size();) {
        std::size_t end = rel_path.find('/', start);
        if (end == std::string_view::npos) end = rel_path.size();
        const std::string_view component = rel_path.substr(start, end - start);
        if (component == "node_modules" || component == "DerivedData" || component == "target") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace watch
}  // namespace agendo
