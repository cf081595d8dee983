// Fixtures of the window tests: repos in temporary folders, the application's
// stores over a private defaults file, scripted dialogs and a manual clock,
// and windows opened on them as the application opens them.
#pragma once

#include "fixtures.h"
#include "model/app_settings.h"
#include "model/repo_lists.h"
#include "model/workspace.h"
#include "model_fixtures.h"
#include "preview/testing/display_waits.h"
#include "testing/manual_clock.h"
#include "testing/refresh_waits.h"
#include "testing/scripted_dialogs.h"
#include "window/window_menu.h"
#include "window/workspace_window_controller.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <list>
#include <memory>

namespace agendo::ui::test {

using agendo::test::ScopedEnv;

// A git repo (a ".git" folder is all it takes) with a spec and a note.
struct TestRepo {
    TempFolder folder{"repo"};

    TestRepo()
    {
        std::filesystem::create_directory(folder.path() / ".git");
        folder.put("spec.md", "# The spec\n");
        folder.put("notes/idea.md", "# An idea\n");
    }
    QString root() const { return qPath(folder.path()); }
    QString file(const QString& rel) const { return root() + u'/' + rel; }
};

class WindowFixture {
public:
    // Selecting a folder would complete its items' front matter on a worker,
    // beside what a test does; the tests of that turn it on.
    WindowFixture() { settings_.setAutoAssignIDs(false); }
    ~WindowFixture() { closeWindows(); }

    DefaultsStore& defaults() { return *store_; }
    AppSettings& settings() { return settings_; }
    RepoLists& repoLists() { return repoLists_; }
    ScriptedDialogs& dialogs() { return dialogs_; }
    ManualClock& clock() { return clock_; }
    // What the windows opened from now on ask of the application.
    WindowHooks& hooks() { return hooks_; }
    // The windows opened, and the delegate launched, from now on ask through `dialogs`, not the scripted ones.
    void askThrough(Dialogs& dialogs) { asking_ = &dialogs; }
    Dialogs& asking() { return *asking_; }

    // A shown window on the repo at `root` with its menus; `relPath`, when given, open and selected.
    WorkspaceWindowController* open(const QString& root, const QString& relPath = {},
                                    std::optional<QSizeF> uiTestWindowSize = std::nullopt)
    {
        auto& window = windows_.emplace_back(std::make_unique<WorkspaceWindowController>(
            Workspace::open(root, {settings_, *asking_, clock_}),
            WindowContext{settings_, *store_, repoLists_, *asking_, clock_, uiTestWindowSize}));
        installWindowMenu(*window, hooks_);
        if (!relPath.isEmpty()) window->openDocument(relPath);
        window->show();
        return window.get();
    }

    // Every window this fixture opened is gone, deferred deletions included.
    void closeWindows()
    {
        windows_.clear();
        flushDeletions();
    }
    // Closed windows are deleted later; this makes it now.
    static void flushDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private:
    TestEnvironment environment_;
    DefaultsFile file_;
    std::unique_ptr<DefaultsStore> store_ = file_.open();
    AppSettings settings_{*store_};
    RepoLists repoLists_{*store_};
    ScriptedDialogs dialogs_;
    Dialogs* asking_ = &dialogs_;
    ManualClock clock_;
    WindowHooks hooks_;
    std::list<std::unique_ptr<WorkspaceWindowController>> windows_;
};

}  // namespace agendo::ui::test
