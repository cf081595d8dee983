// The last window state of each repo, under "repoStates.v1" in the defaults
// store: the 30 most recently saved repos, newest first, keyed by normalised
// root and never carrying a window frame.
#pragma once

#include "model/defaults_store.h"
#include "model/window_session.h"

#include <optional>

namespace agendo::ui {

class RepoStateStore {
public:
    static constexpr qsizetype capacity = 30;

    explicit RepoStateStore(DefaultsStore& store) : store_(store) {}

    // Remembers `state` for its repo, in front of the others.
    void save(const WindowSession& state);
    // The state remembered for the repo at `root` (any spelling of it), with
    // `root` answered as passed in; nothing when none is remembered.
    std::optional<WindowSession> load(const QString& root) const;

private:
    QList<WindowSession> stored() const;

    DefaultsStore& store_;
};

}  // namespace agendo::ui
