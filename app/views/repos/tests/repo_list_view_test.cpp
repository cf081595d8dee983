// The repo lists over their own defaults file: texts, the menu, a reorder
// seen by a second list, a deleted folder, and what a click and the menu
// hand to the application's opener.
#include "model_fixtures.h"

#include "kit/desktop_hooks.h"
#include "model/app_settings.h"
#include "model/repo_lists.h"
#include "views/repos/repo_list_texts.h"
#include "views/repos/repo_list_view.h"
#include "views/repos/repo_opener.h"

#include "accessible_tree.h"
#include "menu_description.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// One call of the opener with its arguments; the defaulted comparison lets a test compare whole
// call lists.
struct Opened {
    QString path;
    std::optional<bool> newWindow;
    bool altHeld;
    bool operator==(const Opened&) const = default;
};

// Gives each test three real folders, lists over a defaults file of its own, and a beep and an
// opener that record instead of acting. The first folder doubles as the window's own repo.
class RepoListViewTest : public testing::Test {
protected:
    RepoListViewTest()
    {
        for (const char* name : {"alpha", "beta", "gamma"}) {
            // Putting a file creates the folder, so the existence check finds it. The paths are
            // normalised to compare equal with what the lists return.
            repos_.put(std::string(name) + "/README.md", "x");
            paths_.append(RepoLists::normalize(qPath(repos_.path() / name)));
        }
        desktopHooks().beep = [this] { ++beeps; };
        repoOpener() = [this](const QString& path, std::optional<bool> newWindow, bool altHeld) {
            opened.append({path, newWindow, altHeld});
        };
    }
    ~RepoListViewTest() override
    {
        // Both hooks are process-wide and capture this fixture; left in place, they would point
        // into a destroyed object during the next test.
        resetDesktopHooks();
        repoOpener() = nullptr;
    }

    std::unique_ptr<RepoListView> make(RepoListModel::Kind kind)
    {
        auto view = std::make_unique<RepoListView>(kind, lists_, paths_[0], settings_);
        view->resize(300, 400);
        view->show();
        // Returns only after the first check was applied. Before that, a missing folder would
        // still count as there and isMissing() would prove nothing.
        waitChecked(*view);
        return view;
    }

    // ASSERT_TRUE needs a function returning void. A timeout leaves only this helper, so make()
    // still returns its view and the test goes on as failed.
    static void waitChecked(RepoListView& view)
    {
        QSignalSpy checked(&view.rows(), &RepoListModel::existenceChecked);
        ASSERT_TRUE(checked.wait(10'000));
    }

    // The event loop turns until the opener or the beep was called.
    void waitForOutcome()
    {
        // Each open() ends in either an opener call or a beep, so the sum grows by one. Call this
        // right after the click, without running the event loop in between, or the change is
        // already part of `before` and the wait times out.
        const qsizetype before = opened.size() + beeps;
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() + beeps != before; }, 10'000)) << "neither opened nor beeped";
    }

    TempFolder repos_;
    QStringList paths_;
    DefaultsFile defaults_;
    // The order of these members matters: the store comes from the defaults file, and settings and
    // lists refer to the store. Destruction runs the other way round.
    std::unique_ptr<DefaultsStore> store_ = defaults_.open();
    AppSettings settings_{*store_};
    RepoLists lists_{*store_};
    int beeps = 0;
    QList<Opened> opened;
};

TEST_F(RepoListViewTest, EmptyListsSayWhatTheyAre)
{
    auto favorites = make(RepoListModel::Kind::favorites);
    EXPECT_TRUE(favorites->emptyOverlay().isVisibleTo(favorites.get()));
    // Centred in the list as first shown, not in the size it had before.
    const QWidget* viewport = favorites->list().viewport();
    // Mapped through global coordinates, so the test need not know which widget the overlay is a
    // child of.
    const QRect overlay(viewport->mapFromGlobal(favorites->emptyOverlay().mapToGlobal(QPoint())),
                        favorites->emptyOverlay().size());
    EXPECT_TRUE(viewport->rect().contains(overlay)) << viewport->width() << "x" << viewport->height();
    // Two pixels of slack for the rounding of integer centres.
    EXPECT_LE((overlay.center() - viewport->rect().center()).manhattanLength(), 2);
    EXPECT_EQ(favorites->emptyText().text(), QStringLiteral("No favorite repos"));
    EXPECT_EQ(favorites->addCurrentButton().text(), QStringLiteral("Add “alpha” to Favorites"));
    favorites->addCurrentButton().click();
    EXPECT_EQ(lists_.favorites(), QStringList{paths_[0]});
    // No event loop turn since the click, so the overlay must go within the call that adds the
    // favourite.
    EXPECT_FALSE(favorites->emptyOverlay().isVisibleTo(favorites.get()));

    auto recents = make(RepoListModel::Kind::recents);
    EXPECT_EQ(recents->emptyText().text(), QStringLiteral("No recent repos"));
    EXPECT_FALSE(recents->addCurrentButton().isVisibleTo(recents.get()));
}

// Screen readers and UI automation reach the empty list's message and its button, which the list
// itself does not offer them.
TEST_F(RepoListViewTest, TheEmptyListsMessageAndButtonAreInTheAccessibleTree)
{
    // No favourites are stored, so the overlay with its message and button is showing.
    auto favorites = make(RepoListModel::Kind::favorites);
    const QStringList nodes = accessibleNodes(*favorites);
    for (const char* node : {"StaticText No favorite repos", "Button Add “alpha” to Favorites"})
        EXPECT_TRUE(nodes.contains(QString::fromUtf8(node))) << node << "\n" << nodes.join('\n').toStdString();

    // Still a part of the list to the mouse: a click on the message focuses it.
    favorites->list().clearFocus();
    QTest::mouseClick(&favorites->emptyText(), Qt::LeftButton);
    EXPECT_TRUE(favorites->list().hasFocus());

    auto recents = make(RepoListModel::Kind::recents);
    EXPECT_TRUE(accessibleNodes(*recents).contains(QStringLiteral("StaticText No recent repos")));
}

TEST_F(RepoListViewTest, AReorderReachesASecondList)
{
    for (const QString& path : paths_) lists_.addFavorite(path);
    auto first = make(RepoListModel::Kind::favorites);
    auto second = make(RepoListModel::Kind::favorites);
    // Moves the last row to the top: alpha, beta, gamma becomes gamma, alpha, beta. The change
    // goes in through the first view, and the second must show it without being told by the test.
    first->moveRows({2}, 0);
    const QStringList expected{paths_[2], paths_[0], paths_[1]};
    EXPECT_EQ(lists_.favorites(), expected);
    EXPECT_EQ(second->rows().paths(), expected);
    // Fresh lists over the same store read what was saved, not what `lists_` holds in memory.
    EXPECT_EQ(RepoLists(*store_).favorites(), expected) << "stored";
}

TEST_F(RepoListViewTest, ADeletedFolderBeepsAndCanBeRemoved)
{
    lists_.noteOpened(paths_[1]);
    lists_.noteOpened(paths_[2]);
    // Removed before the view exists, so its first check already finds the folder gone, while beta
    // stays as the counterexample.
    std::filesystem::remove_all(repos_.path() / "gamma");
    auto recents = make(RepoListModel::Kind::recents);
    EXPECT_TRUE(recents->rows().isMissing(paths_[2]));
    EXPECT_FALSE(recents->rows().isMissing(paths_[1]));
    EXPECT_EQ(describe(recents->menu(paths_[2])),
              (QStringList{"Open (off)", "Open in New Window (off)", "Add to Favorites", "Remove from Recents", "-",
                           "Reveal in File Manager (off)", "Copy Path", "-", "Clear Recents"}));

    // Called directly, because the menu's own entry is off for a missing folder. A list whose
    // check is out of date would come this way too.
    recents->open(paths_[2], std::nullopt, false);
    waitForOutcome();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(opened.isEmpty());

    // Removing from the recents needs no folder on disk, so it must still work here, and the row
    // goes at once.
    findEntry(recents->menu(paths_[2]), QStringLiteral("Remove from Recents"))->action();
    EXPECT_EQ(recents->rows().paths(), QStringList{paths_[1]});
}

TEST_F(RepoListViewTest, ClicksAndTheMenuHandOnWindowChoiceAndAlt)
{
    lists_.addFavorite(paths_[1]);
    auto favorites = make(RepoListModel::Kind::favorites);
    QListView& list = favorites->list();
    // A favourite's star is always shown, but it sits at the right edge, so a click in the centre
    // opens the repo instead of toggling it.
    const QPoint middle = list.visualRect(favorites->rows().index(0)).center();

    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    EXPECT_TRUE(opened.isEmpty()) << "opened on a later turn, never within the click";
    waitForOutcome();
    findEntry(favorites->menu(paths_[1]), QStringLiteral("Open"))->action();
    waitForOutcome();
    findEntry(favorites->menu(paths_[1]), QStringLiteral("Open in New Window"))->action();
    waitForOutcome();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::AltModifier, middle);
    waitForOutcome();
    // A click leaves the window choice empty and passes Alt on; the menu entries state their
    // choice, false for "Open" and true for "Open in New Window". The order of the list proves
    // that each step led to one call.
    EXPECT_EQ(opened, (QList<Opened>{{paths_[1], std::nullopt, false},
                                     {paths_[1], false, false},
                                     {paths_[1], true, false},
                                     {paths_[1], std::nullopt, true}}));
    EXPECT_EQ(beeps, 0);
}

TEST_F(RepoListViewTest, StarAndTexts)
{
    lists_.noteOpened(paths_[1]);
    auto recents = make(RepoListModel::Kind::recents);
    EXPECT_FALSE(recents->rows().isFavorite(paths_[1]));
    // The star is toggled from a recents list, and the shared favourites must answer for that
    // list's rows as well.
    recents->toggleFavorite(paths_[1]);
    EXPECT_TRUE(recents->rows().isFavorite(paths_[1]));
    EXPECT_EQ(findEntry(recents->menu(paths_[1]), QStringLiteral("Remove from Favorites")) != nullptr, true);

    EXPECT_EQ(repoRowTooltip(QStringLiteral("/r"), false, true),
              QStringLiteral("/r\nClick to open it in this window; Alt-click for a new window."));
    EXPECT_EQ(repoRowTooltip(QStringLiteral("/r"), false, false),
              QStringLiteral("/r\nClick to open it in a new window; Alt-click to open it in this window."));
    // Missing wins over the window preference: with no folder to open, the click hint is left out.
    EXPECT_EQ(repoRowTooltip(QStringLiteral("/r"), true, true), QStringLiteral("/r\nThis folder no longer exists."));
}

}  // namespace
}  // namespace agendo::ui::test
