// Fixtures of the window tests: repos in temporary folders, the application's
// stores over a private defaults file, scripted dialogs and a manual clock,
// and a delegate built on them.
#pragma once

#include "fixtures.h"
#include "model/app_settings.h"
#include "model/repo_lists.h"
#include "model/workspace.h"
#include "model_fixtures.h"
#include "testing/manual_clock.h"
#include "testing/scripted_dialogs.h"
#include "window/app_delegate.h"
#include "window/workspace_window_controller.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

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

// Returns once the workspace's refreshes under way are applied.
inline void waitForRefresh(Workspace& workspace)
{
    QSignalSpy refreshed(&workspace, &Workspace::refreshed);
    while (workspace.isRefreshing()) ASSERT_TRUE(refreshed.wait(5000));
}

class ShellFixture {
public:
    ~ShellFixture() { closeDelegate(); }

    DefaultsStore& defaults() { return *store_; }
    AppSettings& settings() { return settings_; }
    ScriptedDialogs& dialogs() { return dialogs_; }
    ManualClock& clock() { return clock_; }
    int panelsShown() const { return panelsShown_; }

    // A fresh delegate (the last one gone first), launched with `args` after the program name.
    AppDelegate& launch(const QStringList& args = {}, std::optional<QString> windowVariable = std::nullopt)
    {
        closeDelegate();
        LaunchFlags flags{QStringList{QStringLiteral("agendo-scoutry")} + args};
        delegate_ = std::make_unique<AppDelegate>(ShellContext{*store_, settings_, lists_, dialogs_, clock_, flags,
                                                               windowVariable, [this] {
                                                                   ++panelsShown_;
                                                                   return chosenFolder_;
                                                               }});
        delegate_->finishLaunching();
        return *delegate_;
    }
    AppDelegate& delegate() { return *delegate_; }
    void chooseInPanel(std::optional<QString> folder) { chosenFolder_ = std::move(folder); }

    // The delegate and its windows are gone, deferred deletions included.
    void closeDelegate()
    {
        delegate_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Closed windows are deleted later; this makes it now.
    static void flushDeletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private:
    ScopedEnv keyring_{"AGENDO_SCOUTRY_KEYRING", "off"};
    TempFolder config_{"config"};
    ScopedEnv configDir_{"AGENDO_SCOUTRY_CONFIG_DIR", config_.path().string()};
    ScopedEnv today_{"AGENDO_TODAY", "2025-03-04"};
    DefaultsFile file_;
    std::unique_ptr<DefaultsStore> store_ = file_.open();
    AppSettings settings_{*store_};
    RepoLists lists_{*store_};
    ScriptedDialogs dialogs_;
    ManualClock clock_;
    std::optional<QString> chosenFolder_;
    int panelsShown_ = 0;
    std::unique_ptr<AppDelegate> delegate_;
};

}  // namespace agendo::ui::test
