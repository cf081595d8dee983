// Which of the repo's folders nothing has changed in since a given moment, as
// the kernel's change notices (inotify) tell. The kernel queues a notice while
// the change is made, so a change finished before a call starts is among the
// notices that call takes in: what a folder held can be trusted without asking
// the disk again, and a refresh of a large repo costs memory look-ups instead
// of a status call for every item.
//
// A repo object asked only once never watches: notices are taken in from the
// second call on. Watched are real folders at or below the root, on the
// root's device, each only once its parent is, so that moving any folder
// above one is noticed too; the root's own path is checked at every call.
// Only local file systems are watched (a network file system doesn't notify
// changes made elsewhere), at most a quarter of the user's watch limit so
// that the application's own watcher keeps its share.
//
// Some changes reach no watch: a write through a shared memory mapping, or
// through a hard link made later in another folder. So nothing is vouched for
// longer than `vouching_period`: then every kept answer is asked of the disk
// again, once. Thread-safe.
#pragma once

#include "file_descriptor.h"
#include "repo/scan/path_map.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace agendo::scan {

// What a kept answer depends on in a folder: its entries (names added,
// removed or renamed, the folder's own status), or everything (its entries
// and what its files hold).
enum class Scope { Entries, Everything };

// The folders a kept walk depends on (dependencies.h).
class DependencySet;

class ChangeJournal {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds vouching_period{30};

    explicit ChangeJournal(std::string root, Clock clock = std::chrono::steady_clock::now);

    // Takes in the notices that arrived since the last call.
    void sync();
    // The moment now. What is read from a watched folder after this moment
    // stays true until `quiet_since` says otherwise.
    std::uint64_t now() const;
    // Watches `folder` (a path at or below the root) unless it is already;
    // false when it isn't watched.
    bool watch(const std::string& folder);
    // `folder` was watched before `moment` and no notice about what `scope`
    // covers in it has come since.
    bool quiet_since(std::string_view folder, std::uint64_t moment, Scope scope) const;
    // `folder` was watched before `moment` and no notice about its entry
    // `name`, or about the folder itself, has come since.
    bool quiet_since(std::string_view folder, std::string_view name, std::uint64_t moment) const;
    // `quiet_since` of every dependency. `checked` is the moment this was
    // last found true for them (0: never), so that only the notices since
    // then are looked at; set to now when true.
    bool quiet_since(const DependencySet& dependencies, std::uint64_t moment, std::uint64_t& checked) const;
    // Files and folders on the root's device only are trusted.
    bool on_root_device(dev_t device) const;

    // How many times the vouching has lapsed since the journal armed, and the
    // time now by its clock: what no notice tells of is checked by these.
    std::uint64_t lapses() const;
    std::chrono::steady_clock::time_point time() const { return clock_(); }

    const std::string& root() const { return root_; }
    // Notices are taken in: the second call to `sync` has come.
    bool armed() const;
    std::size_t watched() const;

private:
    struct Watched {
        int wd;
        std::uint64_t since;             // the moment the watch was added
        std::uint64_t entries_changed = 0;   // the last notice about its entries
        std::uint64_t contents_changed = 0;  // the last notice about what its files hold
        // The last notice naming each entry; names not there were last named
        // no later than `names_from` (the map is emptied when it grows large).
        PathMap<std::uint64_t> names{};
        std::uint64_t names_from = 0;
        std::uint64_t self_changed = 0;  // the last notice about the folder itself
    };
    // Entries a folder remembers notices for, one by one.
    static constexpr std::size_t max_names = 1024;

    // A notice taken in, as `quiet_since` of a dependency set looks at it.
    struct Notice {
        std::uint64_t moment;
        std::string folder;
        Scope scope;
    };
    // Notices kept for looking back; past this, the oldest go.
    static constexpr std::size_t max_notices = 16384;

    bool is_quiet(std::string_view folder, std::uint64_t moment, Scope scope) const;
    void note(const std::string& folder, Scope scope);

    bool arm();
    void take_in(const char* bytes, std::size_t length);
    void forget_below(const std::string& folder);
    void disarm();
    void lapse();

    const std::string root_;
    const Clock clock_;
    mutable std::mutex mutex_;
    std::optional<scrivlet::files::FileDescriptor> inotify_;
    bool asked_before_ = false;
    bool usable_ = true;  // false: a network file system, or no inotify to be had
    dev_t root_device_ = 0;
    ino_t root_inode_ = 0;
    std::size_t max_watches_ = 0;
    std::uint64_t moment_ = 1;
    std::deque<Notice> notices_;
    // Sets checked before this moment are checked whole: notices before it
    // are gone, or watches were dropped since.
    std::uint64_t notices_from_ = 1;
    // Nothing read before this moment is vouched for; moved on every `vouching_period`.
    std::uint64_t trusted_from_ = 0;
    std::chrono::steady_clock::time_point lapses_at_;
    std::uint64_t lapses_ = 0;
    PathMap<Watched> folders_;
    // The same paths in order: a folder and those below it form one range.
    std::set<std::string> in_order_;
    std::unordered_map<int, std::string> folder_of_wd_;
    PathSet refused_;  // not on the root's device, or not a real folder
};

}  // namespace agendo::scan
