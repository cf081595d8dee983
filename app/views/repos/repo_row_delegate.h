// Paints one repo row: the box (or, for a missing folder, an orange warning),
// the repo's name (semibold for the window's own repo) over its path, the
// current mark and the star of a favourite or of the row under the pointer;
// a missing folder's row is dimmed. Answers the marks' tooltips.
#pragma once

#include <QStyledItemDelegate>

namespace agendo::ui {

class AppSettings;
class RepoListModel;

class RepoRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    RepoRowDelegate(const RepoListModel& model, const AppSettings& settings, QObject* parent = nullptr);

    // Where a row's star sits (also while it is not drawn).
    static QRect starRect(const QRect& row);
    static QRect currentMarkRect(const QRect& row);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const RepoListModel& model_;
    const AppSettings& settings_;
};

}  // namespace agendo::ui
