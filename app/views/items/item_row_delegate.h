// Paints one item row (type icon; id, status chip, progress badge,
// not-approved mark and attachment count; the title in at most two lines;
// the checklist's progress) and answers tooltips for its marks and a
// shortened id. A row's
// height depends only on its title's width and whether it has a checklist,
// so heights are kept per path and width: laying out 10,000 rows measures
// each title once. Icons are tinted once per symbol and colour.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <memory>

class QAbstractItemView;

namespace agendo::ui {

class ItemListModel;
struct ItemSummary;


class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    ItemRowDelegate(const ItemListModel& model, QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Heights measured for another width or another font are dropped.
    void forgetHeights();
    // Where the row of `index`, drawn in `rect`, shows its attachment count; empty without one.
    QRect attachmentCountRect(const QModelIndex& index, const QRect& rect) const;

private:
    struct Mark {
        QRect rect;
        QString text;
    };
    struct Layout;
    struct Fonts;
    // The fonts of the view's current font, made again when it changes.
    const Fonts& fonts() const;
    Layout layout(const ItemSummary& item, const QRect& rect) const;
    // The id, status chip, progress badge, not-approved mark and attachment count.
    void paintTopLine(QPainter& painter, const ItemSummary& item, const Layout& parts, const QPalette& palette,
                      bool selected) const;
    // In the pen's colour, on at most two lines.
    void paintTitle(QPainter& painter, const QString& title, const QRect& rect) const;
    int textWidth() const;
    QPixmap icon(const QString& symbol, const QColor& color, int size) const;

    const ItemListModel& model_;
    QAbstractItemView* view_;
    mutable QHash<QString, int> heights_;
    mutable int heightsWidth_ = -1;
    mutable QHash<QString, QPixmap> icons_;
    mutable std::shared_ptr<Fonts> fonts_;
};

}  // namespace agendo::ui
