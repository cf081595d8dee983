// A real window for the benchmarks over a repo on disk, its settings, stores and
// dialogs of its own in a temporary folder, no keyring. IDs are not assigned as
// folders are read, so the repo stays as it was made; the workspace watches no files.
#pragma once

#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/repo_lists.h"
#include "model/timer_clock.h"
#include "model/workspace.h"
#include "testing/scripted_dialogs.h"
#include "window/workspace_window_controller.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace agendo::ui {

struct BenchWindow {
    // `beforeViews` gets the opened workspace before the window's views connect to it.
    explicit BenchWindow(const QString& root, const std::function<void(Workspace&)>& beforeViews = {})
    {
        qputenv("AGENDO_SCOUTRY_CONFIG_DIR", folder.path().toUtf8());
        qputenv("AGENDO_SCOUTRY_KEYRING", "off");
        settings.setAutoAssignIDs(false);
        auto opened = Workspace::open(root, {settings, dialogs, clock});
        workspace = opened.get();
        workspace->stopWatching();
        if (beforeViews) beforeViews(*workspace);
        controller = std::make_unique<WorkspaceWindowController>(
            std::move(opened), WindowContext{settings, defaults, repoLists, dialogs, clock, std::nullopt});
    }

    QTemporaryDir folder;
    DefaultsStore defaults{folder.filePath(QStringLiteral("defaults.json"))};
    AppSettings settings{defaults};
    RepoLists repoLists{defaults};
    ScriptedDialogs dialogs;
    EventLoopClock& clock = EventLoopClock::instance();
    Workspace* workspace = nullptr;
    std::unique_ptr<WorkspaceWindowController> controller;
};

}  // namespace agendo::ui
