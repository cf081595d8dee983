/*
 * Offers to rename a top-level plans/ folder and keeps its own visibility in step with the
 * workspace. A click goes to migratePlans or dismissPlansMigrationBanner, and the handlers don't
 * hide the banner themselves. The workspace's signals lead back to refresh, which asks
 * showsPlansMigrationBanner again.
 */
#include "views/folders/plans_migration_banner.h"

#include "model/plans_migration.h"
#include "model/workspace.h"

namespace agendo::ui {

PlansMigrationBanner::PlansMigrationBanner(Workspace& workspace, QWidget* parent)
    : SidebarBanner({QStringLiteral("folder.badge.gearshape"), PaletteRole::secondary, PaletteRole::accent, 0.1},
                    QStringLiteral("Hide for this repo. Right-click the plans folder to move it later."), parent),
      workspace_(workspace)
{
    setObjectName(QStringLiteral("plansMigrationBanner"));
    setTexts(QStringLiteral("Move plans/ to .plans?"), QStringLiteral("Move"),
             QStringLiteral("Renames plans/ to .plans/. Open items follow. Commit the rename afterwards."));
    connect(this, &SidebarBanner::actionClicked, this, [this] { migratePlans(workspace_, QStringLiteral("plans")); });
    connect(this, &SidebarBanner::hideClicked, this, [this] { dismissPlansMigrationBanner(workspace_); });
    for (auto changed : {&Workspace::foldersChanged, &Workspace::plansMigrationBannerChanged})
        connect(&workspace, changed, this, &PlansMigrationBanner::refresh);
    // The signals report later changes only, so the starting state has to be read here.
    refresh();
}

void PlansMigrationBanner::refresh()
{
    setShown(showsPlansMigrationBanner(workspace_));
}

}  // namespace agendo::ui
