// What a kept walk depends on: the folders whose notices make it stale, each
// kept as an id of the repo's path table, the answers of the disk it took
// where no journal watched, and the sets of the walks made or found inside
// it, shared rather than copied: a folder's item walk is kept once, whether
// asked for alone or inside the walk that collects its ids.
#pragma once

#include "repo/scan/change_journal.h"
#include "repo/scan/path_names.h"
#include "repo/scan/stamp.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace agendo::scan {

// A status of `path` the walk used, asked relative to `folder` where no
// journal watched: a settled stamp (taken before what it vouches for was
// read), or the error the status call gave. It vouches while the disk gives
// the same answer: a folder's stamp for its entries, a file's for what it holds.
struct StampedAnswer {
    PathNames::Id folder = PathNames::none;
    PathNames::Id path = PathNames::none;
    int error = 0;
    Stamp stamp;

    auto operator<=>(const StampedAnswer& other) const { return std::pair(folder, path) <=> std::pair(other.folder, other.path); }
    bool operator==(const StampedAnswer& other) const { return folder == other.folder && path == other.path; }
};

class DependencySet;

// Which stamped answers the disk gave when one call checked them, by path.
// The kept walks of a call share many (the folder walk and each folder's
// item walk ask for the same marker; a refresh of 100,000 items past the
// watch cap asks 30% of its answers twice): each path is asked of the disk
// once a call. Thread-safe: the threads checking sets side by side take no lock.
class CheckedAnswers {
public:
    // Paths of `names` met after the first answer is kept are asked each time.
    explicit CheckedAnswers(std::shared_ptr<const PathNames> names);
    CheckedAnswers(const CheckedAnswers&) = delete;
    CheckedAnswers& operator=(const CheckedAnswers&) = delete;

    // Whether the disk gives `answer`, as an earlier check of its path found;
    // none when that check can't tell.
    std::optional<bool> gives(const StampedAnswer& answer) const;
    // The disk gave `answer`, or something else when not `held`. Refers to
    // `answer` for the rest of the call: its set is kept alive.
    void found(const StampedAnswer& answer, bool held);
    // Keeps `set` for the rest of the call: its answers are referred to.
    void keep_alive(std::shared_ptr<const DependencySet> set);

private:
    // An answer checked, by the address of the answer in its set, its low bit set when the disk gave it.
    using Slot = std::atomic<std::uintptr_t>;

    const std::shared_ptr<const PathNames> names_;
    std::mutex mutex_;
    // One slot for each path of `names_`, made when the first answer is kept:
    // a call that checks none makes none.
    std::atomic<Slot*> slots_{nullptr};
    std::size_t slot_count_ = 0;
    std::unique_ptr<Slot[]> slot_storage_;
    std::vector<std::shared_ptr<const DependencySet>> alive_;
};

// What a walk being made depends on, as it goes.
struct Dependencies {
    std::vector<std::pair<PathNames::Id, Scope>> folders;  // in the order met, repeats allowed
    std::vector<StampedAnswer> answers;                     // in the order met, repeats allowed
    std::vector<std::shared_ptr<const DependencySet>> nested;
    // Something neither a journal nor a stamp can vouch for (a link's target, a file just changed).
    bool on_disk = false;
    // Stamps vouch where no journal watches: only once the journal watches no
    // more, as until then the walk would be made again once the watches are placed.
    bool stamped = false;
    std::string last_folder;  // the folder `folders` ends with
};

class DependencySet {
public:
    DependencySet(std::shared_ptr<const PathNames> names, const Dependencies& recorded);

    // The widest scope asked in `folder`, here or in a nested set; none when
    // nothing depends on it.
    std::optional<Scope> scope_of(std::string_view folder) const;
    // `quiet` holds for every folder depended on, with its scope; false when
    // something depends on the disk.
    bool all_quiet(const std::function<bool(std::string_view folder, Scope scope)>& quiet) const;
    // The disk still gives every stamped answer, here and in the nested sets:
    // one status call each, relative to its folder, spread over threads when
    // many; those `checked` earlier in the call aren't asked again.
    bool answers_hold(CheckedAnswers& checked) const;
    // The stamped answers here and in the nested sets.
    std::size_t answer_count() const { return all_answers_; }

private:
    bool own_answers_hold(std::size_t first, std::size_t end, CheckedAnswers& checked) const;

    std::shared_ptr<const PathNames> names_;
    std::vector<std::pair<PathNames::Id, Scope>> folders_;  // by id, each once with its widest scope
    std::vector<StampedAnswer> answers_;                    // by folder and path, each once
    std::vector<std::shared_ptr<const DependencySet>> nested_;
    std::size_t all_answers_ = 0;  // here and in the nested sets
    bool on_disk_ = false;
};

// `answers_hold` of each of `sets`, spread over threads when they hold many answers.
std::vector<bool> answers_hold(const std::vector<const DependencySet*>& sets, CheckedAnswers& checked);

}  // namespace agendo::scan
