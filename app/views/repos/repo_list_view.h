// One repo list of the sidebar (Favorites or Recents): a title, the rows, an
// overlay while the list is empty, and each row's context menu. A click
// opens the repo on a later turn of the event loop, with Alt as it was at the
// click; the folder's existence is checked again on a worker first, and a
// missing folder beeps instead. Favourites reorder by dragging. Main thread only.
#pragma once

#include "kit/list_overlay.h"
#include "views/item/menu_entries.h"
#include "views/repos/repo_list_model.h"

#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QPushButton;

namespace agendo::ui {

class AppSettings;
class RepoRowDelegate;
class RepoRowsView;

class RepoListView : public QWidget {
    Q_OBJECT

public:
    RepoListView(RepoListModel::Kind kind, RepoLists& lists, const QString& currentRoot, const AppSettings& settings,
                 QWidget* parent = nullptr);

    RepoListModel& rows() const { return *model_; }
    QListView& list() const;
    QWidget& emptyOverlay() const { return *overlay_; }
    QLabel& emptyText() const { return *emptyText_; }
    // The empty favourites' offer of this window's repo; hidden for recents.
    QPushButton& addCurrentButton() const { return *addCurrent_; }

    // Checks the folder, then opens it on a later turn, or beeps when it is missing.
    void open(const QString& path, std::optional<bool> newWindow, bool altHeld);
    QList<MenuEntry> menu(const QString& path);
    // Favourites only: the rows at `rows` go before the row that stood at `destination`.
    void moveRows(const QList<int>& rows, int destination);
    void toggleFavorite(const QString& path);

private:
    void updateOverlay();
    void showContextMenu(const QPoint& position);

    RepoListModel* model_ = nullptr;
    RepoRowsView* list_ = nullptr;
    ListOverlay* overlay_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QPushButton* addCurrent_ = nullptr;
    QString currentRoot_;
};

}  // namespace agendo::ui
