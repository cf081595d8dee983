/*
 * Tests the lists of recent and favourite repos, both in memory and as written to the defaults
 * file. Paths are normalized before they are compared, so a trailing slash, a link or a ".." does
 * not make a second entry. Each test opens a store over its own file, builds RepoLists on that
 * store and then reads the file directly, which separates what the lists answer from what was
 * saved. The store has to outlive the lists, which are built on a reference to it.
 */
#include "model/repo_lists.h"
#include "model_fixtures.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// Repo folders r0, r1, ... in a temporary folder, and a defaults file beside them.
class RepoListsTest : public ::testing::Test {
protected:
    // Creates the folder on the way, so that the path can be resolved on disk. Calling it again
    // for the same number is harmless.
    QString repo(int n) const
    {
        const auto folder = repos.path() / ("r" + std::to_string(n));
        std::filesystem::create_directories(folder);
        return qPath(folder);
    }
    // Parses the file afresh on each call instead of asking the store. A missing key throws,
    // because null does not convert to a vector.
    std::vector<std::string> stored(const char* key) const { return file.read()[key].get<std::vector<std::string>>(); }

    TempFolder repos;
    DefaultsFile file;
};

TEST_F(RepoListsTest, RecentsKeepTheFifteenLatestWithoutDuplicates)
{
    auto store = file.open();
    RepoLists lists(*store);
    // The latest comes first, so after r0 to r14 the list is full with r14 in front and r0 last.
    for (int n = 0; n < 15; ++n) lists.noteOpened(repo(n));
    ASSERT_EQ(lists.recents().size(), 15);
    EXPECT_EQ(lists.recents().first(), repo(14));

    // Opening a listed repo again moves it to the front, and the slash does not make it a new one.
    // The list stays at 15, so nothing falls off until r15 arrives.
    lists.noteOpened(repo(3) + "/");
    EXPECT_EQ(lists.recents().size(), 15);
    EXPECT_EQ(lists.recents().first(), repo(3));
    EXPECT_EQ(lists.recents().count(repo(3)), 1);

    lists.noteOpened(repo(15));
    EXPECT_EQ(lists.recents().first(), repo(15));
    EXPECT_FALSE(lists.recents().contains(repo(0))) << "the oldest falls off";
    EXPECT_EQ(stored("recentRepos").size(), 15u);
    EXPECT_EQ(QString::fromStdString(stored("recentRepos").front()), repo(15));
}

TEST_F(RepoListsTest, AnEmptyPathChangesNothingAndWritesNothing)
{
    auto store = file.open();
    RepoLists lists(*store);
    QSignalSpy changes(&lists, &RepoLists::recentsChanged);
    lists.noteOpened("");
    lists.addFavorite("");
    EXPECT_EQ(changes.count(), 0);
    // Opening the store and building the lists do not create the file either, so its absence
    // proves that nothing was saved.
    EXPECT_FALSE(file.exists());
}

TEST_F(RepoListsTest, FavouritesListEachFolderOnceWhateverItsSpelling)
{
    // The link dangles until repo(1) creates its target below, so that favourite has to be added
    // before the link's spelling is used.
    std::filesystem::create_directory_symlink(repos.path() / "r1", repos.path() / "link");
    auto store = file.open();
    RepoLists lists(*store);
    QSignalSpy changes(&lists, &RepoLists::favoritesChanged);
    lists.addFavorite(repo(1));
    lists.addFavorite(qPath(repos.path() / "link"));
    lists.addFavorite(qPath(repos.path() / "r0" / ".." / "r1"));
    EXPECT_EQ(lists.favorites(), QStringList{repo(1)});
    EXPECT_EQ(changes.count(), 1);

    // Adding a listed favourite writes nothing; removing an absent one still writes.
    std::filesystem::remove(file.path());
    // The store still holds the list in memory, so with the file deleted any save shows as the
    // file coming back.
    lists.addFavorite(repo(1));
    EXPECT_FALSE(file.exists());
    lists.removeFavorite(repo(7));
    EXPECT_EQ(stored("favoriteRepos"), std::vector<std::string>{repo(1).toStdString()});
    lists.removeFavorite(qPath(repos.path() / "link"));
    EXPECT_TRUE(lists.favorites().isEmpty());
    EXPECT_TRUE(stored("favoriteRepos").empty());
}

TEST_F(RepoListsTest, ClearingRecentsStoresAnEmptyList)
{
    auto store = file.open();
    RepoLists lists(*store);
    lists.noteOpened(repo(0));
    lists.noteOpened(repo(1));
    lists.removeRecent(repo(0));
    EXPECT_EQ(lists.recents(), QStringList{repo(1)});
    lists.clearRecents();
    EXPECT_TRUE(lists.recents().isEmpty());
    // Clearing leaves the key in place with an empty array, rather than removing it or storing
    // null.
    EXPECT_TRUE(file.read()["recentRepos"].is_array());
    EXPECT_TRUE(stored("recentRepos").empty());
}

TEST_F(RepoListsTest, MovingFavourites)
{
    struct Case {
        QList<qsizetype> positions;
        qsizetype destination;
        QString expected;
    };
    // Positions and destination count in the list before the move, and the destination names a
    // gap. Moving 0 and 2 to gap 4 takes out A and C and puts them after D: BDAC. Moving 0 and 3
    // to gap 2 puts A and D between B and C: BADC. The moved entries keep their list order, so {2,
    // 0} gives the same as {0, 2}, and destinations out of range are clamped: 99 to the end, -5 to
    // the start.
    const Case cases[] = {
        {{0, 2}, 4, "BDAC"}, {{3}, 0, "DABC"},  {{1}, 99, "ACDB"}, {{2, 0}, 4, "BDAC"},
        {{0}, -5, "ABCD"},   {{1, 2}, 1, "ABCD"}, {{1, 2}, 3, "ABCD"}, {{0, 3}, 2, "BADC"},
    };
    for (const Case& c : cases) {
        // A new file for each case, so that the order left by one move does not feed the next.
        DefaultsFile fresh;
        auto store = fresh.open();
        RepoLists lists(*store);
        for (const char* name : {"A", "B", "C", "D"}) lists.addFavorite(qPath(repos.path() / name));
        lists.moveFavorites(c.positions, c.destination);
        QString order;
        for (const QString& favorite : lists.favorites()) order += favorite.back();
        EXPECT_EQ(order, c.expected) << c.destination;
        EXPECT_EQ(fresh.read()["favoriteRepos"].size(), 4u);
    }
}

TEST_F(RepoListsTest, LoadingCleansTheStoredListsAndWritesNothing)
{
    nlohmann::json recents = nlohmann::json::array();
    // Twenty entries, stored latest first: loading keeps r0 to r14 and drops the rest. Of the four
    // favourites the repeated r1 and the empty path go.
    for (int n = 0; n < 20; ++n) recents.push_back(repo(n).toStdString());
    const nlohmann::json favorites = {repo(1).toStdString(), repo(1).toStdString() + "/", "",
                                      repo(2).toStdString()};
    const std::string text = nlohmann::json({{"recentRepos", recents}, {"favoriteRepos", favorites}}).dump();
    file.write(text);

    auto store = file.open();
    RepoLists lists(*store);
    EXPECT_EQ(lists.recents().size(), 15);
    EXPECT_EQ(lists.recents().last(), repo(14));
    EXPECT_EQ(lists.favorites(), (QStringList{repo(1), repo(2)}));
    // The file is compared byte for byte: the cleaned lists stay in memory until something changes
    // them.
    EXPECT_EQ(agendo::test::slurp(file.path()), text);
}

}  // namespace
}  // namespace agendo::ui::test
