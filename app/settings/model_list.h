// The service's models as a list view shows them: one row per model (its id
// under Qt::UserRole), a filter by search text, and the row's drawing: name
// with its id below, the prices per million tokens at the trailing edge.
#pragma once

#include "agendo_core_types.h"

#include <QAbstractListModel>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

namespace agendo::ui {

class ModelListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { IdRole = Qt::UserRole, PriceRole };

    using QAbstractListModel::QAbstractListModel;

    void setModels(const QList<ModelInfo>& models);
    const ModelInfo& model(int row) const { return models_[row]; }
    // Small letters, made once per list so that a keystroke lowers nothing.
    const QString& lowerId(int row) const { return lowerIds_[row]; }
    const QString& lowerName(int row) const { return lowerNames_[row]; }
    int rowOf(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // "$%.2f / $%.2f per M" of the prices per token.
    static QString priceText(const ModelInfo& model);

private:
    QList<ModelInfo> models_;
    QStringList lowerIds_;
    QStringList lowerNames_;
};

// The rows whose id or name holds the search text, trimmed of spaces and tabs,
// in small letters; every row for an empty search.
class ModelFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ModelFilter(ModelListModel& source, QObject* parent = nullptr);

    void setSearch(const QString& search);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ModelListModel& source_;
    QString needle_;
};

class ModelRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace agendo::ui
