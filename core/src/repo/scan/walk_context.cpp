// The steps of one call's walk: listings and status answers through the
// repo's caches, and what a walk being kept depends on.
#include "repo/scan/walk_context.h"

#include "repo/scan/dependencies.h"
#include "repo/scan/known_statuses.h"
#include "repo/scan/parallel.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <vector>

namespace agendo::scan {

using scrivlet::files::FileDescriptor;

WalkContext::~WalkContext()
{
    if (journal && !to_watch_.empty()) journal->watch(std::move(to_watch_));
}

const Listing& WalkContext::listing(const fs::path& folder)
{
    const std::string& path = folder.native();
    const std::size_t slash = path.rfind('/');
    const bool named = slash != std::string::npos && slash > 0 && slash + 1 < path.size();
    auto& taken = listed_[path];
    if (!taken) taken = listed_before(path);
    if (!taken) taken = listing_now(folder, named ? slash : std::string::npos);
    // What an unreadable folder holds is asked of the disk.
    if (recording && (!named || !taken->listed)) depends_on_disk();
    if (still_recording() && named && taken->listed) {
        // Where no journal watches, the folder's stamp taken before the listing vouches for it.
        const std::string_view parent = std::string_view(path).substr(0, slash);
        const bool parent_watched = journal_watches(parent);
        const bool watched = journal_watches(path);
        if (parent_watched) depends_on(parent, Scope::Entries);
        if (watched) depends_on(path, Scope::Entries);
        if (!parent_watched || !watched) depends_on_answer(parent, path, 0, taken->stamp);
    }
    return *taken;
}

std::shared_ptr<const Listing> WalkContext::listed_before(const std::string& folder) const
{
    for (const WalkContext* at = trunk_; at; at = at->trunk_) {
        if (const auto found = at->listed_.find(folder); found != at->listed_.end()) return found->second;
    }
    return nullptr;
}

const WalkContext::NestedAnswer* WalkContext::nested_answer(const std::string& folder) const
{
    for (const WalkContext* at = this; at; at = at->trunk_) {
        if (const auto found = at->nested.find(folder); found != at->nested.end()) return &found->second;
    }
    return nullptr;
}

std::shared_ptr<const Listing> WalkContext::listing_now(const fs::path& folder, std::size_t slash)
{
    if (!listings) return std::make_shared<const Listing>(list_folder(folder));
    // Asked of the folder above when the path ends in a plain name.
    const std::string& path = folder.native();
    const bool named = slash != std::string::npos;
    struct stat info;
    const bool found = named ? status(path.substr(0, slash), path.substr(slash + 1), true, info)
                             : ::stat(path.c_str(), &info) == 0;
    return found ? listings->get(folder, info) : std::make_shared<const Listing>();
}

bool WalkContext::status(const std::string& folder, const std::string& rel, bool follow, struct stat& info)
{
    // Nothing is kept before the journal can vouch for it.
    if (!statuses || !journal || !journal->armed()) return status_from_disk(folder, rel, follow, info);
    const std::string path = folder + '/' + rel;
    const std::string_view parent = std::string_view(path).substr(0, path.rfind('/'));
    // Until the journal's thread watches the folder, nothing is kept for it
    // and the answer is the disk's alone.
    const bool watched = journal->watched(parent);
    if (!watched) to_watch_.emplace_back(parent);
    std::optional<KnownStatus> known;
    if (watched) known = statuses->find(path, parent, *journal);
    if (!known) {
        // Watched before the moment is taken and the disk asked: a change from
        // then on leaves a notice.
        const std::uint64_t moment = watched ? journal->now() : 0;
        known.emplace();
        if (!status_from_disk(folder, rel, false, known->info)) known->error = errno;
        if (watched) statuses->keep(path, *known, moment);
        // A folder is vouched for by its own watch too, which the next call will have.
        if (known->error == 0 && S_ISDIR(known->info.st_mode)) to_watch_.push_back(path);
    }
    if (recording && !can_vouch_for(*known, *journal)) depends_on_disk();
    if (still_recording() && can_vouch_for(*known, *journal)) {
        // Where no journal watches, the answer's stamp vouches for it: a folder's for its entries too.
        const bool parent_watched = watched || !recording->stamped;
        const bool folder_watched = known->error == 0 && S_ISDIR(known->info.st_mode) && journal_watches(path);
        if (parent_watched) depends_on(parent, scope_in_folder(*known));
        if (folder_watched) depends_on(path, Scope::Entries);
        const bool stamped =
            !parent_watched || (known->error == 0 && S_ISDIR(known->info.st_mode) && !folder_watched);
        if (stamped) {
            depends_on_answer(folder, path, known->error,
                              known->error == 0 ? std::optional<Stamp>(known->info) : std::nullopt);
        }
    }
    if (known->error == 0 && S_ISLNK(known->info.st_mode) && follow) return status_from_disk(folder, rel, true, info);
    info = known->info;
    errno = known->error;
    return known->error == 0;
}

bool WalkContext::above_root(std::string_view folder) const
{
    return journal && !folder.empty() && folder.size() < journal->root().size() &&
           journal->root()[folder.size()] == '/' && journal->root().starts_with(folder);
}

bool WalkContext::journal_watches(std::string_view folder) const
{
    // Until stamps may vouch, a folder not watched makes a walk depend on the disk at its next call.
    return above_root(folder) || !recording || !recording->stamped || (journal && journal->watched(folder));
}

void WalkContext::depends_on(std::string_view folder, Scope scope)
{
    if (!still_recording() || above_root(folder)) return;
    if (!recording->folders.empty() && recording->last_folder == folder) {
        if (scope == Scope::Everything) recording->folders.back().second = scope;
        return;
    }
    // A folder not watched now wasn't when the call began, so the journal
    // will never vouch for it: the walk depends on the disk.
    const bool watched = !folder.empty() && journal && journal->watched(folder);
    const PathNames::Id id = watched ? path_names()->intern(folder) : PathNames::none;
    if (id == PathNames::none) {
        recording->on_disk = true;
        return;
    }
    recording->folders.emplace_back(id, scope);
    recording->last_folder.assign(folder);
}

void WalkContext::depends_on_file(const std::string& folder, std::string_view name)
{
    if (!still_recording()) return;
    if (journal_watches(folder)) {
        depends_on(folder, Scope::Everything);
        return;
    }
    const std::string rel(name);
    KnownStatus known;
    if (!status_from_disk(folder, rel, false, known.info)) known.error = errno;
    if (!journal || !can_vouch_for(known, *journal)) {
        depends_on_disk();
        return;
    }
    depends_on_answer(folder, folder + '/' + rel, known.error,
                      known.error == 0 ? std::optional<Stamp>(known.info) : std::nullopt);
}

void WalkContext::depends_on_answer(std::string_view folder, std::string_view path, int error,
                                    const std::optional<Stamp>& stamp)
{
    if (!still_recording()) return;
    // Read within two seconds of its change, a second change may leave the same stamp.
    if (error == 0 && (!stamp || !stamp->settled())) {
        recording->on_disk = true;
        return;
    }
    const std::shared_ptr<PathNames>& names = path_names();
    recording->answers.push_back({names->intern(folder), names->intern(path), error, stamp.value_or(Stamp())});
}

void WalkContext::depends_on(std::shared_ptr<const DependencySet> walk)
{
    if (still_recording()) recording->nested.push_back(std::move(walk));
}

bool WalkContext::still_recording() const
{
    return recording && !recording->on_disk;
}

const std::shared_ptr<PathNames>& WalkContext::path_names()
{
    if (!names) names = std::make_shared<PathNames>();
    return names;
}

CheckedAnswers& WalkContext::checked_answers()
{
    if (!checked_) checked_ = std::make_shared<CheckedAnswers>(path_names());
    return *checked_;
}

bool WalkContext::status_from_disk(const std::string& folder, const std::string& rel, bool follow, struct stat& info)
{
    auto held = open_.find(folder);
    if (held == open_.end()) {
        // A walk goes folder by folder, so the few held last serve it; holding
        // every folder of a large tree could use up the process's descriptors.
        if (open_.size() >= max_held_folders) open_.clear();
        held = open_.emplace(folder, FileDescriptor(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))).first;
    }
    const int flags = follow ? 0 : AT_SYMLINK_NOFOLLOW;
    if (!held->second.isOpen()) return ::fstatat(AT_FDCWD, (folder + '/' + rel).c_str(), &info, flags) == 0;
    return ::fstatat(held->second.get(), rel.c_str(), &info, flags) == 0;
}

bool WalkContext::surely_absent(const std::string& folder, const std::string& rel)
{
    struct stat info;
    return !status(folder, rel, false, info) && errno == ENOENT;
}

WalkContext WalkContext::branch()
{
    WalkContext branch;
    branch.headers = headers;
    branch.listings = listings;
    branch.statuses = statuses;
    branch.journal = journal;
    branch.call_began = call_began;
    // One table for all: the branches' ids are merged.
    branch.names = path_names();
    branch.kept = kept;
    // Made here, on the thread that owns this context, before the branches run.
    checked_answers();
    branch.checked_ = checked_;
    branch.trunk_ = this;
    if (recording) {
        branch.own_record_ = std::make_shared<Dependencies>();
        branch.own_record_->stamped = recording->stamped;
        branch.own_record_->on_disk = recording->on_disk;
        branch.recording = branch.own_record_.get();
    }
    return branch;
}

void WalkContext::make_room_for(const std::vector<WalkContext>& branches)
{
    // Growing a table of thousands of paths one merge at a time would move each many times.
    std::size_t listings = listed_.size();
    std::size_t answers = nested.size();
    for (const WalkContext& branch : branches) {
        listings += branch.listed_.size();
        answers += branch.nested.size();
    }
    listed_.reserve(listings);
    nested.reserve(answers);
}

void WalkContext::merge(WalkContext&& branch)
{
    listed_.merge(branch.listed_);
    nested.merge(branch.nested);
    took_kept = took_kept || branch.took_kept;
    std::move(branch.to_watch_.begin(), branch.to_watch_.end(), std::back_inserter(to_watch_));
    branch.to_watch_.clear();
    if (!recording || !branch.own_record_) return;
    Dependencies& theirs = *branch.own_record_;
    if (!theirs.folders.empty()) {
        recording->folders.insert(recording->folders.end(), theirs.folders.begin(), theirs.folders.end());
        recording->last_folder = std::move(theirs.last_folder);
    }
    recording->answers.insert(recording->answers.end(), theirs.answers.begin(), theirs.answers.end());
    std::move(theirs.nested.begin(), theirs.nested.end(), std::back_inserter(recording->nested));
    recording->on_disk = recording->on_disk || theirs.on_disk;
}

void in_branches(WalkContext& context, std::size_t count, const std::function<void(std::size_t, WalkContext&)>& work)
{
    std::vector<WalkContext> branches;
    branches.reserve(count);
    for (std::size_t i = 0; i < count; ++i) branches.push_back(context.branch());
    parallel_for(count, [&](std::size_t i) { work(i, branches[i]); }, 1);
    context.make_room_for(branches);
    for (WalkContext& branch : branches) context.merge(std::move(branch));
}

}  // namespace agendo::scan
