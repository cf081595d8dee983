/*
 * Puts the sidebar together from the folder list, the two banners and the handler for drops, and
 * gives these parts to the view that frames them. No parent is passed, so the caller has to place
 * or own the returned widget.
 */
#include "window/sidebar_pane.h"

#include "model/assistant/assistant_model.h"
#include "model/workspace.h"
#include "views/folders/folder_list_view.h"
#include "views/folders/plans_migration_banner.h"
#include "views/folders/setup_banner.h"
#include "views/folders/sidebar_drag.h"
#include "views/sidebar/sidebar_view.h"

#include <QMimeData>
#include <QPointer>

namespace agendo::ui {

QWidget* makeSidebarPane(AssistantModel& assistant, AppSettings& settings, RepoLists& repoLists, const ExportPdf& exportPdf)
{
    Workspace& workspace = assistant.workspace();
    SidebarParts parts;
    parts.folderList = new FolderListView(assistant, exportPdf);
    parts.banners = {new SetupBanner(workspace), new PlansMigrationBanner(workspace)};
    // The view keeps this callback, so the workspace is held by a QPointer: once it is destroyed,
    // a drop returns false instead of reaching a dead object.
    parts.dropOnTop = [target = QPointer<Workspace>(&workspace)](const QMimeData& data) {
        return target && SidebarDrag::drop(SidebarDrag::payloads(data), std::nullopt, *target);
    };
    parts.exportPdf = exportPdf;
    return new SidebarView(assistant, settings, repoLists, std::move(parts));
}

}  // namespace agendo::ui
