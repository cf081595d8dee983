/*
 * Serves the favourite or the recent repositories as list rows, each with its folder name and
 * path, and tracks which folders are missing and which row is hovered. The kind given at
 * construction decides which list is copied, and a change of that list leads to reload(). Each
 * reload also starts checkExistence(), which looks at the disk on a pool thread and brings the
 * result back to the main thread. A generation number makes sure that only the latest check
 * changes the missing set.
 */
#include "views/repos/repo_list_model.h"

#include "bridge/main_thread.h"
#include "model/repo_lists.h"

#include <QDir>
#include <QMimeData>
#include <QPointer>
#include <QThreadPool>

#include <filesystem>

namespace agendo::ui {

// With an error code exists() doesn't throw; it returns false on failure, so a path that can't be
// examined counts as missing too.
bool repoFolderIsMissing(const QString& path)
{
    std::error_code error;
    return !std::filesystem::exists(std::filesystem::path(path.toStdString()), error);
}

RepoListModel::RepoListModel(Kind kind, RepoLists& lists, const QString& currentRoot, QObject* parent)
    : QAbstractListModel(parent), kind_(kind), lists_(lists), currentRoot_(RepoLists::normalize(currentRoot))
{
    if (kind == Kind::favorites) connect(&lists, &RepoLists::favoritesChanged, this, &RepoListModel::reload);
    else connect(&lists, &RepoLists::recentsChanged, this, &RepoListModel::reload);
    // The stars of the recents follow the favourites.
    connect(&lists, &RepoLists::favoritesChanged, this, [this] {
        // An empty list has no first or last row to name.
        if (!paths_.isEmpty()) emit dataChanged(index(0), index(int(paths_.size()) - 1));
    });
    reload();
}

void RepoListModel::reload()
{
    const QStringList& listed = kind_ == Kind::favorites ? lists_.favorites() : lists_.recents();
    // An unchanged list isn't reset, which would cost the views their selection. After a reset the
    // old hovered row may be another repository, so it is dropped. The disk is checked in either
    // case, as folders can vanish while the list stays the same.
    if (listed != paths_) {
        beginResetModel();
        paths_ = listed;
        hovered_ = -1;
        endResetModel();
    }
    checkExistence();
}

void RepoListModel::checkExistence()
{
    const quint64 generation = ++checkGeneration_;
    // The worker uses its own copy of the paths and leaves the model's members alone. If checks 1
    // and 2 overlap, the result of 1 meets generation 2 and is dropped without existenceChecked,
    // whichever ends first.
    QThreadPool::globalInstance()->start([self = QPointer<RepoListModel>(this), paths = paths_, generation] {
        QSet<QString> missing;
        for (const QString& path : paths)
            if (repoFolderIsMissing(path)) missing.insert(path);
        postToMainThread(self, [missing = std::move(missing), generation](RepoListModel& model) {
            if (generation != model.checkGeneration_) return;
            if (missing != model.missing_) {
                model.missing_ = missing;
                if (!model.paths_.isEmpty()) emit model.dataChanged(model.index(0), model.index(int(model.paths_.size()) - 1));
            }
            emit model.existenceChecked();
        });
    });
}

bool RepoListModel::isFavorite(const QString& path) const
{
    return lists_.favorites().contains(RepoLists::normalize(path));
}

void RepoListModel::setMissing(const QString& path, bool missing)
{
    // Nothing changes and no signal goes out if the state is already known. The mark lasts until a
    // check replaces the whole set.
    if (missing_.contains(path) == missing) return;
    if (missing) missing_.insert(path);
    else missing_.remove(path);
    if (const int row = int(paths_.indexOf(path)); row >= 0) emit dataChanged(index(row), index(row));
}

void RepoListModel::setHoveredRow(int row)
{
    if (row == hovered_) return;
    // The new row is stored before the signals, so views that repaint at once see it. Going from 2
    // to 5 repaints just these two rows; -1 means none.
    const int before = std::exchange(hovered_, row);
    if (before >= 0 && before < paths_.size()) emit dataChanged(index(before), index(before));
    if (row >= 0 && row < paths_.size()) emit dataChanged(index(row), index(row));
}

int RepoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(paths_.size());
}

QVariant RepoListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= paths_.size()) return {};
    const QString& path = paths_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return QDir(path).dirName();
    case Qt::AccessibleDescriptionRole: return path;
    case pathRole: return path;
    default: return {};
    }
}

Qt::ItemFlags RepoListModel::flags(const QModelIndex& index) const
{
    // The invalid index stands for the space outside the rows. Only there do favourites accept a
    // drop, so one lands between rows and not on a repository.
    if (!index.isValid()) return kind_ == Kind::favorites ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (kind_ == Kind::favorites) flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList RepoListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* RepoListModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    QStringList paths;
    // One path per line; value() gives an empty text for a row out of range.
    for (const QModelIndex& index : indexes) paths.append(paths_.value(index.row()));
    data->setText(paths.join(u'\n'));
    return data;
}

Qt::DropActions RepoListModel::supportedDropActions() const
{
    return kind_ == Kind::favorites ? Qt::MoveAction : Qt::IgnoreAction;
}

}  // namespace agendo::ui
