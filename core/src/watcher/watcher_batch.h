// The watcher's debouncer: collects changed paths and says when the repo has
// been quiet long enough to deliver them. Pure state over an injected clock,
// so its timing is tested without waiting.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace agendo::watch {

class ChangeBatch {
public:
    using Clock = std::chrono::steady_clock;

    explicit ChangeBatch(Clock::duration quiet_period) : quiet_period_(quiet_period) {}

    // Appends `path` unless it is already pending.
    void add(std::string path);

    // One file-system event arrived at `now`, whether or not it added a path:
    // while anything is pending, delivery moves to `now` plus the quiet period.
    void event_seen(Clock::time_point now);

    std::optional<Clock::time_point> deadline() const { return deadline_; }

    // The pending paths in order of first appearance once the deadline has
    // passed (the batch starts empty again); nothing before that.
    std::optional<std::vector<std::string>> take_due(Clock::time_point now);

private:
    Clock::duration quiet_period_;
    std::vector<std::string> pending_;
    // A 50,000-file checkout would make a linear membership test quadratic.
    std::unordered_set<std::string> seen_;
    std::optional<Clock::time_point> deadline_;
};

}  // namespace agendo::watch
