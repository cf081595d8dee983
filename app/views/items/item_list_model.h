// The rows of the item list: the workspace's filtered items, with what their
// painting needs worked out once per change of the items or the duplicate
// ids (finished, approved, duplicate), so that painting a row never calls the
// core. Rows follow every new `filteredItems`; the drag of a row carries the
// item payload. Main thread only.
#pragma once

#include "agendo_core_types.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

namespace agendo::ui {

class Workspace;

class ItemListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        // "item:" and the id, or "item:" and the path for an item without one.
        identifierRole = Qt::UserRole + 1,
        mdPathRole,
    };

    explicit ItemListModel(Workspace& workspace, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction | Qt::CopyAction; }

    const ItemSummary& item(int row) const { return rows_[row]; }
    // The row of a path among the listed ones, or -1.
    int rowOf(const QString& mdPath) const { return rowOfPath_.value(mdPath, -1); }

    bool isFinished(const QString& mdPath) const { return finished_.contains(mdPath); }
    bool isDuplicate(const QString& mdPath) const { return duplicates_.contains(mdPath); }
    // A typed item that is neither approved nor finished.
    bool showsNotApproved(const ItemSummary& item) const;
    // Finished items among all the folder's items (not only the listed ones).
    qsizetype finishedCount() const { return finished_.size(); }
    // Approved items among the folder's items, as paths.
    const QSet<QString>& approvedPaths() const { return approved_; }

signals:
    // The listed rows were replaced.
    void rowsReplaced();

private:
    void itemsChanged();
    void duplicatesChanged();
    void filteredItemsChanged();

    Workspace& workspace_;
    QList<ItemSummary> rows_;
    QHash<QString, int> rowOfPath_;
    QSet<QString> finished_;
    QSet<QString> approved_;
    QSet<QString> duplicates_;
};

}  // namespace agendo::ui
