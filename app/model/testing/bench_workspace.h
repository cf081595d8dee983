// A workspace for the benchmarks over a repo on disk, with settings, dialogs and a clock
// of its own, its configuration in a temporary folder and no keyring. It watches no
// files: only what a benchmark does changes it.
#pragma once

#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/workspace.h"
#include "testing/manual_clock.h"
#include "testing/scripted_dialogs.h"

#include <QEventLoop>
#include <QTemporaryDir>

#include <memory>

namespace agendo::ui {

struct BenchWorkspace {
    BenchWorkspace();

    // Opens the workspace over the repo at `root` and waits for its first refresh.
    void open(const QString& root);

    // Runs the event loop until the workspace emits `signal`.
    template <typename Signal>
    void waitFor(Signal signal)
    {
        QEventLoop loop;
        QObject::connect(workspace.get(), signal, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QTemporaryDir folder;
    std::unique_ptr<DefaultsStore> store = std::make_unique<DefaultsStore>(folder.filePath("defaults.json"));
    AppSettings settings{*store};
    ScriptedDialogs dialogs;
    ManualClock clock;
    std::unique_ptr<Workspace> workspace;
};

}  // namespace agendo::ui
