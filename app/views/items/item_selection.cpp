/*
 * Reads and resets the workspace's item selection.
 */
#include "views/items/item_selection.h"

#include "model/document.h"
#include "model/workspace.h"

namespace agendo::ui {

// Results follow the order of the workspace's items; selected paths without an item are left out.
QList<ItemSummary> selectedItems(const Workspace& workspace)
{
    QList<ItemSummary> selected;
    const QSet<QString>& paths = workspace.selectedItemPaths();
    if (paths.isEmpty()) return selected;
    for (const ItemSummary& item : workspace.items())
        if (paths.contains(item.mdPath)) selected.append(item);
    return selected;
}

// Falls back to the open document's path, and to an empty set only when none is open.
void clearItemSelection(Workspace& workspace)
{
    const Document* document = workspace.selected();
    workspace.setSelectedItemPaths(document ? QSet<QString>{document->path()} : QSet<QString>{});
}

}  // namespace agendo::ui
