/*
 * The constructor sets the environment before open() makes the workspace; open() then returns only
 * after the first refresh has arrived.
 */
#include "testing/bench_workspace.h"

namespace agendo::ui {

BenchWorkspace::BenchWorkspace()
{
    qputenv("AGENDO_SCOUTRY_CONFIG_DIR", folder.path().toUtf8());
    qputenv("AGENDO_SCOUTRY_KEYRING", "off");
}

void BenchWorkspace::open(const QString& root)
{
    workspace = Workspace::open(root, {settings, dialogs, clock});
    workspace->stopWatching();
    waitFor(&Workspace::refreshed);
}

}  // namespace agendo::ui
