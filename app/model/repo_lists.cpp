/*
 * Keeps two path lists in memory and in the defaults store. A change normalises its path, edits a
 * copy of the list and hands it to a publish method, which replaces the member, emits the signal
 * and writes the store. Because entries and arguments pass through the same normalisation, plain
 * string comparison is enough to find a repo.
 */
#include "model/repo_lists.h"

#include "model/path_normalization.h"

#include <QSet>

#include <algorithm>

namespace agendo::ui {
namespace {

const QString favoritesKey = QStringLiteral("favoriteRepos");
const QString recentsKey = QStringLiteral("recentRepos");

}  // namespace

// Recents are cut after duplicates are dropped, so a repeated path takes up none of the 15 places.
RepoLists::RepoLists(DefaultsStore& store, QObject* parent)
    : QObject(parent),
      store_(store),
      favorites_(unique(store.stringListValue(favoritesKey).value_or(QStringList()))),
      recents_(unique(store.stringListValue(recentsKey).value_or(QStringList())).mid(0, recentsCapacity))
{
}

RepoLists& RepoLists::shared()
{
    static RepoLists lists(DefaultsStore::standard());
    return lists;
}

QString RepoLists::normalize(const QString& path)
{
    // Passed on, "" would count as a relative path and could come back as the current folder.
    if (path.isEmpty()) return path;
    return PathNormalization::canonicalPath(path);
}

QStringList RepoLists::unique(const QStringList& paths)
{
    QStringList cleaned;
    QSet<QString> seen;
    for (const QString& path : paths) {
        QString normalized = normalize(path);
        if (normalized.isEmpty() || seen.contains(normalized)) continue;
        seen.insert(normalized);
        cleaned.append(std::move(normalized));
    }
    return cleaned;
}

void RepoLists::noteOpened(const QString& root)
{
    const QString normalized = normalize(root);
    if (normalized.isEmpty()) return;
    QStringList recents = recents_;
    // Removing first turns a repeat visit into a move: opening b in [a, b, c] gives [b, a, c].
    recents.removeAll(normalized);
    recents.prepend(normalized);
    publishRecents(recents.mid(0, recentsCapacity));
}

void RepoLists::addFavorite(const QString& root)
{
    const QString normalized = normalize(root);
    if (normalized.isEmpty() || favorites_.contains(normalized)) return;
    publishFavorites(favorites_ + QStringList{normalized});
}

void RepoLists::removeFavorite(const QString& root)
{
    QStringList favorites = favorites_;
    favorites.removeAll(normalize(root));
    publishFavorites(std::move(favorites));
}

void RepoLists::removeRecent(const QString& root)
{
    QStringList recents = recents_;
    recents.removeAll(normalize(root));
    publishRecents(std::move(recents));
}

void RepoLists::clearRecents()
{
    publishRecents({});
}

void RepoLists::moveFavorites(QList<qsizetype> positions, qsizetype destination)
{
    // Ascending, distinct positions are what the steps below rely on: a repeated one would remove
    // a second, unrelated entry.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    QStringList moved;
    for (qsizetype position : positions) moved.append(favorites_.at(position));
    QStringList favorites = favorites_;
    // From the back, so that a removal doesn't shift the positions still to come.
    for (auto position = positions.crbegin(); position != positions.crend(); ++position) favorites.removeAt(*position);
    // The destination counts the list before removal, so entries taken from in front of it are
    // subtracted. Moving 0 and 2 of [a, b, c, d] to 3 leaves [b, d], inserts at 3 - 2 = 1 and
    // gives [b, a, c, d].
    const auto below = std::count_if(positions.begin(), positions.end(), [&](qsizetype p) { return p < destination; });
    const qsizetype insertAt = std::clamp<qsizetype>(destination - below, 0, favorites.size());
    for (qsizetype i = 0; i < moved.size(); ++i) favorites.insert(insertAt + i, moved.at(i));
    publishFavorites(std::move(favorites));
}

void RepoLists::publishFavorites(QStringList favorites)
{
    // Replaced before the signal, so a slot that calls favorites() sees the new list.
    favorites_ = std::move(favorites);
    emit favoritesChanged(favorites_);
    store_.setStringList(favoritesKey, favorites_);
}

void RepoLists::publishRecents(QStringList recents)
{
    recents_ = std::move(recents);
    emit recentsChanged(recents_);
    store_.setStringList(recentsKey, recents_);
}

}  // namespace agendo::ui
