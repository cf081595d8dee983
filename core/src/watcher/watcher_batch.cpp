/*
 * Holds each pending path once and hands the batch over when its deadline passes; `add` sets no
 * deadline, so it needs an `event_seen` after it.
 */
#include "watcher/watcher_batch.h"

#include <utility>

namespace agendo::watch {

void ChangeBatch::add(std::string path)
{
    if (seen_.insert(path).second) pending_.push_back(std::move(path));
}

void ChangeBatch::event_seen(Clock::time_point now)
{
    if (!pending_.empty()) deadline_ = now + quiet_period_;
}

std::optional<std::vector<std::string>> ChangeBatch::take_due(Clock::time_point now)
{
    if (!deadline_ || now < *deadline_) return std::nullopt;
    deadline_.reset();
    seen_.clear();
    return std::exchange(pending_, {});
}

}  // namespace agendo::watch
