/*
 * Finds a `plans` folder that can become `.plans` and carries out the rename. The checks combine
 * the workspace's folder list with a look at the disk, and the banner adds the stored dismissal
 * for this repo root. The move runs in a fixed order: tabs saved, folder renamed by the core, tabs
 * relocated, workspace refreshed, selection put back.
 */
#include "model/plans_migration.h"

#include "agendo_core_wrappers.h"
#include "model/app_settings.h"
#include "model/banner_dismissals.h"
#include "model/item_moves.h"
#include "model/reported_call.h"
#include "model/workspace.h"

#include <algorithm>
#include <system_error>

namespace agendo::ui {
namespace {

const QString dismissedBannersKey = QStringLiteral("plansMigrationBanner.dismissed");
const QString plansName = QStringLiteral("plans");

bool existsInRepo(const Workspace& workspace, const QString& path)
{
    // With the error_code overload a file system failure gives false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(workspace.absolutePath(path), error);
}

QString parentOf(const QString& path)
{
    // A top-level path has no slash and gives "", which stands for the repo root; "app/plans"
    // gives "app".
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

}  // namespace

bool isInsideAgendo(const Workspace& workspace, const FolderNode& folder)
{
    const QList<FolderNode> agendo = workspace.agendoFolders();
    return std::any_of(agendo.begin(), agendo.end(),
                       [&](const FolderNode& outer) { return folder.relPath.startsWith(outer.relPath + u'/'); });
}

QString plansSibling(const QString& folder)
{
    const QString parent = parentOf(folder);
    return parent.isEmpty() ? QStringLiteral(".plans") : parent + QStringLiteral("/.plans");
}

std::optional<FolderNode> legacyPlansFolder(const Workspace& workspace)
{
    for (const FolderNode& folder : workspace.folders()) {
        if (folder.depth == 0 && folder.relPath == plansName && folder.isAgendo && folder.name == plansName &&
            !isInsideAgendo(workspace, folder) && !existsInRepo(workspace, plansSibling(folder.relPath))) {
            return folder;
        }
    }
    return std::nullopt;
}

bool canMigratePlans(const Workspace& workspace, const FolderNode& folder)
{
    return folder.isAgendo && folder.name == plansName && !isInsideAgendo(workspace, folder) &&
           !existsInRepo(workspace, plansSibling(folder.relPath));
}

bool showsPlansMigrationBanner(const Workspace& workspace)
{
    if (!legacyPlansFolder(workspace)) return false;
    return !isBannerDismissed(workspace.settings().defaults(), dismissedBannersKey, workspace.rootPath());
}

void dismissPlansMigrationBanner(Workspace& workspace)
{
    dismissBanner(workspace.settings().defaults(), dismissedBannersKey, workspace.rootPath());
    emit workspace.plansMigrationBannerChanged();
}

void migratePlans(Workspace& workspace, const QString& folder)
{
    saveTabsUnder(workspace, folder);
    const QString parent = parentOf(folder);
    // A top-level folder has no parent to name, so the core gets nullopt. A failure has already
    // been reported when this comes back empty, and tabs and selection then stay as they were.
    const std::optional<FolderNode> migrated = reportedCall(workspace, [&] {
        return workspace.repo()->migratePlansFolder(parent.isEmpty() ? std::nullopt : std::optional(parent));
    });
    if (!migrated) return;
    const FolderNode& moved = *migrated;
    relocateTabsUnder(workspace, folder, moved.relPath);
    // Taken before the refresh, which may replace a selection whose old path has gone from the
    // scan.
    const std::optional<QString> selection = workspace.selectedFolder();
    workspace.refresh();
    if (selection == folder) workspace.setSelectedFolder(moved.relPath);
    else if (selection) {
        // A selected folder below the moved one follows too, so `plans/old` becomes `.plans/old`.
        if (std::optional<QString> inside = movedPath(*selection, folder, moved.relPath)) {
            workspace.setSelectedFolder(*inside);
        }
    }
    emit workspace.flash(
        QStringLiteral("Moved \u201C%1\u201D to \u201C%2\u201D. Commit the rename so others get it too.")
            .arg(folder, moved.relPath));
}

std::optional<QString> migratedPath(const Workspace& workspace, const QString& path)
{
    // Whole components are compared, so `plans-old/a.md` has no match, while `plans/plans/a.md`
    // becomes `.plans/plans/a.md`.
    QStringList pieces = path.split(u'/');
    const qsizetype plans = pieces.indexOf(plansName);
    if (plans < 0) return std::nullopt;
    pieces[plans] = QStringLiteral(".plans");
    QString mapped = pieces.join(u'/');
    if (!existsInRepo(workspace, mapped)) return std::nullopt;
    return mapped;
}

}  // namespace agendo::ui
