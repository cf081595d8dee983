/*
 * Serves the workspace's filtered items to a list view and keeps sets of paths for painting.
 * Workspace signals drive it: a change of items or duplicates rebuilds the sets and announces the
 * present rows as changed, while a change of the filtered list resets the model and then emits
 * `rowsReplaced`. The finished and approved sets come from the folder's items, the rows from what
 * passes the filters, so a path may be in a set without having a row.
 */
#include "views/items/item_list_model.h"

#include "agendo_core_wrappers.h"
#include "model/workspace.h"
#include "views/folders/sidebar_drag.h"
#include "views/items/item_list_texts.h"

#include <QMimeData>

namespace agendo::ui {

ItemListModel::ItemListModel(Workspace& workspace, QObject* parent) : QAbstractListModel(parent), workspace_(workspace)
{
    connect(&workspace, &Workspace::itemsChanged, this, &ItemListModel::itemsChanged);
    connect(&workspace, &Workspace::duplicatesChanged, this, &ItemListModel::duplicatesChanged);
    connect(&workspace, &Workspace::filteredItemsChanged, this, &ItemListModel::filteredItemsChanged);
    itemsChanged();
    duplicatesChanged();
    filteredItemsChanged();
}

void ItemListModel::itemsChanged()
{
    finished_.clear();
    approved_.clear();
    for (const ItemSummary& item : workspace_.items()) {
        if (itemIsFinished(item)) finished_.insert(item.mdPath);
        if (itemIsApproved(item)) approved_.insert(item.mdPath);
    }
    // The rows themselves stay as they are here; the signal makes views repaint them with the new
    // sets.
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

void ItemListModel::duplicatesChanged()
{
    duplicates_.clear();
    for (const DuplicateId& duplicate : workspace_.duplicates())
        for (const QString& path : duplicate.mdPaths) duplicates_.insert(path);
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

void ItemListModel::filteredItemsChanged()
{
    // An equal list must not reset the model, since a reset makes views drop their selection and
    // current row.
    if (workspace_.filteredItems() == rows_) return;
    beginResetModel();
    rows_ = workspace_.filteredItems();
    rowOfPath_.clear();
    rowOfPath_.reserve(rows_.size());
    for (int row = 0; row < rows_.size(); ++row) rowOfPath_.insert(rows_[row].mdPath, row);
    endResetModel();
    // Emitted after the reset has ended, so that a listener can already look up the new rows and
    // restore a selection.
    emit rowsReplaced();
}

bool ItemListModel::showsNotApproved(const ItemSummary& item) const
{
    return item.itemType && !approved_.contains(item.mdPath) && !finished_.contains(item.mdPath);
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const ItemSummary& item = rows_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    // With id "F-12" and title "Export" this gives "F-12 Export".
    case Qt::AccessibleTextRole: return item.id ? *item.id + u' ' + item.title : item.title;
    case Qt::ToolTipRole: return item.title;
    case identifierRole: return QStringLiteral("item:") + item.id.value_or(item.mdPath);
    case Qt::AccessibleDescriptionRole: return itemRowDescription(item, showsNotApproved(item));
    case mdPathRole: return item.mdPath;
    default: return {};
    }
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList ItemListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* ItemListModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty()) return nullptr;
    auto* data = new QMimeData;
    // Just the first index is carried: dragging three selected rows still names one path.
    data->setText(SidebarDrag::itemPayload(indexes.front().data(mdPathRole).toString()));
    return data;
}

}  // namespace agendo::ui
