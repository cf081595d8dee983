// The list of item rows: extended selection, rows laid out in batches so a
// long list shows its first page at once, Return as the primary action, and
// a drag that carries the pressed row alone. It tells whether the last
// selection command replaced the selection (a plain click) or extended it
// (Ctrl or Shift), which the workspace's selection needs to know about rows
// the filters hide.
#pragma once

#include <QListView>

namespace agendo::ui {

class ItemRowsView : public QListView {
    Q_OBJECT

public:
    explicit ItemRowsView(QWidget* parent = nullptr);

    bool lastSelectionReplaced() const { return lastSelectionReplaced_; }

signals:
    // Return or Enter on the selection.
    void primaryActionRequested();
    // The viewport's width changed: wrapped rows change height.
    void widthChanged();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    mutable bool lastSelectionReplaced_ = true;
    // The scroll area lays out its viewport before resizeEvent runs, so the
    // width before a resize is kept here.
    int viewportWidth_ = -1;
};

}  // namespace agendo::ui
