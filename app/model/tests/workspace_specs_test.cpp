/*
 * Checks how a workspace offers and carries out the setup of a repo: when the banner shows, what
 * gets created, and what the user is told. A test removes parts of the fixture's repo, opens a
 * workspace on the rest, and reads the outcome from its getters, the disk and spied signals. What
 * depends on a scan of the repo is checked after waitForRefreshes(). A spy has to exist before the
 * call it observes, since it records only later emissions.
 */
#include "model/document.h"
#include "model/repo_lists.h"
#include "workspace_fixtures.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

namespace fs = std::filesystem;

class SpecsTest : public ::testing::Test {
protected:
    // The repo as the fixture makes it, less the parts named.
    std::unique_ptr<Workspace> openWithout(std::initializer_list<const char*> removed)
    {
        // The parts go before the workspace opens, so its first scan already sees the reduced
        // repo. remove_all takes single files as well as whole folders.
        for (const char* rel : removed) fs::remove_all(fixture.repoFolder().path() / rel);
        return fixture.openUnwatched();
    }

    static QString lastFlash(const QSignalSpy& flashes)
    {
        // An empty string stands for no flash at all, so that a comparison fails with a readable
        // message instead of last() being called on an empty list.
        return flashes.isEmpty() ? QString() : flashes.last()[0].toString();
    }
    bool exists(const char* rel) const { return fs::exists(fixture.repoFolder().path() / rel); }

    // Outlives the workspaces, which the tests hold in local variables.
    WorkspaceFixture fixture;
};

TEST_F(SpecsTest, SetUpOnAFreshRepo)
{
    auto workspace = openWithout({"plans", "work", "spec.md"});
    EXPECT_TRUE(workspace->setupNeedsSpec());
    EXPECT_TRUE(workspace->showsSetupBanner());
    QSignalSpy flashes(workspace.get(), &Workspace::flash);

    workspace->initialize(std::nullopt);
    for (const char* rel : {"spec.md", ".plans/features", ".plans/bugs", ".plans/tasks"}) EXPECT_TRUE(exists(rel)) << rel;
    // The new spec has its tab as soon as initialize() returns. The folder selection, the banner
    // and the root spec are checked after the refresh below.
    ASSERT_NE(workspace->selected(), nullptr);
    EXPECT_EQ(workspace->selected()->path(), "spec.md");
    EXPECT_EQ(lastFlash(flashes), "Created spec.md and .plans/ with features, bugs and tasks folders.");
    ASSERT_TRUE(waitForRefreshes(*workspace));
    EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>(".plans"));
    EXPECT_FALSE(workspace->showsSetupBanner());
    ASSERT_NE(workspace->rootSpec(), nullptr);
    EXPECT_EQ(workspace->rootSpec()->mdPath, "spec.md");

    // The second setup finds both parts in place, so it reports that and opens no second tab for
    // the spec.
    workspace->initialize(std::nullopt);
    EXPECT_EQ(lastFlash(flashes),
              QFileInfo(fixture.root()).fileName() + " already has a spec.md and an agendo folder.");
    EXPECT_EQ(workspace->tabs().size(), 1);
}

// A big repo's first scan takes seconds: until it answers, the repo is not
// taken for one without spec or agendo folders, and a rescan keeps the answer.
TEST_F(SpecsTest, NoSetUpIsOfferedBeforeTheFirstScanAnswers)
{
    // openWithout() doesn't serve here: its workspace has its scan behind it, as the other tests
    // show by expecting the banner at once.
    for (const char* rel : {"plans", "work", "spec.md"}) fs::remove_all(fixture.repoFolder().path() / rel);
    auto workspace = Workspace::open(fixture.root(), fixture.context());
    workspace->stopWatching();
    EXPECT_FALSE(workspace->hasScanned());
    EXPECT_FALSE(workspace->setupNeedsSpec());
    EXPECT_FALSE(workspace->needsSetUp());
    EXPECT_FALSE(workspace->showsSetupBanner());

    QSignalSpy scanned(workspace.get(), &Workspace::scanned);
    ASSERT_TRUE(waitForRefreshes(*workspace));
    EXPECT_EQ(scanned.size(), 1);
    EXPECT_TRUE(workspace->needsSetUp());
    EXPECT_TRUE(workspace->showsSetupBanner());

    workspace->refresh();
    EXPECT_TRUE(workspace->hasScanned()) << "a rescan under way keeps the last answer";
    EXPECT_TRUE(workspace->showsSetupBanner());
    ASSERT_TRUE(waitForRefreshes(*workspace));
    EXPECT_EQ(scanned.size(), 1) << "only the first scan is announced";
}

TEST_F(SpecsTest, SetUpWithASpecCreatesOnlyTheFolders)
{
    auto workspace = openWithout({"plans", "work"});
    EXPECT_FALSE(workspace->setupNeedsSpec());
    EXPECT_TRUE(workspace->showsSetupBanner());
    QSignalSpy flashes(workspace.get(), &Workspace::flash);
    workspace->initialize(std::nullopt);
    EXPECT_EQ(lastFlash(flashes), "Created .plans/ with features, bugs and tasks folders.");
    // Setup opens a spec it has just created, but not one that was there before.
    EXPECT_TRUE(workspace->tabs().isEmpty());
}

TEST_F(SpecsTest, ComponentSpecs)
{
    auto workspace = openWithout({});
    QSignalSpy flashes(workspace.get(), &Workspace::flash);
    workspace->initialize(QString("docs"));
    EXPECT_EQ(lastFlash(flashes), "Created docs/spec.md and docs/.plans/ with features, bugs and tasks folders.");
    ASSERT_TRUE(waitForRefreshes(*workspace));
    EXPECT_TRUE(workspace->isSpec("docs/spec.md"));
    EXPECT_TRUE(workspace->hasSpec("docs"));
    // The plans folder holds items but no spec.md, so being an agendo folder doesn't count as
    // having a spec.
    EXPECT_FALSE(workspace->hasSpec("plans"));
    EXPECT_EQ(workspace->rootSpec()->mdPath, "spec.md");

    workspace->initialize(QString("docs"));
    EXPECT_EQ(lastFlash(flashes), "\u201C" "docs\u201D already has a spec.md and an agendo folder.");
}

TEST_F(SpecsTest, NewSpecOpensItAndAFailureIsReported)
{
    auto workspace = openWithout({});
    QSignalSpy flashes(workspace.get(), &Workspace::flash);
    workspace->newSpec(QString("docs"));
    EXPECT_TRUE(exists("docs/spec.md"));
    ASSERT_NE(workspace->selected(), nullptr);
    EXPECT_EQ(workspace->selected()->path(), "docs/spec.md");
    EXPECT_EQ(lastFlash(flashes), "Created docs/spec.md.");

    // A refusal is told through lastError() and not as a flash, so the flash count stays at the
    // one from docs/spec.md, and no tab is added.
    workspace->newSpec(QString("plans"));
    EXPECT_EQ(workspace->lastError(),
              "\u201Cplans\u201D is an agendo folder. A spec.md belongs next to it, not inside it.");
    EXPECT_EQ(workspace->tabs().size(), 1);
    EXPECT_EQ(flashes.size(), 1);
}

TEST_F(SpecsTest, DismissingTheBannerLastsAndKeepsTheNewest200Repos)
{
    QStringList others;
    for (int i = 0; i < 200; ++i) others.append(QStringLiteral("/repos/%1").arg(i));
    fixture.settings().defaults().setStringList("setupBanner.dismissed", others);
    auto workspace = openWithout({"spec.md"});
    EXPECT_TRUE(workspace->showsSetupBanner());

    QSignalSpy changed(workspace.get(), &Workspace::setupBannerChanged);
    workspace->dismissSetupBanner();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(workspace->showsSetupBanner());
    // Asked of another workspace over the same settings, which must know of the dismissal from
    // what was stored.
    EXPECT_FALSE(fixture.open()->showsSetupBanner());

    // The list began full, with /repos/0 to /repos/199. This repo would be entry 201, so /repos/0
    // drops off the front and the normalized root goes to the end.
    const QStringList stored = *fixture.settings().defaults().stringListValue("setupBanner.dismissed");
    EXPECT_EQ(stored.size(), 200);
    EXPECT_EQ(stored.first(), "/repos/1");
    EXPECT_EQ(stored.last(), RepoLists::normalize(fixture.root()));
}

}  // namespace
}  // namespace agendo::ui::test
