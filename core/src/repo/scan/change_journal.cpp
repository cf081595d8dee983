#include "repo/scan/change_journal.h"

#include "repo/scan/dependencies.h"
#include "watcher/watch_tree.h"

#include "file_descriptor.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>
#include <optional>

namespace agendo::scan {

using scrivlet::files::FileDescriptor;
using watch::lies_below;

namespace {

constexpr std::uint32_t watched_changes = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                          IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t watch_flags = watched_changes | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// The folder itself is gone from its path, or no longer watched.
constexpr std::uint32_t folder_gone = IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT;
constexpr std::uint32_t entry_replaced = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// Folders the journal's thread watches at a time, each batch placed under one lock.
constexpr std::size_t arming_batch = 256;

// The type of the file system `root` lies on, when it reports every change to its own notices.
std::optional<unsigned long> notifying_file_system(const std::string& root)
{
    struct statfs info;
    if (::statfs(root.c_str(), &info) != 0) return std::nullopt;
    constexpr std::array<unsigned long, 5> local = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC,
                                                    TMPFS_MAGIC, F2FS_SUPER_MAGIC};
    const auto type = static_cast<unsigned long>(info.f_type);
    if (std::find(local.begin(), local.end(), type) == local.end()) return std::nullopt;
    return type;
}

std::size_t user_watch_limit()
{
    std::size_t limit = 0;
    std::ifstream("/proc/sys/fs/inotify/max_user_watches") >> limit;
    return limit > 0 ? limit : 8192;
}

// The watches held by every journal of the process.
std::atomic<std::size_t> process_watches{0};
std::atomic<std::size_t> process_cap{0};

// Up to `wanted` more watches under the cap; how many were granted.
std::size_t take_watches(std::size_t wanted)
{
    const std::size_t cap = ChangeJournal::process_watch_cap();
    std::size_t held = process_watches.load();
    std::size_t granted = 0;
    do {
        granted = held >= cap ? 0 : std::min(wanted, cap - held);
    } while (granted > 0 && !process_watches.compare_exchange_weak(held, held + granted));
    return granted;
}

void give_back_watches(std::size_t count)
{
    process_watches.fetch_sub(count);
}

// Whether a folder on a file system of `type` may ignore case, so that each
// must be asked: XFS and Btrfs never mark one, nor ext4 where this kernel can't fold case.
bool may_ignore_case(unsigned long type)
{
    if (type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC) return false;
    if (type == EXT4_SUPER_MAGIC) return ::access("/sys/fs/ext4/features/casefold", F_OK) == 0;
    return true;
}

// A folder the journal may watch: a real folder on the root's device whose
// names are told apart by case. Asking about case costs three more system calls.
bool watchable(const std::string& folder, dev_t device, bool ask_case)
{
    struct stat info;
    if (!ask_case) return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_dev == device;
    const FileDescriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened.isOpen() || ::fstat(opened.get(), &info) != 0 || info.st_dev != device) return false;
    int flags = 0;
    return ::ioctl(opened.get(), FS_IOC_GETFLAGS, &flags) != 0 || !(flags & FS_CASEFOLD_FL);
}

}  // namespace

struct ChangeJournal::Watched {
    std::uint64_t since;                 // the moment the watch was placed
    std::uint64_t entries_changed = 0;   // the last notice about its entries
    std::uint64_t contents_changed = 0;  // the last notice about what its files hold
    // The last notice naming each entry; names not there were last named
    // no later than `names_from` (the map is emptied when it grows large).
    // Made at the first such notice: most folders watched never get one.
    std::unique_ptr<PathMap<std::uint64_t>> names{};
    std::uint64_t names_from = 0;
    std::uint64_t self_changed = 0;  // the last notice about the folder itself
};

// Everything the journal knows, shared with its thread.
struct ChangeJournal::Books {
    // Entries a folder remembers notices for, one by one.
    static constexpr std::size_t max_names = 1024;
    // Notices kept for looking back; past this, the oldest go.
    static constexpr std::size_t max_notices = 16384;

    // A notice taken in, as `quiet_since` of a dependency set looks at it.
    struct Notice {
        std::uint64_t moment;
        std::string folder;
        Scope scope;
    };

    // Shared by the calls' many look-ups, taken alone by what changes the books.
    mutable std::shared_mutex mutex;
    std::optional<FileDescriptor> inotify;
    std::optional<FileDescriptor> mounts;  // /proc/self/mountinfo, polled for changes
    std::optional<watch::WatchTree<Watched>> tree;
    bool asked_before = false;
    bool usable = true;  // false: a network file system, or no inotify to be had
    dev_t root_device = 0;
    ino_t root_inode = 0;
    bool may_ignore_case = true;  // each folder is asked whether it ignores case
    bool full = false;  // no room for more watches, in the kernel or under the process's cap
    std::uint64_t moment = 1;
    std::deque<Notice> notices;
    // Sets checked before this moment are checked whole: notices before it
    // are gone, or watches were dropped since.
    std::uint64_t notices_from = 1;
    // Nothing read before this moment is vouched for; moved on every `vouching_period`.
    std::uint64_t trusted_from = 0;
    std::chrono::steady_clock::time_point lapses_at;
    std::uint64_t lapses = 0;  // times `vouching_period` ran out since the journal was made
    PathSet refused;  // not on the root's device, not a real folder, or reached by another path

    // Folders the journal's thread is to watch, in the order asked.
    std::deque<std::string> asked;
    PathSet asking;  // asked, or being watched
    // Folders a walk met unwatched, in the order met, repeats and all: the
    // thread sorts them into `asked`, off the caller's path.
    std::deque<std::string> met;
    // Counts the armings: what the thread watched for an earlier one is dropped, and a batch it is
    // placing for one is left unfinished (read without the lock there). A stopped journal counts one more.
    std::atomic<std::uint64_t> arming = 0;
    // Descriptors the thread closes, so that no caller waits for the kernel to release their watches.
    std::vector<FileDescriptor> closing;
    // Calls of the repo object under way: meanwhile the thread places only
    // the first `released` of `asked`, those asked before the last call
    // ended (else calls one after another would keep it from ever vouching).
    std::size_t calls = 0;
    std::size_t released = 0;
    // Watches of the process's cap taken for a batch the thread is placing.
    std::size_t in_flight = 0;
    // While a batch is placed: watches that notices came for before the books knew them. Their
    // folder moved or went after the watch was asked for, and a watch the books dropped
    // meanwhile (its folder's old path) is gone from the kernel: placed, either would vouch for
    // a path it no longer watches.
    bool placing = false;
    std::unordered_set<int> raced;
    bool stopping = false;
    std::condition_variable_any work;    // the thread has something to do
    std::condition_variable_any placed;  // the thread placed a batch

    void note(const std::string& folder, Scope scope)
    {
        notices.push_back({moment, folder, scope});
        if (notices.size() > max_notices) {
            notices_from = notices.front().moment + 1;
            notices.pop_front();
        }
    }

    void lapse(std::chrono::steady_clock::time_point now)
    {
        trusted_from = notices_from = ++moment;
        lapses_at = now + vouching_period;
    }

    // Drops the watches of `folder` and below it.
    void forget_below(const std::string& folder)
    {
        const std::size_t before = tree->size();
        tree->drop(folder, [this](const std::string&) { notices_from = moment; });
        give_back_watches(before - tree->size());
        std::erase_if(refused, [&](const std::string& path) { return path == folder || lies_below(path, folder); });
    }

    bool is_quiet(std::string_view folder, std::uint64_t since, Scope scope) const
    {
        const auto* found = tree ? tree->find(folder) : nullptr;
        if (!found) return false;
        const Watched& watched = found->state;
        return since >= trusted_from && watched.since <= since && watched.entries_changed <= since &&
               (scope == Scope::Entries || watched.contents_changed <= since);
    }

    // Puts `folder` among those the thread is to watch, unless it is watched, asked or refused.
    void ask(std::string_view folder, const std::string& root)
    {
        if (full || tree->find(folder) || refused.contains(folder) || asking.contains(folder)) return;
        if (folder != root && !lies_below(folder, root)) return;
        asking.emplace(folder);
        asked.emplace_back(folder);
    }

    // The journal's thread: watches the folders asked for, and closes what it is handed.
    void arm_folders(const std::string& root)
    {
        enum class Outcome { Watched, Refused, NoRoom };
        struct Asked {
            std::string folder;
            Outcome outcome = Outcome::Refused;
            int wd = -1;
        };
        std::vector<Asked> batch;
        std::unique_lock lock(mutex);
        for (;;) {
            const auto may_place = [&] { return !asked.empty() && (calls == 0 || released > 0); };
            work.wait(lock, [&] { return stopping || !met.empty() || may_place() || !closing.empty(); });
            std::vector<FileDescriptor> close_now = std::move(closing);
            closing.clear();
            if (stopping && inotify) close_now.push_back(*std::exchange(inotify, std::nullopt));
            if (!close_now.empty()) {
                lock.unlock();
                close_now.clear();
                lock.lock();
            }
            if (stopping) return;
            // A batch at a time: a call meanwhile waits for the lock no longer than that.
            for (std::size_t sorted = 0; inotify && !met.empty() && sorted < arming_batch; ++sorted) {
                ask(met.front(), root);
                met.pop_front();
            }
            // All met are sorted, and perhaps all watched or refused already.
            if (met.empty()) placed.notify_all();
            if (!may_place()) continue;

            const std::uint64_t armed = arming;
            const int fd = inotify->get();
            const dev_t device = root_device;
            const bool ask_case = may_ignore_case;
            batch.clear();
            while (may_place() && batch.size() < arming_batch) {
                if (released > 0) --released;
                batch.push_back({std::move(asked.front())});
                asked.pop_front();
            }
            // Held until placed; a journal stopped or started afresh meanwhile gives them back itself.
            in_flight = take_watches(batch.size());
            const std::size_t granted = in_flight;
            placing = true;
            raced.clear();
            lock.unlock();
            for (std::size_t at = 0; at < batch.size() && arming.load() == armed; ++at) {
                Asked& one = batch[at];
                if (!watchable(one.folder, device, ask_case)) continue;
                one.outcome = Outcome::NoRoom;
                if (at >= granted) continue;
                one.wd = ::inotify_add_watch(fd, one.folder.c_str(), watch_flags);
                if (one.wd >= 0) one.outcome = Outcome::Watched;
                else if (errno != ENOSPC && errno != ENOMEM) one.outcome = Outcome::Refused;
            }
            lock.lock();
            placing = false;
            for (const Asked& one : batch) asking.erase(one.folder);
            if (stopping || arming != armed) {
                placed.notify_all();
                continue;
            }
            in_flight = 0;
            const std::size_t watched_before = tree->size();
            for (const Asked& one : batch) {
                if (one.outcome == Outcome::Watched) place(root, one.folder, one.wd);
                else if (one.outcome == Outcome::Refused) refused.insert(one.folder);
                else full = true;
            }
            give_back_watches(granted + watched_before - tree->size());
            if (full) {
                // Past the cap the stamps serve: nothing more is asked for until the journal starts afresh.
                asked.clear();
                met.clear();
                released = 0;
                asking.clear();
            }
            placed.notify_all();
        }
    }

    // Takes in a watch placed for `folder`.
    void place(const std::string& root, const std::string& folder, int wd)
    {
        const bool known = tree->find(wd) != nullptr;
        const bool parent_watched =
            folder == root || tree->find(std::string_view(folder).substr(0, folder.rfind('/'))) != nullptr;
        if (tree->find(folder) || !parent_watched || raced.contains(wd)) {
            // Already there, or its parent or itself moved or went meanwhile: a later walk asks again.
            if (!known) ::inotify_rm_watch(inotify->get(), wd);
        } else if (!tree->place(wd, folder, [this](const std::string&) { notices_from = moment; },
                                Watched{.since = ++moment})) {
            refused.insert(folder);
        }
    }
};

ChangeJournal::ChangeJournal(std::string root, Clock clock)
    : root_(std::move(root)), clock_(std::move(clock)), books_(std::make_shared<Books>())
{
}

ChangeJournal::~ChangeJournal()
{
    if (armed_by_.load() != ::getpid()) {
        // Never armed, or armed by the parent of this forked process: its thread isn't here.
        if (arming_.joinable()) arming_.detach();
        return;
    }
    {
        const std::lock_guard lock(books_->mutex);
        give_back_watches((books_->tree ? books_->tree->size() : 0) + std::exchange(books_->in_flight, 0));
        books_->tree.reset();
        books_->stopping = true;
        ++books_->arming;
    }
    books_->work.notify_all();
    arming_.detach();
}

std::size_t ChangeJournal::process_watch_cap()
{
    std::size_t cap = process_cap.load();
    if (cap == 0) {
        process_cap.compare_exchange_strong(cap, user_watch_limit() / 4);
        cap = process_cap.load();
    }
    return cap;
}

void ChangeJournal::set_process_watch_cap(std::size_t cap)
{
    process_cap.store(cap);
}

bool ChangeJournal::sync()
{
    // Checked before the lock: a forked child may have been made while another thread held it.
    if (const pid_t by = armed_by_.load(); by != 0 && by != ::getpid()) return false;
    Books& books = *books_;
    const std::lock_guard lock(books.mutex);
    if (!books.usable) return true;
    if (!books.inotify) {
        if (!std::exchange(books.asked_before, true)) return true;
        books.usable = arm();
        return true;
    }
    // A folder above the root renamed tells none of the watches, and a mount hides a watched folder from its watch.
    struct stat info;
    if (::lstat(root_.c_str(), &info) != 0 || info.st_dev != books.root_device || info.st_ino != books.root_inode ||
        mounts_changed()) {
        disarm();
        books.usable = arm();
        return true;
    }
    alignas(inotify_event) char buffer[65536];
    ssize_t got;
    while (books.inotify && (got = ::read(books.inotify->get(), buffer, sizeof buffer)) > 0) {
        take_in(buffer, std::size_t(got));
    }
    if (clock_() >= books.lapses_at) {
        ++books.lapses;
        books.lapse(clock_());
    }
    return true;
}

bool ChangeJournal::mounts_changed() const
{
    // The mount table polls readable once it changed since it was opened.
    pollfd mounts{books_->mounts->get(), POLLPRI, 0};
    return ::poll(&mounts, 1, 0) > 0 && (mounts.revents & (POLLPRI | POLLERR));
}

bool ChangeJournal::arm()
{
    Books& books = *books_;
    const std::optional<unsigned long> file_system = notifying_file_system(root_);
    if (!file_system) return false;
    struct stat info;
    if (::lstat(root_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    FileDescriptor mounts(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (!mounts.isOpen()) return false;
    FileDescriptor inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!inotify.isOpen()) return false;
    if (!arming_.joinable()) {
        try {
            arming_ = std::thread([books = books_, root = root_] {
                pthread_setname_np(pthread_self(), "agendo-arm");
                books->arm_folders(root);
            });
        } catch (const std::system_error&) {
            return false;
        }
    }
    books.tree.emplace(inotify.get());
    books.inotify.emplace(std::move(inotify));
    armed_.store(true);
    books.mounts.emplace(std::move(mounts));
    books.root_device = info.st_dev;
    books.root_inode = info.st_ino;
    books.may_ignore_case = may_ignore_case(*file_system);
    books.full = false;
    armed_by_.store(::getpid());
    books.lapse(clock_());
    return true;
}

void ChangeJournal::disarm()
{
    Books& books = *books_;
    give_back_watches(books.tree->size() + std::exchange(books.in_flight, 0));
    books.tree.reset();
    books.closing.push_back(*std::exchange(books.inotify, std::nullopt));
    armed_.store(false);
    books.mounts.reset();
    ++books.arming;
    books.asked.clear();
    books.met.clear();
    books.released = 0;
    books.asking.clear();
    books.refused.clear();
    books.notices.clear();
    books.notices_from = ++books.moment;
    books.work.notify_one();
    books.placed.notify_all();
}

void ChangeJournal::take_in(const char* bytes, std::size_t length)
{
    Books& books = *books_;
    bool linked = false;
    for (std::size_t at = 0; at < length;) {
        inotify_event event;
        std::memcpy(&event, bytes + at, sizeof event);
        const char* name = bytes + at + sizeof event;
        at += sizeof event + event.len;
        ++books.moment;
        if (event.mask & IN_Q_OVERFLOW) {
            // Notices were lost: nothing kept can be vouched for.
            disarm();
            books.usable = arm();
            return;
        }
        auto* const found = books.tree->find(event.wd);
        if (books.placing && (!found || (event.mask & folder_gone))) books.raced.insert(event.wd);
        if (!found) continue;
        const std::string folder = found->first;
        if (event.mask & folder_gone) {
            books.forget_below(folder);
            continue;
        }
        Watched& watched = found->second.state;
        if (event.len == 0 || (event.mask & entry_replaced)) {
            watched.entries_changed = books.moment;
            books.note(folder, Scope::Entries);
        } else {
            watched.contents_changed = books.moment;
            books.note(folder, Scope::Everything);
        }
        if (event.len == 0) {
            watched.self_changed = books.moment;
            continue;
        }
        const std::string_view entry_name(name, ::strnlen(name, event.len));
        if (!watched.names) watched.names = std::make_unique<PathMap<std::uint64_t>>();
        if (watched.names->size() >= Books::max_names) {
            for (const auto& named : *watched.names) watched.names_from = std::max(watched.names_from, named.second);
            watched.names->clear();
        }
        watched.names->insert_or_assign(std::string(entry_name), books.moment);
        const std::string entry = folder + '/' + std::string(entry_name);
        books.refused.erase(entry);
        if (event.mask & IN_ISDIR) {
            // The watches below a folder moved or deleted name folders that aren't there any more.
            if (event.mask & entry_replaced) books.forget_below(entry);
        } else if (event.mask & (IN_CREATE | IN_MOVED_TO)) {
            // A new name for a file kept under another: writes through it name only it.
            struct stat info;
            linked = linked || (::lstat(entry.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && info.st_nlink > 1);
        }
    }
    if (linked) books.lapse(clock_());
}

std::uint64_t ChangeJournal::now() const
{
    const std::shared_lock lock(books_->mutex);
    return books_->moment;
}

bool ChangeJournal::watch(std::string_view folder)
{
    const std::lock_guard lock(books_->mutex);
    if (!books_->inotify) return false;
    if (books_->tree->find(folder)) return true;
    books_->ask(folder, root_);
    if (books_->asked.size() == 1) books_->work.notify_one();
    return false;
}

bool ChangeJournal::watched(std::string_view folder) const
{
    const std::shared_lock lock(books_->mutex);
    return books_->inotify && books_->tree->find(folder);
}

void ChangeJournal::watch(std::vector<std::string> folders)
{
    {
        const std::lock_guard lock(books_->mutex);
        if (!books_->inotify || books_->full) return;
        std::move(folders.begin(), folders.end(), std::back_inserter(books_->met));
    }
    books_->work.notify_one();
}

ChangeJournal::Call::Call(std::shared_ptr<Books> books) : books_(std::move(books))
{
    const std::lock_guard lock(books_->mutex);
    ++books_->calls;
}

ChangeJournal::Call::~Call()
{
    if (!books_) return;
    {
        const std::lock_guard lock(books_->mutex);
        --books_->calls;
        if (books_->asked.empty() && books_->met.empty()) return;
        // Repeats among those met make this a few too many: some asked by a later call may be placed during it.
        books_->released = books_->asked.size() + books_->met.size();
    }
    books_->work.notify_one();
}

ChangeJournal::Call ChangeJournal::begin_call()
{
    return Call(books_);
}

void ChangeJournal::finish_arming()
{
    Books& books = *books_;
    std::unique_lock lock(books.mutex);
    books.placed.wait(lock, [&] { return (books.asking.empty() && books.met.empty()) || !books.inotify; });
}

void ChangeJournal::settle()
{
    Books& books = *books_;
    std::unique_lock lock(books.mutex);
    books.placed.wait(lock, [&] { return (books.met.empty() && !books.placing) || !books.inotify; });
}

bool ChangeJournal::quiet_since(std::string_view folder, std::uint64_t moment, Scope scope) const
{
    const std::shared_lock lock(books_->mutex);
    return books_->is_quiet(folder, moment, scope);
}

bool ChangeJournal::quiet_since(std::string_view folder, std::string_view name, std::uint64_t moment) const
{
    const Books& books = *books_;
    const std::shared_lock lock(books.mutex);
    const auto* found = books.tree ? books.tree->find(folder) : nullptr;
    if (!found) return false;
    const Watched& watched = found->state;
    std::uint64_t name_changed = watched.names_from;
    if (watched.names) {
        if (const auto named = watched.names->find(name); named != watched.names->end()) name_changed = named->second;
    }
    return moment >= books.trusted_from && watched.since <= moment && watched.self_changed <= moment &&
           name_changed <= moment;
}

bool ChangeJournal::quiet_since(const DependencySet& dependencies, std::uint64_t moment, std::uint64_t& checked) const
{
    const Books& books = *books_;
    const std::shared_lock lock(books.mutex);
    // A set of stamped answers alone names no folder that would tell.
    if (moment < books.trusted_from) return false;
    if (checked != 0 && checked >= books.notices_from) {
        // Every watch was there when last checked: only what came since matters.
        const auto since =
            std::upper_bound(books.notices.begin(), books.notices.end(), checked,
                             [](std::uint64_t at, const Books::Notice& notice) { return at < notice.moment; });
        for (auto notice = since; notice != books.notices.end(); ++notice) {
            const auto scope = dependencies.scope_of(notice->folder);
            if (scope && (*scope == Scope::Everything || notice->scope == Scope::Entries)) return false;
        }
    } else if (!dependencies.all_quiet(
                   [&](std::string_view folder, Scope scope) { return books.is_quiet(folder, moment, scope); })) {
        return false;
    }
    checked = books.moment;
    return true;
}

bool ChangeJournal::on_root_device(dev_t device) const
{
    const std::shared_lock lock(books_->mutex);
    return books_->inotify && device == books_->root_device;
}

std::uint64_t ChangeJournal::lapses() const
{
    const std::shared_lock lock(books_->mutex);
    return books_->lapses;
}

bool ChangeJournal::full() const
{
    const std::shared_lock lock(books_->mutex);
    return books_->full;
}

bool ChangeJournal::armed() const
{
    return armed_.load();
}

std::size_t ChangeJournal::watched() const
{
    const std::shared_lock lock(books_->mutex);
    return books_->tree ? books_->tree->size() : 0;
}

}  // namespace agendo::scan
