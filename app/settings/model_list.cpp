/*
 * Keeps the model list in memory, narrows it by search text and paints each row by hand. setModels
 * stores the models along with lower-case copies of their ids and names, row for row, and the
 * filter tests its needle against those copies through a reference, so the source model must
 * outlive the filter. A view reads through the filter, while the delegate asks each index for
 * name, id and price by role and never touches the models themselves.
 */
#include "settings/model_list.h"

#include "settings/ai_settings_model.h"

#include <QApplication>
#include <QPainter>

namespace agendo::ui {

void ModelListModel::setModels(const QList<ModelInfo>& models)
{
    // All three lists change inside the reset, since an attached filter tests the new rows
    // afterwards and reads the lower-case copies by source row; a copy left short would be read
    // out of range.
    beginResetModel();
    models_ = models;
    lowerIds_.clear();
    lowerNames_.clear();
    for (const ModelInfo& model : models_) {
        lowerIds_.append(model.id.toLower());
        lowerNames_.append(model.name.toLower());
    }
    endResetModel();
}

int ModelListModel::rowOf(const QString& id) const
{
    // Exact, case-sensitive match; the first of any duplicates wins. The result is a source row,
    // so it must be mapped through the filter before it is used in a filtered view.
    for (int row = 0; row < models_.size(); ++row) {
        if (models_[row].id == id) return row;
    }
    return -1;
}

int ModelListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(models_.size());
}

QVariant ModelListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= models_.size()) return {};
    const ModelInfo& model = models_[index.row()];
    switch (role) {
    case Qt::DisplayRole: return model.name;
    case Qt::AccessibleTextRole: return model.name + QStringLiteral(", ") + model.id + QStringLiteral(", ") + priceText(model);
    case IdRole: return model.id;
    case PriceRole: return priceText(model);
    default: return {};
    }
}

QString ModelListModel::priceText(const ModelInfo& model)
{
    // Prices are per token: 0.0000025 and 0.00001 give "$2.50 / $10.00 per M".
    return QString::asprintf("$%.2f / $%.2f per M", model.promptPrice * 1'000'000, model.completionPrice * 1'000'000);
}

ModelFilter::ModelFilter(ModelListModel& source, QObject* parent) : QSortFilterProxyModel(parent), source_(source)
{
    setSourceModel(&source);
}

void ModelFilter::setSearch(const QString& search)
{
    QString needle = AiSettingsModel::searchNeedle(search);
    // A keystroke that leaves the needle unchanged, such as a trailing space, skips the
    // refiltering.
    if (needle == needle_) return;
    needle_ = std::move(needle);
    invalidateRowsFilter();
}

bool ModelFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const
{
    return needle_.isEmpty() || source_.lowerId(sourceRow).contains(needle_) ||
           source_.lowerName(sourceRow).contains(needle_);
}

void ModelRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // With its text cleared, the style draws just the background and selection; the text is
    // painted below.
    item.text.clear();
    QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
    QColor secondary = option.palette.color(textRole);
    secondary.setAlphaF(selected ? 0.8 : 0.6);
    const QRect area = option.rect.adjusted(6, 3, -6, -3);
    QFont caption = option.font;
    caption.setPointSizeF(option.font.pointSizeF() * 0.85);

    painter->save();
    const QString price = index.data(ModelListModel::PriceRole).toString();
    painter->setFont(caption);
    painter->setPen(secondary);
    const int priceWidth = QFontMetrics(caption).horizontalAdvance(price);
    painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, price);
    // The price is measured first so that name and id are elided 12 pixels before it.
    const QRect left = area.adjusted(0, 0, -(priceWidth + 12), 0);
    const int half = area.height() / 2;
    painter->setFont(option.font);
    painter->setPen(option.palette.color(textRole));
    painter->drawText(left.adjusted(0, 0, 0, -half), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(option.font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                           left.width()));
    painter->setFont(caption);
    painter->setPen(secondary);
    painter->drawText(left.adjusted(0, area.height() - half, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(caption).elidedText(index.data(ModelListModel::IdRole).toString(), Qt::ElideRight,
                                                       left.width()));
    painter->restore();
}

QSize ModelRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const int line = QFontMetrics(option.font).height();
    // The extra 6 pixels are the 3 that paint trims at top and bottom, leaving one line each for
    // name and id.
    return {200, line * 2 + 6};
}

}  // namespace agendo::ui
