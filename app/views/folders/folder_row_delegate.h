// Draws the rows of the folder list: section titles, spec rows (symbol,
// title over path, the inline plans-folder button) and folder rows (kind
// symbol, name, instructions warning, counts, indented by depth, dimmed for
// other folders), with the drop-target tint. The row layouts are public so
// the view hit-tests exactly what is drawn.
#pragma once

#include "agendo_core_types.h"

#include <QHash>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace agendo::ui {

class FolderRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int indentPerLevel = 14;
    static constexpr int symbolFrame = 16;
    static constexpr int spacing = 6;
    static constexpr int horizontalMargin = 8;
    static constexpr double otherFolderOpacity = 0.45;

    struct FolderRowLayout {
        QRect symbol;
        QRect name;
        // Empty when not shown.
        QRect warning;
        QRect counts;
    };
    struct SpecRowLayout {
        QRect symbol;
        QRect title;
        QRect path;
        // Empty when not shown.
        QRect plansButton;
    };

    using QStyledItemDelegate::QStyledItemDelegate;

    static FolderRowLayout folderRowLayout(const QRect& row, const FolderNode& folder, const QFont& font);
    static SpecRowLayout specRowLayout(const QRect& row, const SpecFile& spec, const QFont& font);
    // The picture a dragged folder row shows: its kind symbol and name, 4 points clear on every side.
    static QPixmap dragImage(const FolderNode& folder, const QFont& font, const QPalette& palette, qreal ratio);

    // The row a drag hovers over, tinted with the accent colour; invalid for none.
    void setDropTarget(const QModelIndex& index) { dropTarget_ = index; }
    const QPersistentModelIndex& dropTarget() const { return dropTarget_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QPixmap symbol(const QString& name, const QColor& color, int side, qreal ratio) const;
    void paintFolder(QPainter& painter, const QStyleOptionViewItem& option, const FolderNode& folder) const;
    void paintSpec(QPainter& painter, const QStyleOptionViewItem& option, const SpecFile& spec, bool open) const;
    void paintSection(QPainter& painter, const QStyleOptionViewItem& option, const QString& title) const;

    QPersistentModelIndex dropTarget_;
    // Tinted symbols by name, colour, size and pixel ratio: painting a page of
    // rows must not redraw the same drawing dozens of times.
    mutable QHash<QString, QPixmap> symbols_;
};

}  // namespace agendo::ui
