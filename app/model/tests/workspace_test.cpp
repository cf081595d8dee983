/*
 * Runs a Workspace against a repository that a fixture lays out on disk, and checks what it
 * publishes: folders, items, selections, filters, errors and signals. Listings and text filtering
 * are done on pool threads and delivered through the event loop, so a test that expects such a
 * result waits for a signal before it looks. Several tests use openUnwatched and ask for refreshes
 * themselves, so that signals can be counted and steps kept in order. The fixture starts with the
 * agendo folders plans (two items) and work/bugs (one), beside the ordinary folder docs.
 */
#include "workspace_fixtures.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <algorithm>

namespace agendo::ui::test {
namespace {

// Both overloads keep the order of the list, so comparing their results checks the sorting as well
// as the content.
QStringList pathsOf(const QList<FolderNode>& folders)
{
    QStringList paths;
    for (const FolderNode& folder : folders) paths.append(folder.relPath);
    return paths;
}

QStringList pathsOf(const QList<ItemSummary>& items)
{
    QStringList paths;
    for (const ItemSummary& item : items) paths.append(item.mdPath);
    return paths;
}

TEST(Workspace, OpeningScansSelectsAnAgendoFolderAndLoadsItsItems)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.open();
    EXPECT_EQ(workspace->rootPath(), fixture.root());
    EXPECT_EQ(pathsOf(workspace->agendoFolders()), QStringList({"plans", "work/bugs"}));
    EXPECT_TRUE(workspace->isSpec("spec.md"));
    // No folder was asked for: the selection comes from the snapshot of the first refresh.
    ASSERT_EQ(workspace->selectedFolder(), std::optional<QString>("plans"));
    EXPECT_EQ(pathsOf(workspace->items()), QStringList({"plans/FEAT-0001.md", "plans/FEAT-0002.md"}));
    // Out-of-date instruction files are written once the scan is applied.
    EXPECT_TRUE(std::filesystem::exists(fixture.repoFolder().path() / "plans/AGENTS.md"));
}

TEST(Workspace, ARepoWithoutAgendoFoldersSelectsNothingAndWritesNoInstructions)
{
    WorkspaceFixture fixture;
    std::filesystem::remove_all(fixture.repoFolder().path() / "plans");
    std::filesystem::remove_all(fixture.repoFolder().path() / "work");
    // Taken after the two folders are removed, so a difference later on can only come from opening
    // the workspace.
    const auto before = agendo::test::snapshot(fixture.repoFolder().path());
    auto workspace = fixture.open();
    EXPECT_EQ(workspace->selectedFolder(), std::nullopt);
    EXPECT_TRUE(workspace->items().isEmpty());
    EXPECT_EQ(agendo::test::snapshot(fixture.repoFolder().path()), before);
}

TEST(Workspace, OpeningAFileIsRefused)
{
    WorkspaceFixture fixture;
    const QString file = fixture.root() + "/spec.md";
    try {
        // The error has to come out of open itself; if it returns, FAIL() ends the test.
        Workspace::open(file, fixture.context());
        FAIL() << "opened a file";
    } catch (const AgendoError& error) {
        EXPECT_EQ(error.msg(), file + " isn't a folder.");
    }
}

TEST(Workspace, ARefreshKeepsTheSelectionAndTrimsTheSelectedItemsToThoseStillListed)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.open();
    // Both items are selected, but after the refresh only FEAT-0001 and FEAT-0003 are listed. The
    // selection shrinks to the overlap, FEAT-0001, and the new item isn't added to it.
    workspace->setSelectedItemPaths({"plans/FEAT-0001.md", "plans/FEAT-0002.md"});
    std::filesystem::remove(fixture.repoFolder().path() / "plans/FEAT-0002.md");
    fixture.repoFolder().put("plans/FEAT-0003.md", itemText("FEAT-0003", "feature", "Print"));

    ASSERT_TRUE(refreshAndWait(*workspace));
    EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>("plans"));
    EXPECT_EQ(pathsOf(workspace->items()), QStringList({"plans/FEAT-0001.md", "plans/FEAT-0003.md"}));
    EXPECT_EQ(workspace->selectedItemPaths(), QSet<QString>({"plans/FEAT-0001.md"}));
}

TEST(Workspace, ARefreshAfterTheSelectedFolderWasDeletedSelectsAnotherAndClearsTheItemSelection)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.open();
    workspace->setSelectedItemPaths({"plans/FEAT-0001.md"});
    std::filesystem::remove_all(fixture.repoFolder().path() / "plans");

    ASSERT_TRUE(refreshAndWait(*workspace));
    // The snapshot chose a folder other than the one selected, which sends the refresh through
    // selectFolder; that clears the selected items before the new ones are applied.
    EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>("work/bugs"));
    EXPECT_TRUE(workspace->selectedItemPaths().isEmpty());
    EXPECT_EQ(pathsOf(workspace->items()), QStringList({"work/bugs/BUG-0001.md"}));
}

// A refresh under way when the folder went answers first, with what it read before:
// only the refresh asked for after the change shows it.
TEST(Workspace, ARefreshAskedForWhileOneRunsIsAnsweredByTheOneAfter)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.openUnwatched();
    const quint64 running = workspace->refresh();
    // Lets the worker finish reading while its result still waits for this thread's event loop.
    // The folder is therefore removed after the read but before the result is applied.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10'000));
    std::filesystem::remove_all(fixture.repoFolder().path() / "plans");
    // The first refresh still counts as running because its result hasn't been applied, so this
    // request only marks that another must follow.
    const quint64 asked = workspace->refresh();

    QSignalSpy refreshes(workspace.get(), &Workspace::refreshed);
    ASSERT_TRUE(refreshes.wait(workerLimitMs));
    EXPECT_TRUE(workspace->hasRefreshed(running));
    EXPECT_FALSE(workspace->hasRefreshed(asked));
    EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>("plans")) << "read before the change";
    ASSERT_TRUE(waitForRefresh(*workspace, asked));
    EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>("work/bugs"));
    EXPECT_EQ(pathsOf(workspace->items()), QStringList({"work/bugs/BUG-0001.md"}));
}

TEST(Workspace, ARefreshThatChangesNothingPublishesNothing)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.openUnwatched();
    // The spies are made after opening, so the signals of the first scan aren't counted.
    QSignalSpy folders(workspace.get(), &Workspace::foldersChanged);
    QSignalSpy items(workspace.get(), &Workspace::itemsChanged);
    QSignalSpy duplicates(workspace.get(), &Workspace::duplicatesChanged);
    ASSERT_TRUE(refreshAndWait(*workspace));
    EXPECT_EQ(folders.count() + items.count() + duplicates.count(), 0);
}

TEST(Workspace, NoticesDuringARefreshAreFoldedIntoOneMore)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.openUnwatched();
    QSignalSpy refreshes(workspace.get(), &Workspace::refreshed);
    // Starts a refresh at once. The two notices below arrive while it runs and share one
    // follow-up, which makes two refreshes rather than three.
    workspace->repoChanged();
    fixture.repoFolder().put("plans/FEAT-0003.md", itemText("FEAT-0003", "feature", "Print"));
    workspace->repoChanged();
    workspace->repoChanged();
    while (refreshes.count() < 2) ASSERT_TRUE(refreshes.wait(workerLimitMs));
    // A third refresh would show up here; the wait is expected to time out.
    EXPECT_FALSE(refreshes.wait(200));
    // The first refresh may have read before or after FEAT-0003 was written, but the second
    // certainly reads after it.
    EXPECT_EQ(workspace->items().size(), 3);
}

TEST(Workspace, AChangeOnDiskIsPickedUpThroughTheWatcher)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.open();
    QSignalSpy items(workspace.get(), &Workspace::itemsChanged);
    fixture.repoFolder().put("plans/FEAT-0003.md", itemText("FEAT-0003", "feature", "Print"));
    while (workspace->items().size() != 3) ASSERT_TRUE(items.wait(workerLimitMs));
}

TEST(Workspace, SelectingAnOrdinaryFolderEmptiesTheItems)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.openUnwatched();
    // An ordinary folder has no listing to read, so the items are emptied within the call and no
    // wait is needed.
    workspace->setSelectedFolder(QString("docs"));
    EXPECT_TRUE(workspace->items().isEmpty());
    workspace->setSelectedFolder(QString("work/bugs"));
    ASSERT_TRUE(waitFor(*workspace, &Workspace::itemsLoaded));
    EXPECT_EQ(pathsOf(workspace->items()), QStringList({"work/bugs/BUG-0001.md"}));
}

TEST(Workspace, AFailedItemListingEmptiesTheItemsAndReportsTheError)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.openUnwatched();
    // No refresh follows the removal, so the workspace still knows work/bugs as an agendo folder
    // and tries to read it.
    std::filesystem::remove_all(fixture.repoFolder().path() / "work/bugs");
    workspace->setSelectedFolder(QString("work/bugs"));
    // itemsLoaded is sent for a failed listing too, so waiting for it works in both cases.
    ASSERT_TRUE(waitFor(*workspace, &Workspace::itemsLoaded));
    EXPECT_TRUE(workspace->items().isEmpty());
    EXPECT_FALSE(workspace->lastError().isEmpty());
    workspace->dismissError();
    EXPECT_TRUE(workspace->lastError().isEmpty());
}

TEST(Workspace, TheTextAndStatusFilters)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.open();
    // The cases run in order on one workspace. They show that case and surrounding blanks don't
    // matter, that ids match, and that status and text must both fit: "zebra" finds FEAT-0002,
    // which is done, so under open it finds nothing.
    const struct {
        ItemFilter status;
        QString text;
        QStringList expected;
    } cases[] = {
        {ItemFilter::all, "   ", {"plans/FEAT-0001.md", "plans/FEAT-0002.md"}},
        {ItemFilter::all, " SEARCH\t", {"plans/FEAT-0001.md"}},
        {ItemFilter::all, "feat-0002", {"plans/FEAT-0002.md"}},
        {ItemFilter::all, "Zebra", {"plans/FEAT-0002.md"}},
        {ItemFilter::all, "giraffe", {}},
        {ItemFilter::open, "", {"plans/FEAT-0001.md"}},
        {ItemFilter::done, "", {"plans/FEAT-0002.md"}},
        {ItemFilter::open, "zebra", {}},
    };
    for (const auto& c : cases) {
        workspace->setItemFilter(c.status);
        workspace->setFilterText(c.text);
        // Without a query the list is filtered inside the setter and its signal has already gone,
        // so a wait would time out. Going from "giraffe" to open with no text starts a worker for
        // the old text, whose result is then dropped as outdated.
        if (workspace->isFiltering()) {
            ASSERT_TRUE(waitFor(*workspace, &Workspace::filteredItemsChanged));
        }
        EXPECT_EQ(pathsOf(workspace->filteredItems()), c.expected) << c.text.toStdString();
    }
}

TEST(Workspace, TheItemFilterIsStoredForTheRepo)
{
    WorkspaceFixture fixture;
    {
        // The inner block destroys this workspace before the next one opens, so the filter can
        // only come back from storage.
        auto workspace = fixture.open();
        workspace->setItemFilter(ItemFilter::done);
    }
    auto reopened = fixture.open();
    EXPECT_EQ(reopened->itemFilter(), ItemFilter::done);
}

TEST(Workspace, WithOtherFoldersHiddenOnlyAgendoFoldersAndTheirAncestorsShow)
{
    WorkspaceFixture fixture;
    auto workspace = fixture.open();
    EXPECT_TRUE(pathsOf(workspace->visibleFolders()).contains("docs"));
    // Made after opening, so the one signal counted is caused by the setting.
    QSignalSpy recompute(workspace.get(), &Workspace::visibleFoldersChanged);
    fixture.settings().setShowOtherFolders(false);
    EXPECT_EQ(recompute.count(), 1);
    // The folder work isn't an agendo folder; it stays because work/bugs lies below it.
    EXPECT_EQ(pathsOf(workspace->visibleFolders()), QStringList({"plans", "work", "work/bugs"}));
}

}  // namespace
}  // namespace agendo::ui::test
