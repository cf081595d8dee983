// Whole walks kept by the repo with the folders they depended on, and given
// again while the change journal vouches for every one of them and, where it
// watches none, the disk still gives the stamps the walk took: a refresh of a
// large repo that changed in one folder walks that folder again and no other.
// Thread-safe; bounded by `max_walks` each.
#pragma once

#include "repo/items/items.h"
#include "repo/scan/change_journal.h"
#include "repo/scan/dependencies.h"
#include "repo/scan/discover.h"
#include "repo/scan/parallel.h"
#include "repo/scan/path_map.h"
#include "repo/scan/scan.h"
#include "repo/scan/walk_context.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace agendo::scan {

template <typename Result>
class KeptResults {
public:
    static constexpr std::size_t max_walks = 4096;

    struct Found {
        std::shared_ptr<const Result> result;
        std::shared_ptr<const DependencySet> dependencies;
    };

    // The result kept under `key` while the journal and the stamps vouch for
    // what it depended on; stamps `checked` earlier in the call aren't asked again.
    std::optional<Found> find(std::string_view key, const ChangeJournal& journal, CheckedAnswers& checked)
    {
        auto found = vouched_by_journal(key, journal);
        if (!found) return std::nullopt;
        checked.keep_alive(found->dependencies);
        if (!found->dependencies->answers_hold(checked)) return std::nullopt;
        return found;
    }

    // The result kept under `key` while the journal vouches for what it
    // depended on; its stamped answers are yet to be checked.
    std::optional<Found> vouched_by_journal(std::string_view key, const ChangeJournal& journal)
    {
        Kept kept;
        {
            const std::lock_guard lock(mutex_);
            const auto at = kept_.find(key);
            if (at == kept_.end()) return std::nullopt;
            kept = at->second;
        }
        if (!journal.quiet_since(*kept.found.dependencies, kept.moment, kept.checked)) return std::nullopt;
        const std::lock_guard lock(mutex_);
        if (const auto at = kept_.find(key); at != kept_.end() && at->second.found.result == kept.found.result) {
            at->second.checked = std::max(at->second.checked, kept.checked);
        }
        return kept.found;
    }

    // Keeps a result made after `moment`.
    void keep(std::string_view key, Found found, std::uint64_t moment)
    {
        const std::lock_guard lock(mutex_);
        if (kept_.size() >= max_walks) kept_.clear();
        kept_.insert_or_assign(std::string(key), Kept{std::move(found), moment, 0});
    }

private:
    struct Kept {
        Found found;
        std::uint64_t moment = 0;   // made after this moment
        std::uint64_t checked = 0;  // last found still true at this moment
    };

    mutable std::mutex mutex_;
    PathMap<Kept> kept_;
};

class KeptWalks {
public:
    // `detect_folders` by root.
    KeptResults<std::vector<Detected>> folders;
    // The agendo folders nested in each agendo folder that isn't nested itself, by folder:
    // past the watch cap most of them are still vouched for when the whole walk isn't.
    KeptResults<std::vector<Detected>> nested_folders;
    // Item walks of agendo folders by folder and limit.
    KeptResults<items::WalkedFolder> item_files;
    // The ids each agendo folder's items carry, by folder.
    KeptResults<items::FolderIds> ids;
};

// The result of `found`, its dependencies handed on to the walk under way; none without one.
template <typename Result>
std::shared_ptr<const Result> taken(std::optional<typename KeptResults<Result>::Found> found, WalkContext& context)
{
    if (!found) return nullptr;
    context.took_kept = true;
    context.depends_on(found->dependencies);
    return found->result;
}

// The result kept under `key` in `kept` while it is vouched for, its
// dependencies handed on to the walk under way; none otherwise.
template <typename Result>
std::shared_ptr<const Result> kept_result(KeptResults<Result>* kept, std::string_view key, WalkContext& context)
{
    if (!kept || !context.journal || !context.journal->armed()) return nullptr;
    return taken<Result>(kept->find(key, *context.journal, context.checked_answers()), context);
}

// The result of `walk` made now, recording what it depends on, and kept
// under `key` in `kept` when the journal can vouch for it later.
template <typename Result, typename Walk>
std::shared_ptr<const Result> made_and_kept(KeptResults<Result>* kept, std::string_view key, WalkContext& context,
                                            Walk walk)
{
    if (!kept || !context.journal || !context.journal->armed()) return std::make_shared<const Result>(walk());
    // Not the moment now: another call's notices taken in meanwhile, or a watch placed, would vouch for
    // listings this call took earlier.
    const std::uint64_t moment = context.call_began;
    Dependencies recorded;
    recorded.stamped = context.journal->full();
    struct Recording {
        WalkContext& context;
        Dependencies* outer;
        ~Recording() { context.recording = outer; }
    };
    std::shared_ptr<const Result> result;
    {
        const Recording recording{context, std::exchange(context.recording, &recorded)};
        result = std::make_shared<const Result>(walk());
    }
    auto dependencies = std::make_shared<const DependencySet>(context.path_names(), recorded);
    context.depends_on(dependencies);
    kept->keep(key, {result, std::move(dependencies)}, moment);
    return result;
}

// The result of `walk` kept under `key` in `kept`, else made now and kept. A
// walk kept inside another one hands its dependencies on to that one.
template <typename Result, typename Walk>
std::shared_ptr<const Result> kept_walk(KeptResults<Result>* kept, std::string_view key, WalkContext& context,
                                        Walk walk)
{
    if (auto found = kept_result(kept, key, context)) return found;
    return made_and_kept(kept, key, context, walk);
}

// `kept_walk` of every key of `keys` into `results`: those kept looked up on
// the caller's thread, as most are on a refresh, and their stamped answers,
// where no journal watches, checked on threads when many; the others made on
// branches of `context` spread over threads. `walk(i, branch)` makes the one of keys[i].
template <typename Result, typename Walk>
void kept_walks_spread(KeptResults<Result>* kept, const std::vector<std::string>& keys, WalkContext& context,
                       std::vector<std::shared_ptr<const Result>>& results, Walk walk)
{
    std::vector<std::optional<typename KeptResults<Result>::Found>> found(keys.size());
    if (kept && context.journal && context.journal->armed()) {
        std::vector<const DependencySet*> stamped;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            found[i] = kept->vouched_by_journal(keys[i], *context.journal);
            if (!found[i]) continue;
            context.checked_answers().keep_alive(found[i]->dependencies);
            stamped.push_back(found[i]->dependencies.get());
        }
        const std::vector<bool> hold = answers_hold(stamped, context.checked_answers());
        for (std::size_t i = 0, k = 0; i < keys.size(); ++i) {
            if (found[i] && !hold[k++]) found[i].reset();
        }
    }
    results.assign(keys.size(), nullptr);
    std::vector<std::size_t> missing;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        results[i] = taken<Result>(std::move(found[i]), context);
        if (!results[i]) missing.push_back(i);
    }
    in_branches(context, missing.size(), [&](std::size_t k, WalkContext& branch) {
        const std::size_t i = missing[k];
        results[i] = made_and_kept(kept, keys[i], branch, [&] { return walk(i, branch); });
    });
}

}  // namespace agendo::scan
