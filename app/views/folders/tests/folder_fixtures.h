// Fixtures of the folder view tests: a repo in a temporary folder (a copy of
// the demo repo, or empty), the application's seams scripted, the workspace
// over it with its assistant model, and the desktop's hooks recorded.
#pragma once

#include "agendo_core_wrappers.h"
#include "kit/desktop_hooks.h"
#include "model/assistant/assistant_model.h"
#include "model/workspace.h"
#include "scripted_repo.h"
#include "testing/refresh_waits.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace agendo::ui::test {

using agendo::test::ScopedEnv;

class FolderWindow : public ScriptedRepo {
public:
    enum class Start { demo, empty };

    explicit FolderWindow(Start start = Start::demo)
    {
        if (start == Start::demo)
            std::filesystem::copy(std::filesystem::path(AGENDO_DEMO_REPO), repo_.path(),
                                  std::filesystem::copy_options::recursive);
        settings_.setAutoAssignIDs(false);
        desktopHooks().beep = [this] { ++beeps; };
        desktopHooks().reveal = [this](const QStringList& paths) { revealed = paths; };
        desktopHooks().copyText = [this](const QString& text) { copied = text; };
    }
    ~FolderWindow()
    {
        assistant.reset();
        workspace.reset();
        resetDesktopHooks();
        QThreadPool::globalInstance()->waitForDone();
    }

    void put(const std::string& rel, std::string_view text) const { repo_.put(rel, text); }
    bool exists(const std::string& rel) const { return std::filesystem::exists(repo_.path() / rel); }
    QString root() const { return qPath(repo_.path()); }
    WorkspaceContext context() { return {settings_, dialogs, clock_}; }
    AppSettings& settings() { return settings_; }

    // The workspace over the repo with its first refresh applied, and its assistant model.
    Workspace& open()
    {
        workspace = Workspace::open(root(), context());
        settled();
        assistant = std::make_unique<AssistantModel>(*workspace, [] { desktopHooks().beep(); });
        return *workspace;
    }

    // Runs the event loop until the refreshes asked for are applied (a move asks for one).
    void settled() { EXPECT_TRUE(waitForRefreshes(*workspace)) << "the refresh never ended"; }

    int beeps = 0;
    QStringList revealed;
    QString copied;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<AssistantModel> assistant;
};

}  // namespace agendo::ui::test
