// Which of the repo's folders nothing has changed in since a given moment, as
// the kernel's change notices (inotify) tell. The kernel queues a notice while
// the change is made, and every call first drains the journal's own queue, so
// a change finished before a call starts is among the notices that call takes
// in: what a folder held can be trusted without asking the disk again, and a
// refresh of a large repo costs memory look-ups instead of a status call for
// every item.
//
// A repo object asked only once never watches: notices are taken in from the
// second call on. Watches are placed by the journal's own thread ("agendo-arm")
// as the walks ask about folders, once the call that asked has ended, so that
// no call waits for them or competes with their placing; a folder is vouched for from
// the first call after its watch is placed, and until then answers come from
// the disk. Watched are real folders at or below the root,
// on the root's device, each only once its parent is, so that moving any
// folder above one is noticed too; the root's own path is checked at every
// call. Only local file systems are watched (a network file system doesn't
// notify changes made elsewhere), and no folder that ignores the case of
// names (a notice may name the other spelling). All journals of the process
// together hold at most a quarter of the user's watch limit, so that the
// application's watcher and other programs keep theirs. A change of the mount
// table starts the journal afresh (a mount over a watched folder hides it
// from its watch); a new name with more than one link ends all vouching (a
// write through it reaches no watch of the other names). Only the process
// that armed a journal takes in its notices: a forked child that shares its
// queue would take them from the parent.
//
// Some changes still reach no watch: a write through a shared memory mapping,
// through a hard link in a folder not watched, through a handle
// (open_by_handle_at) or through a descriptor of a name since removed. So
// nothing is vouched for longer than `vouching_period`: then every kept
// answer is asked of the disk again, once. The period runs from the moment
// the call that noticed the last lapse began, before that call read anything,
// so the first call that begins a period after such a change sees it however
// late calls come. Its answer comes when it ends, and it reads every kept
// item again: under load, that may be as long again as the period. Thread-safe.
#pragma once

#include "repo/scan/path_map.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace agendo::scan {

// What a kept answer depends on in a folder: its entries (names added,
// removed or renamed, the folder's own status), or everything (its entries
// and what its files hold).
enum class Scope { Entries, Everything };

// The folders a kept walk depends on (dependencies.h).
class DependencySet;

class ChangeJournal {
    struct Books;

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds vouching_period{30};

    explicit ChangeJournal(std::string root, Clock clock = std::chrono::steady_clock::now);
    // Doesn't wait for the kernel to release the watches: the journal's thread closes them.
    ~ChangeJournal();
    ChangeJournal(const ChangeJournal&) = delete;
    ChangeJournal& operator=(const ChangeJournal&) = delete;

    // Takes in the notices that arrived since the last call. False when this
    // process may not use the journal (it was armed by another).
    bool sync();
    // The moment now. What is read from a watched folder after this moment
    // stays true until `quiet_since` says otherwise.
    std::uint64_t now() const;
    // Whether `folder` (a path at or below the root) is watched; when it isn't,
    // the journal's thread is asked to watch it.
    bool watch(std::string_view folder);
    // Whether `folder` is watched, asking nothing.
    bool watched(std::string_view folder) const;
    // Asks the journal's thread to watch those of `folders` not watched yet:
    // a walk gathers what it meets and hands it over at once.
    void watch(std::vector<std::string> folders);
    // Waits until every folder asked for so far is watched or refused; the
    // `Call`s that asked must have ended.
    void finish_arming();
    // Waits until the journal's thread has sorted every folder handed over
    // and is placing no watch: what it may place now is placed.
    void settle();

    // A call of the repo object under way. The watches it asks for are placed
    // once it has ended, and while no other call is under way only those asked
    // before one ended: they would compete with the call for the disk and the
    // journal's lock, and the call answers from the disk anyway.
    class Call {
    public:
        Call() = default;
        ~Call();
        Call(Call&& other) noexcept : books_(std::move(other.books_)) {}
        Call& operator=(Call&& other) noexcept
        {
            std::swap(books_, other.books_);
            return *this;
        }

    private:
        friend class ChangeJournal;
        explicit Call(std::shared_ptr<Books> books);
        std::shared_ptr<Books> books_;
    };
    Call begin_call();
    // `folder` was watched before `moment` and no notice about what `scope`
    // covers in it has come since.
    bool quiet_since(std::string_view folder, std::uint64_t moment, Scope scope) const;
    // `folder` was watched before `moment` and no notice about its entry
    // `name`, or about the folder itself, has come since.
    bool quiet_since(std::string_view folder, std::string_view name, std::uint64_t moment) const;
    // `quiet_since` of every folder depended on, and nothing read before
    // `moment` has lapsed (a stamped answer is checked against the disk by its
    // set, but only within the vouching period). `checked` is the moment this was
    // last found true for them (0: never), so that only the notices since
    // then are looked at; set to now when true.
    bool quiet_since(const DependencySet& dependencies, std::uint64_t moment, std::uint64_t& checked) const;
    // Files and folders on the root's device only are trusted.
    bool on_root_device(dev_t device) const;

    // How many times the vouching has lapsed since the journal armed, and the
    // time now by its clock: what no notice tells of is checked by these.
    std::uint64_t lapses() const;
    std::chrono::steady_clock::time_point time() const { return clock_(); }

    // No room for more watches (past the process's cap or the kernel's): the
    // journal watches no more folders until it starts afresh.
    bool full() const;

    const std::string& root() const { return root_; }
    // Notices are taken in: the second call to `sync` has come.
    bool armed() const;
    std::size_t watched() const;

    // The watches all journals of the process may hold together.
    static std::size_t process_watch_cap();
    static void set_process_watch_cap(std::size_t cap);

private:
    struct Watched;

    bool arm();
    void disarm();
    void take_in(const char* bytes, std::size_t length);
    bool mounts_changed() const;

    const std::string root_;
    const Clock clock_;
    // Shared with the journal's thread, which may outlive the journal.
    const std::shared_ptr<Books> books_;
    std::thread arming_;
    // The process that armed the journal; 0 before.
    std::atomic<pid_t> armed_by_{0};
    // Notices are taken in: asked on every status call, so read without the lock.
    std::atomic<bool> armed_{false};
};

}  // namespace agendo::scan
