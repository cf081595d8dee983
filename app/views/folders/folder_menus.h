// The folder list's context menus, as data: one for a folder (its entries
// depend on whether it is an agendo folder) and one for a spec row. They read
// the workspace as it is when the menu opens and call its operations;
// revealing and copying go to the desktop directly. Main thread only.
#pragma once

#include "agendo_core_types.h"
#include "views/item/menu_entries.h"

#include <QList>

namespace agendo::ui {

class AssistantModel;
class Workspace;

QList<MenuEntry> folderMenu(Workspace& workspace, const FolderNode& folder);
QList<MenuEntry> specMenu(AssistantModel& assistant, const SpecFile& spec, const ExportPdf& exportPdf);

// The four kinds a user can give a folder, in menu order ("Other" is only ever found).
const QList<FolderKind>& choosableFolderKinds();
// Records the folder's kind and rescans; a refusal is reported and nothing is rescanned.
void setFolderKind(Workspace& workspace, const QString& folder, FolderKind kind);

}  // namespace agendo::ui
