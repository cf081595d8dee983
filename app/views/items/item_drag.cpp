/*
 * Builds and reads back a dragged item's text by adding or cutting off one fixed prefix.
 */
#include "views/items/item_drag.h"

namespace agendo::ui {

QString itemDragPayload(const QString& mdPath)
{
    return itemDragPrefix + mdPath;
}

std::optional<QString> draggedItemPath(const QString& payload)
{
    if (!payload.startsWith(itemDragPrefix)) return std::nullopt;
    return payload.mid(itemDragPrefix.size());
}

}  // namespace agendo::ui
