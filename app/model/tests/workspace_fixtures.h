// Fixtures of the workspace and document tests: a small repo in a temporary
// folder, the seams scripted, and the workspace opened over it.
#pragma once

#include "agendo_core_wrappers.h"
#include "model/workspace.h"
#include "scripted_repo.h"
#include "testing/refresh_waits.h"

#include <QSignalSpy>

#include <fmt/format.h>

namespace agendo::ui::test {

using agendo::test::ScopedEnv;

inline std::string itemText(std::string_view id, std::string_view type, std::string_view title,
                            std::string_view status = "open")
{
    return fmt::format("---\nid: {}\ntype: {}\ntitle: {}\nstatus: {}\nupdated: 2024-01-01\n---\n\n# {}\n", id, type,
                       title, status, title);
}

inline std::string markerText(std::string_view kind)
{
    return fmt::format("kind = \"{}\"\nformat = 1\n", kind);
}

// Waits for `signal` of `object` to be emitted once more.
template <class Object, class Signal>
bool waitFor(Object& object, Signal signal)
{
    QSignalSpy spy(&object, signal);
    return spy.wait(10'000);
}

// The repo: agendo folders `plans` (two features: one open, one done; the done
// one says "zebra" only in its body) and `work/bugs` (one bug), an ordinary
// folder `docs` with notes, and a spec.md at the top.
class WorkspaceFixture : private ScriptedRepo {
public:
    WorkspaceFixture()
    {
        // The fixture's items have no `created` or `approved`, so selecting a
        // folder would complete their front matter; the tests of that turn it on.
        settings_.setAutoAssignIDs(false);
        repo_.put("plans/.agendo.toml", markerText("features"));
        repo_.put("plans/FEAT-0001.md", itemText("FEAT-0001", "feature", "Search box"));
        repo_.put("plans/FEAT-0002.md", itemText("FEAT-0002", "feature", "Export", "done") + "\nA zebra crossing.\n");
        repo_.put("work/bugs/.agendo.toml", markerText("bugs"));
        repo_.put("work/bugs/BUG-0001.md", itemText("BUG-0001", "bug", "Crash on start"));
        repo_.put("docs/notes.md", "# Notes\n");
        repo_.put("spec.md", "# The product\n");
    }

    const TempFolder& repoFolder() const { return repo_; }
    QString root() const { return qPath(repo_.path()); }
    AppSettings& settings() { return settings_; }
    ScriptedDialogs& dialogs() { return ScriptedRepo::dialogs; }
    ManualClock& clock() { return clock_; }
    WorkspaceContext context() { return {settings_, ScriptedRepo::dialogs, clock_}; }

    // The workspace over the repo, with its first refresh applied.
    std::unique_ptr<Workspace> open()
    {
        auto workspace = Workspace::open(root(), context());
        EXPECT_TRUE(waitForRefreshes(*workspace));
        return workspace;
    }

    // The same, not watching the repo once the refreshes under way are applied:
    // from then on only the refreshes a test or an operation asks for run.
    std::unique_ptr<Workspace> openUnwatched()
    {
        auto workspace = open();
        workspace->stopWatching();
        EXPECT_TRUE(waitForRefreshes(*workspace));
        return workspace;
    }
};

}  // namespace agendo::ui::test
