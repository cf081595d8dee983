// Moving a legacy visible `plans` agendo folder to `.plans`: which folders can
// move, the dismissible banner that offers it, the move itself with open tabs
// and the folder selection following, and the mapping of paths stored by old
// sessions onto the new layout. Main thread only.
#pragma once

#include "agendo_core_types.h"

#include <QString>

#include <optional>

namespace agendo::ui {

class Workspace;

// Strictly below an agendo folder: a folder is not inside itself, and
// plans-old is not inside plans.
bool isInsideAgendo(const Workspace& workspace, const FolderNode& folder);
// The `.plans` path beside `folder`: plans → .plans, app/plans → app/.plans.
QString plansSibling(const QString& folder);
// The top-level `plans` agendo folder that can move, when there is one: none
// once a `.plans` exists beside it.
std::optional<FolderNode> legacyPlansFolder(const Workspace& workspace);
// Whether the folder menu offers the move; unlike the banner this also takes
// a component's `plans` (app/plans).
bool canMigratePlans(const Workspace& workspace, const FolderNode& folder);
bool showsPlansMigrationBanner(const Workspace& workspace);
// For good, in every window of this repo; the 200 newest dismissals are kept.
void dismissPlansMigrationBanner(Workspace& workspace);
// Renames the `plans` agendo folder `folder` to `.plans` beside it.
void migratePlans(Workspace& workspace, const QString& folder);
// A path stored by a session before the move, in the new layout: its first
// `plans` component becomes `.plans`; nothing when it has none or nothing
// exists at the result.
std::optional<QString> migratedPath(const Workspace& workspace, const QString& path);

}  // namespace agendo::ui
