// The favourite and recent repos: normalised root paths, each list without
// duplicates, stored as string lists under "favoriteRepos" and "recentRepos".
// Read once at creation; every change announces the new list, then writes
// it whole. Main thread only.
#pragma once

#include "model/defaults_store.h"

#include <QObject>
#include <QStringList>

namespace agendo::ui {

class RepoLists : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList favorites READ favorites NOTIFY favoritesChanged)
    Q_PROPERTY(QStringList recents READ recents NOTIFY recentsChanged)
public:
    static constexpr qsizetype recentsCapacity = 15;

    // Reads both lists, cleaned with unique() and recents cut to 15; writes nothing.
    explicit RepoLists(DefaultsStore& store, QObject* parent = nullptr);

    // The application's one instance, over DefaultsStore::standard(); created on first use.
    static RepoLists& shared();

    // Absolute, symbolic links resolved, "." and ".." and trailing slashes
    // gone, so every spelling of one folder gives one string; "" stays "".
    static QString normalize(const QString& path);
    // Every entry normalised, empty ones dropped, the first of each kept, in order.
    static QStringList unique(const QStringList& paths);

    const QStringList& favorites() const { return favorites_; }
    // Most recent first.
    const QStringList& recents() const { return recents_; }

    // Puts the repo first in recents; an empty path changes nothing.
    void noteOpened(const QString& root);
    // Appends the repo; one already listed (or an empty path) writes nothing.
    void addFavorite(const QString& root);
    // These write their list even when nothing was removed.
    void removeFavorite(const QString& root);
    void removeRecent(const QString& root);
    void clearRecents();
    // A list view's drag-and-drop move: the entries at `positions` (which
    // must exist) go, in their order, before the entry that stood at
    // `destination`; a destination past either end is clamped.
    void moveFavorites(QList<qsizetype> positions, qsizetype destination);

signals:
    void favoritesChanged(const QStringList& favorites);
    void recentsChanged(const QStringList& recents);

private:
    void publishFavorites(QStringList favorites);
    void publishRecents(QStringList recents);

    DefaultsStore& store_;
    QStringList favorites_;
    QStringList recents_;
};

}  // namespace agendo::ui
