/*
 * Keeps one JSON list of window states and reads it afresh for each save and load. Roots are
 * normalised on both sides of a comparison, so a stored spelling still matches.
 */
#include "model/repo_state_store.h"

#include "model/repo_lists.h"

namespace agendo::ui {
namespace {

const QString repoStatesKey = QStringLiteral("repoStates.v1");

}  // namespace

QList<WindowSession> RepoStateStore::stored() const
{
    return sessionsFromJson(store_.jsonValue(repoStatesKey));
}

void RepoStateStore::save(const WindowSession& state)
{
    WindowSession entry = state;
    entry.root = RepoLists::normalize(state.root);
    entry.frame.reset();
    QList<WindowSession> states = stored();
    // The repo's older entry goes before the new one is put in front, so a repeated save doesn't
    // use up capacity; the resize then drops the oldest.
    states.removeIf([&](const WindowSession& old) { return RepoLists::normalize(old.root) == entry.root; });
    states.prepend(std::move(entry));
    if (states.size() > capacity) states.resize(capacity);
    store_.setJson(repoStatesKey, toJson(states));
}

std::optional<WindowSession> RepoStateStore::load(const QString& root) const
{
    const QString wanted = RepoLists::normalize(root);
    for (WindowSession& state : stored()) {
        if (RepoLists::normalize(state.root) != wanted) continue;
        state.root = root;
        return state;
    }
    return std::nullopt;
}

}  // namespace agendo::ui
