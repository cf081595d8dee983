/*
 * Decides whether a kept walk may still be used, by asking the disk again for the statuses the
 * walk recorded or by putting its folders to a caller's test. A DependencySet turns the raw record
 * of a walk into sorted lists without repeats and shares the sets of inner walks, so its questions
 * recurse through them. Sets checked in one call share a CheckedAnswers table, which is asked
 * before the disk and filled after it. The table points into the sets, so each set checked must
 * outlive it, which `keep_alive` ensures.
 */
#include "repo/scan/dependencies.h"

#include "repo/scan/parallel.h"

#include "file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>

namespace agendo::scan {

using scrivlet::files::FileDescriptor;

namespace {

// Answers checked by one task: a thread costs about as much as a few hundred status calls.
constexpr std::size_t answers_per_task = 2048;

}  // namespace

CheckedAnswers::CheckedAnswers(std::shared_ptr<const PathNames> names) : names_(std::move(names)) {}

std::optional<bool> CheckedAnswers::gives(const StampedAnswer& answer) const
{
    // Pairs with the release store in `found`: a thread that sees the table also sees
    // `slot_count_`, written before it.
    const Slot* slots = slots_.load(std::memory_order_acquire);
    if (!slots || answer.path >= slot_count_) return std::nullopt;
    const std::uintptr_t slot = slots[answer.path].load(std::memory_order_acquire);
    if (slot == 0) return std::nullopt;
    // Alignment leaves the low bit of an answer's address free for the verdict: an answer at
    // 0x1000 that the disk gave is stored as 0x1001.
    const auto& checked = *reinterpret_cast<const StampedAnswer*>(slot & ~std::uintptr_t(1));
    const bool held = slot & 1;
    // If stamp S1 was checked and held, S1 yields true and S2 false; if S1 did not hold, S1 yields
    // false and S2 none. Stamps count only when neither answer is an error.
    const bool same = checked.error == answer.error && (checked.error != 0 || checked.stamp == answer.stamp);
    // The disk gave another answer than `checked`: one that differs from it may be the disk's.
    if (!held && !same) return std::nullopt;
    return held && same;
}

void CheckedAnswers::found(const StampedAnswer& answer, bool held)
{
    Slot* slots = slots_.load(std::memory_order_acquire);
    if (!slots) {
        const std::lock_guard lock(mutex_);
        // Looked at again under the lock, as another thread may have made the table meanwhile;
        // replacing it would free slots that thread is using.
        slots = slots_.load(std::memory_order_relaxed);
        if (!slots) {
            slot_count_ = names_->size();
            slot_storage_ = std::make_unique<Slot[]>(slot_count_);
            slots = slot_storage_.get();
            slots_.store(slots, std::memory_order_release);
        }
    }
    if (answer.path >= slot_count_) return;
    slots[answer.path].store(reinterpret_cast<std::uintptr_t>(&answer) | (held ? 1 : 0), std::memory_order_release);
}

void CheckedAnswers::keep_alive(std::shared_ptr<const DependencySet> set)
{
    if (set->answer_count() == 0) return;
    const std::lock_guard lock(mutex_);
    alive_.push_back(std::move(set));
}

DependencySet::DependencySet(std::shared_ptr<const PathNames> names, const Dependencies& recorded)
    : names_(std::move(names)), folders_(recorded.folders), answers_(recorded.answers), nested_(recorded.nested),
      on_disk_(recorded.on_disk)
{
    // Everything sorts after Entries: the last of each folder's run is its widest scope.
    std::sort(folders_.begin(), folders_.end());
    std::vector<std::pair<PathNames::Id, Scope>> widest;
    for (std::size_t i = 0; i < folders_.size(); ++i) {
        // Example: (7, Entries), (7, Everything), (9, Entries) leaves (7, Everything), (9,
        // Entries).
        if (i + 1 == folders_.size() || folders_[i + 1].first != folders_[i].first) widest.push_back(folders_[i]);
    }
    widest.shrink_to_fit();
    folders_ = std::move(widest);
    // By folder, so that the check holds each folder open once. A path asked
    // twice in one walk got the same answer: a change between would be a newer
    // stamp than the first answer's, which the check finds.
    std::sort(answers_.begin(), answers_.end());
    answers_.erase(std::unique(answers_.begin(), answers_.end()), answers_.end());
    answers_.shrink_to_fit();
    std::sort(nested_.begin(), nested_.end());
    nested_.erase(std::unique(nested_.begin(), nested_.end()), nested_.end());
    nested_.shrink_to_fit();
    all_answers_ = answers_.size();
    // An inner set reached through two nested sets is counted twice, so this may exceed the number
    // of different answers.
    for (const auto& set : nested_) all_answers_ += set->all_answers_;
}

std::optional<Scope> DependencySet::scope_of(std::string_view folder) const
{
    std::optional<Scope> widest;
    const PathNames::Id id = names_->find(folder);
    if (id != PathNames::none) {
        // Entries is the smallest scope, so the search lands on the folder's single entry whatever
        // scope that has.
        const auto at = std::lower_bound(folders_.begin(), folders_.end(), std::pair(id, Scope::Entries));
        if (at != folders_.end() && at->first == id) widest = at->second;
    }
    for (const auto& set : nested_) {
        if (widest == Scope::Everything) break;
        // A scope already found gives way only to Everything, so a later Entries can't narrow it.
        if (const auto scope = set->scope_of(folder); scope && (!widest || *scope == Scope::Everything)) widest = scope;
    }
    return widest;
}

bool DependencySet::all_quiet(const std::function<bool(std::string_view folder, Scope scope)>& quiet) const
{
    if (on_disk_) return false;
    for (const auto& [id, scope] : folders_) {
        if (!quiet(names_->path(id), scope)) return false;
    }
    return std::all_of(nested_.begin(), nested_.end(), [&](const auto& set) { return set->all_quiet(quiet); });
}

bool DependencySet::answers_hold(CheckedAnswers& checked) const
{
    if (all_answers_ <= answers_per_task) {
        return own_answers_hold(0, answers_.size(), checked) &&
               std::all_of(nested_.begin(), nested_.end(), [&](const auto& set) { return set->answers_hold(checked); });
    }
    // Rounded up: 5000 answers make 3 chunks, the last from 4096 to 5000; no own answers make
    // none, and every task is then a nested set.
    const std::size_t chunks = (answers_.size() + answers_per_task - 1) / answers_per_task;
    std::atomic<bool> hold{true};
    parallel_for(
        chunks + nested_.size(),
        [&](std::size_t task) {
            // The flag only spares work that can't change the result, so a task that misses a
            // fresh false does no harm.
            if (!hold.load(std::memory_order_relaxed)) return;
            const bool held = task < chunks ? own_answers_hold(task * answers_per_task,
                                                               std::min(answers_.size(), (task + 1) * answers_per_task),
                                                               checked)
                                            : nested_[task - chunks]->answers_hold(checked);
            if (!held) hold.store(false, std::memory_order_relaxed);
        },
        1);
    return hold.load();
}

std::vector<bool> answers_hold(const std::vector<const DependencySet*>& sets, CheckedAnswers& checked)
{
    std::size_t answers = 0;
    for (const DependencySet* set : sets) answers += set->answer_count();
    // Not a vector<bool>: the threads write their own elements.
    std::vector<char> hold(sets.size(), 1);
    parallel_for(
        sets.size(), [&](std::size_t i) { hold[i] = sets[i]->answers_hold(checked); },
        answers <= answers_per_task ? std::max<std::size_t>(sets.size(), 1) : 1);
    return {hold.begin(), hold.end()};
}

bool DependencySet::own_answers_hold(std::size_t first, std::size_t end, CheckedAnswers& checked) const
{
    std::optional<FileDescriptor> held;
    PathNames::Id held_id = PathNames::none;
    std::string rel;
    for (std::size_t i = first; i < end; ++i) {
        const StampedAnswer& answer = answers_[i];
        if (const auto known = checked.gives(answer)) {
            if (!*known) return false;
            continue;
        }
        // Opened only once an answer really needs the disk. The id is noted even when opening
        // fails, so the folder isn't tried again for its other answers; those are asked by full
        // path.
        if (held_id != answer.folder) {
            held_id = answer.folder;
            held.emplace(::open(names_->path(answer.folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        struct stat info;
        const bool inside = held->isOpen() && names_->path_below(answer.path, answer.folder, rel);
        // Both calls report a link itself, not its target, so either way of asking gives a
        // comparable stamp.
        const bool found = inside ? ::fstatat(held->get(), rel.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0
                                  : ::lstat(names_->path(answer.path).c_str(), &info) == 0;
        const int error = found ? 0 : errno;
        // An answer can hold by failing: a path recorded as missing holds while it is still
        // missing. `info` is filled only when the call succeeded.
        const bool holds = error == answer.error && (!found || Stamp(info) == answer.stamp);
        // Noted before the early return, so that other sets sharing the path learn of the failure
        // too.
        checked.found(answer, holds);
        if (!holds) return false;
    }
    return true;
}

}  // namespace agendo::scan
