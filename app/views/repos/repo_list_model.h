// The rows of one repo list (favourites in the user's order, or recents with
// the newest first) over the process-wide lists. Which folders are missing
// is found on a worker whenever the list changes, so a dead network mount
// never holds up the window; until the answer arrives a row counts as there.
// Main thread only.
#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QStringList>

namespace agendo::ui {

class RepoLists;

class RepoListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class Kind { favorites, recents };
    enum Role { pathRole = Qt::UserRole + 1 };

    // `currentRoot`: the window's repo root, normalised here.
    RepoListModel(Kind kind, RepoLists& lists, const QString& currentRoot, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    RepoLists& lists() const { return lists_; }
    const QStringList& paths() const { return paths_; }
    const QString& path(int row) const { return paths_[row]; }
    bool isCurrent(const QString& path) const { return path == currentRoot_; }
    bool isFavorite(const QString& path) const;
    bool isMissing(const QString& path) const { return missing_.contains(path); }
    // A check of one path made elsewhere (a click) updates the row.
    void setMissing(const QString& path, bool missing);
    // The row under the pointer, or -1: it shows the star of a non-favourite.
    int hoveredRow() const { return hovered_; }
    void setHoveredRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;

signals:
    // The existence check of the whole list has been applied.
    void existenceChecked();

private:
    void reload();
    void checkExistence();

    Kind kind_;
    RepoLists& lists_;
    QString currentRoot_;
    QStringList paths_;
    QSet<QString> missing_;
    int hovered_ = -1;
    quint64 checkGeneration_ = 0;
};

// Whether nothing exists at `path`, as a file or a folder. Touches the disk: not on the UI thread.
bool repoFolderIsMissing(const QString& path);

}  // namespace agendo::ui
