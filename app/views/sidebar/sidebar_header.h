// The sidebar's header row: the repo's name (a drop target that moves a
// dragged folder to the top of the repo, tinted while a drag hovers), a
// warning when the repo isn't a git repository, the favourite star, the
// other-folders eye, rescan and the "+" menu. Whether the repo is a git
// repository is asked on a worker after every refresh, never while painting.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QMimeData;
class QToolButton;

namespace agendo::ui {

class AppSettings;
class FavoriteButton;
class RepoLists;
class Workspace;

class SidebarHeader : public QWidget {
    Q_OBJECT

public:
    // `dropOnTop`: the sidebar's drop handling with the top of the repo as
    // target; true when it accepted the drop. Nothing refuses every drop.
    using DropHandler = std::function<bool(const QMimeData& data)>;

    SidebarHeader(Workspace& workspace, AppSettings& settings, RepoLists& lists, DropHandler dropOnTop,
                  QWidget* parent = nullptr);

    QLabel& repoName() const { return *name_; }
    QLabel& gitWarning() const { return *gitWarning_; }
    FavoriteButton& favoriteButton() const { return *favorite_; }
    QToolButton& otherFoldersButton() const { return *eye_; }
    QToolButton& rescanButton() const { return *rescan_; }
    QToolButton& newButton() const { return *new_; }
    bool isDropTargeted() const { return targeted_; }

    // Asks again whether the repo is a git repository.
    void checkGit();

signals:
    void gitChecked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshEye();
    void setTargeted(bool targeted);

    Workspace& workspace_;
    AppSettings& settings_;
    DropHandler dropOnTop_;
    QLabel* name_ = nullptr;
    QLabel* gitWarning_ = nullptr;
    FavoriteButton* favorite_ = nullptr;
    QToolButton* eye_ = nullptr;
    QToolButton* rescan_ = nullptr;
    QToolButton* new_ = nullptr;
    bool targeted_ = false;
    quint64 gitGeneration_ = 0;
};

}  // namespace agendo::ui
