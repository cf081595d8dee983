// One row of the completion popup: the item's symbol, its title and, in a smaller grey font, its
// subtitle, which is elided in the middle and gives way first when the row is narrow.
#pragma once

#include <QStyledItemDelegate>

namespace agendo::ui {

class CompletionRowDelegate : public QStyledItemDelegate {
public:
    // The roles of the item's symbol name and subtitle; the title is the display role.
    static constexpr int symbolRole = Qt::UserRole + 1;
    static constexpr int subtitleRole = Qt::UserRole + 2;
    static constexpr int rowHeight = 26;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace agendo::ui
