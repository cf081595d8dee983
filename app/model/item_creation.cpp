/*
 * Both commands follow one path: a dialog gives a choice, the repo call runs inside reportedCall,
 * and an empty optional from either ends the command before the window changes. On success the
 * workspace is refreshed first, and only then is the new folder selected or the new item opened.
 * The path or folder the repo answers with drives those last steps, not the name the user typed.
 */
#include "model/item_creation.h"

#include "agendo_core_wrappers.h"
#include "model/app_settings.h"
#include "model/creation_prompts.h"
#include "model/document.h"
#include "model/reported_call.h"
#include "model/workspace.h"

namespace agendo::ui {
namespace {

// `created` must not be empty, and its first entry is the folder asked for; the rest count as its
// sub-folders. Work, Bugs and Ideas give "Created “Work” with Bugs and Ideas sub-folders and agent
// instructions."
QString createdFolderMessage(const QList<FolderNode>& created)
{
    const FolderNode& first = created.first();
    QString detail;
    if (created.size() > 1) {
        QStringList others;
        for (qsizetype index = 1; index < created.size(); ++index) others.append(created[index].name);
        detail = QStringLiteral(" with %1 sub-folders").arg(others.join(QStringLiteral(" and ")));
    } else {
        detail = QStringLiteral(" (%1)").arg(folderKindDisplayName(first.kind).toLower());
    }
    // Both values go in through one arg call, so a "%2" inside a folder's path is not taken for a
    // placeholder.
    return QStringLiteral("Created \u201C%1\u201D%2 and agent instructions.").arg(first.relPath, detail);
}

}  // namespace

void newFolder(Workspace& workspace, const std::optional<QString>& parent)
{
    const std::optional<NewFolderChoice> choice =
        promptNewFolder(workspace.dialogs(), workspace.settings().defaults(), parent);
    if (!choice) return;
    const std::optional<QList<FolderNode>> created = reportedCall(workspace, [&] {
        if (choice->withSubfolders) return workspace.repo()->createFolderTree(parent, choice->name, true);
        return QList<FolderNode>{workspace.repo()->createFolder(parent, choice->name, choice->kind)};
    });
    if (!created) return;
    workspace.refresh();
    // createdFolderMessage and the selection both read the first entry, so an empty list stops
    // here.
    if (created->isEmpty()) return;
    workspace.setSelectedFolder(created->first().relPath);
    emit workspace.flash(createdFolderMessage(*created));
}

void newItem(Workspace& workspace, const std::optional<ItemType>& type, const std::optional<QString>& guide)
{
    // The guide wins, then the selected document's path, then the selected folder; it can still be
    // empty after that.
    std::optional<QString> selection = guide;
    if (!selection) {
        if (const Document* selected = workspace.selected()) selection = selected->path();
        else selection = workspace.selectedFolder();
    }
    NewItemPrompt prompt{std::nullopt, allItemTypes(), std::nullopt};
    // The target folder depends on the type, so the prompt can name it only when the type is
    // already fixed.
    if (type) prompt = {workspace.repo()->targetFolderForNew(selection, *type).folder, {*type}, *type};
    const std::optional<NewItemChoice> choice = workspace.dialogs().runNewItem(prompt);
    if (!choice) return;

    // An open instruction file of the item's folder is left to the refresh below, which
    // brings it up to date through its document.
    QList<QString> open;
    for (const Document* document : workspace.tabs()) open.append(document->path());
    const std::optional<NewItemResult> created = reportedCall(workspace, [&] {
        return workspace.repo()->createItemForExcept(choice->type, choice->title, selection, open);
    });
    if (!created) return;
    workspace.refresh();
    if (workspace.selectedFolder() == created->item.folder) workspace.loadItems();
    else workspace.setSelectedFolder(created->item.folder);

    // The notice goes after the opening: a window shows it in the selected
    // document's status bar and drops it while no document is selected.
    Document* document = workspace.open(created->item.mdPath, true);
    if (created->notice) emit workspace.flash(*created->notice);
    if (!document) return;
    static const QString summary = QStringLiteral("## Summary\n\n");
    const qsizetype at = document->text().indexOf(summary);
    // The caret lands after the heading and its blank line: a match at 40 gives 52, as the
    // searched text is 12 characters long. Text without that heading leaves the caret alone.
    if (at >= 0) document->setPendingSelection(at + summary.size());
}

}  // namespace agendo::ui
