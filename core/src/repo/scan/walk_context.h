// What one call learns while it walks the repo, handed to each step of it so
// that no step lists or probes a folder again or reads an item file for nothing.
// README.md beside this file says which of the repo's caches is valid when.
#pragma once

#include "file_descriptor.h"
#include "repo/scan/change_journal.h"
#include "repo/scan/folder_listings.h"
#include "repo/scan/path_names.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace agendo::scan {

class CheckedAnswers;
class DependencySet;
class ItemHeaders;
class KnownStatuses;
class KeptWalks;
struct Dependencies;

struct WalkContext {
    WalkContext() = default;
    // Asks the journal to watch the folders this walk met unwatched.
    ~WalkContext();
    WalkContext(WalkContext&&) = default;
    WalkContext& operator=(WalkContext&&) = default;

    // Subfolders of agendo folders by path: whether each is a nested agendo
    // folder, as the folder walk found them; item discovery asks here first.
    struct NestedAnswer {
        bool nested = false;
        bool by_entries = false;  // the folder's own entries told, as `may_be_nested`
    };
    std::unordered_map<std::string, NestedAnswer> nested;
    // The answer for `folder` in `nested`, here or in the context this one branched from.
    const NestedAnswer* nested_answer(const std::string& folder) const;
    // The repo's cache of what item files say; none: every item file is read.
    ItemHeaders* headers = nullptr;
    // The repo's cache of folder listings; none: every folder is listed.
    FolderListings* listings = nullptr;
    // The repo's kept status answers and the journal that vouches for them;
    // none: every status is asked of the disk.
    KnownStatuses* statuses = nullptr;
    ChangeJournal* journal = nullptr;
    // The journal's moment once the call took in its notices, before it read
    // anything: a walk kept is vouched for from here, as it uses what the
    // call learnt before it began (listings, nested-folder answers).
    std::uint64_t call_began = 0;
    // The repo's table of kept paths; none: one of the call's own, made when first needed.
    std::shared_ptr<PathNames> names;
    // The repo's kept walks; none: every walk is made.
    KeptWalks* kept = nullptr;
    // While a walk to be kept is made: the folders what it finds depends on.
    Dependencies* recording = nullptr;
    // A kept walk was given: the item files it found weren't asked about.
    bool took_kept = false;
    // The call this walk serves, while it lasts.
    ChangeJournal::Call call;

    // What is being found depends on `folder`, as far as `scope` goes: on the
    // disk when no journal watches it.
    void depends_on(std::string_view folder, Scope scope);
    // What is being found depends on what the file `name` of `folder` holds:
    // asked before the file is read, so that where no journal watches, its stamp vouches.
    void depends_on_file(const std::string& folder, std::string_view name);
    // The journal vouches for `folder` in the walk being kept: it watches it,
    // it lies above the root, whose path the journal checks at every call, or
    // stamps may not vouch yet (dependencies.h).
    bool journal_watches(std::string_view folder) const;
    // What is being found depends on everything a walk made or found inside it depends on.
    void depends_on(std::shared_ptr<const DependencySet> walk);
    // What is being found depends on something no journal can vouch for.
    void depends_on_disk() { depends_on("", Scope::Entries); }
    const std::shared_ptr<PathNames>& path_names();
    // A walk being kept whose record may still vouch for it: once it depends
    // on the disk, nothing more is worth recording (on a new repo object,
    // some 20,000 paths that no watch covered yet).
    bool still_recording() const;
    // The stamped answers of kept walks this call has checked, shared by its branches.
    CheckedAnswers& checked_answers();

    // The listing of `folder` for the rest of the call, taken at its first use.
    const Listing& listing(const fs::path& folder);
    // The status of `rel` (a name, or names joined by "/") inside `folder`,
    // asked relative to the folder held open for the rest of the call: the
    // kernel looks up two names instead of the whole path, and with a large
    // dentry cache each name looked up costs.
    // A kept answer serves when the journal vouches for it.
    bool status(const std::string& folder, const std::string& rel, bool follow, struct stat& info);
    // `folder` was listed earlier in this call.
    bool has_listed(const std::string& folder) const
    {
        return listed_.contains(folder) || (trunk_ && trunk_->has_listed(folder));
    }
    // No entry `rel` exists inside `folder`, as one look-up shows. False
    // when the look-up fails for another reason, or finds it.
    bool surely_absent(const std::string& folder, const std::string& rel);

    // A context for one task of this call's walk spread over threads: the
    // same caches and names, what this one learnt so far (read only while the
    // branches work), and listings, held folders and a record of what it
    // depends on of its own; `merge` takes them in.
    WalkContext branch();
    void merge(WalkContext&& branch);
    // Room for what `branches` learnt, before they are merged.
    void make_room_for(const std::vector<WalkContext>& branches);

private:
    // The listing as it is now: `slash` is where the folder's own name starts, npos when it has none.
    // A listing a context this one branched from took.
    std::shared_ptr<const Listing> listed_before(const std::string& folder) const;
    std::shared_ptr<const Listing> listing_now(const fs::path& folder, std::size_t slash);
    bool status_from_disk(const std::string& folder, const std::string& rel, bool follow, struct stat& info);
    // What is being found depends on the disk's answer for `path`, asked
    // relative to `folder`: the status call's `error`, or `stamp` when found.
    void depends_on_answer(std::string_view folder, std::string_view path, int error, const std::optional<Stamp>& stamp);
    bool above_root(std::string_view folder) const;

    static constexpr std::size_t max_held_folders = 32;

    std::unordered_map<std::string, std::shared_ptr<const Listing>> listed_;
    std::unordered_map<std::string, scrivlet::files::FileDescriptor> open_;
    // The context a branch was made from, and the record its own `recording` points at.
    const WalkContext* trunk_ = nullptr;
    std::shared_ptr<Dependencies> own_record_;
    std::shared_ptr<CheckedAnswers> checked_;
    // Folders met that the journal doesn't watch yet, asked for at the end of the walk.
    std::vector<std::string> to_watch_;
};

// `work(i, branch)` for every i below `count`, spread over threads, each with
// a branch of `context` of its own, all merged back in the order of i.
void in_branches(WalkContext& context, std::size_t count, const std::function<void(std::size_t, WalkContext&)>& work);

}  // namespace agendo::scan
