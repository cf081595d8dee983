// The small bar of table buttons that floats over the editor while the caret is in a table. It
// knows nothing of tables: a button reports a toolkit command or an editor table operation, and
// the editor does the work. Its buttons never take the focus, so the caret stays in the text.
// The editor places it (tableToolbarGeometry) and shows the caret column's alignment on it.
#pragma once

#include "editor/table_op.h"

#include <scrivlet/markdown_table.h>
#include <scrivlet/table_editor.h>

#include <QFrame>

#include <functional>
#include <memory>

class QMenu;
class QToolButton;

namespace agendo::ui {

class TableToolbar : public QFrame {
    Q_OBJECT
public:
    explicit TableToolbar(QWidget* parent = nullptr);

    std::function<void(scrivlet::TableCommand)> onCommand;
    std::function<void(TableOp)> onOperation;

    // Shows the alignment on the alignment button.
    void setAlignment(scrivlet::TableAlignment alignment);
    scrivlet::TableAlignment alignment() const { return alignment_; }

    // The menus of the move, alignment and more buttons, built anew for each opening.
    std::unique_ptr<QMenu> moveMenu();
    std::unique_ptr<QMenu> alignmentMenu();
    std::unique_ptr<QMenu> moreMenu();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QToolButton* addButton(const QIcon& icon, QSize iconSize, const QString& label, std::function<void()> action);
    void addDivider();
    void popUp(QToolButton* button, std::unique_ptr<QMenu> menu);

    QToolButton* alignButton_ = nullptr;
    scrivlet::TableAlignment alignment_ = scrivlet::TableAlignment::None;
};

// Where the bar of `size` goes, all in the same coordinates (y growing downward): on the table's
// first line, overlapping it by one point; when that is above the visible top, below the
// table's last line if that fits in view, else 2 points under the visible top. Horizontally at
// the table's left edge, kept 4 points inside the visible edges.
QRect tableToolbarGeometry(QRect firstCharacter, QRect lastCharacter, QRect visible, QSize size);

}  // namespace agendo::ui
