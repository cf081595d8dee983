/*
 * Tests the rename of a "plans" folder to ".plans" inside an open workspace: when it is offered,
 * what it does to open tabs and the selection, and how a dismissed offer is remembered. The offer
 * has two levels, a banner for the folder at the repo's root and a menu entry that also covers a
 * component's folder. Tests that change the disk behind the workspace call rescan() before asking
 * it, since the watcher is stopped.
 */
#include "model/plans_migration.h"
#include "model/repo_lists.h"
#include "operation_fixtures.h"

namespace agendo::ui::test {
namespace {

class PlansMigrationTest : public OperationTest {
protected:
    // Returns a copy of the node, so a test holds a value of its own and not a pointer into the
    // workspace's folders.
    std::optional<FolderNode> scanned(const QString& relPath) const
    {
        const FolderNode* found = workspace->folder(relPath);
        return found ? std::optional(*found) : std::nullopt;
    }
};

TEST_F(PlansMigrationTest, SiblingPaths)
{
    // Just the last component gets the dot; the folders above it keep their names.
    EXPECT_EQ(plansSibling("plans"), ".plans");
    EXPECT_EQ(plansSibling("app/plans"), "app/.plans");
}

TEST_F(PlansMigrationTest, TheMigrationMovesTabsAndSelectionWithoutReloading)
{
    ASSERT_TRUE(legacyPlansFolder(*workspace));
    EXPECT_TRUE(showsPlansMigrationBanner(*workspace));
    Document& edited = openEdited("plans/FEAT-0001.md", "Unsaved.\n");
    Document* clean = workspace->open("plans/FEAT-0002.md", false);
    // Counts replacements of the clean tab's text. Zero after the move means that its document was
    // given the new path without being loaded again.
    QSignalSpy reloads(clean, &Document::textReplaced);
    ASSERT_EQ(workspace->selectedFolder(), std::optional<QString>("plans"));

    migratePlans(*workspace, "plans");
    // These checks come before settled(), so they show that the migration itself moves the tabs
    // and the selection, without leaning on the refresh that follows. The edited tab's text is
    // already in the moved file at this point.
    EXPECT_EQ(lastFlash(), "Moved \u201Cplans\u201D to \u201C.plans\u201D. Commit the rename so others get it too.");
    EXPECT_EQ(edited.path(), ".plans/FEAT-0001.md");
    EXPECT_EQ(clean->path(), ".plans/FEAT-0002.md");
    EXPECT_NE(read(".plans/FEAT-0001.md").find("Unsaved."), std::string::npos);
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_EQ(workspace->tabs().size(), 2);
    EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>(".plans"));
    ASSERT_TRUE(settled());
    // The refresh has now replaced the folder list; the selection must survive that as well.
    EXPECT_TRUE(scanned(".plans"));
    EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>(".plans"));
    EXPECT_FALSE(showsPlansMigrationBanner(*workspace));
}

TEST_F(PlansMigrationTest, NothingIsOfferedBesideAnExistingDotPlansAndTheCoreRefuses)
{
    fixture.repoFolder().put(".plans/.agendo.toml", markerText("mixed"));
    rescan();
    EXPECT_FALSE(legacyPlansFolder(*workspace));
    EXPECT_FALSE(showsPlansMigrationBanner(*workspace));
    EXPECT_FALSE(canMigratePlans(*workspace, *scanned("plans")));
    // Called although nothing is offered: the refusal must arrive as an error, with no
    // confirmation flashed.
    migratePlans(*workspace, "plans");
    EXPECT_FALSE(workspace->lastError().isEmpty());
    EXPECT_TRUE(flashed().isEmpty());
}

TEST_F(PlansMigrationTest, AComponentsPlansIsOfferedInTheMenuOnlyAndANestedOneNever)
{
    fixture.repoFolder().put("app/plans/.agendo.toml", markerText("features"));
    // With the root's own folder gone, app/plans is the sole candidate, which shows that a
    // component's folder does not bring up the banner.
    std::filesystem::remove_all(fixture.repoFolder().path() / "plans");
    rescan();
    EXPECT_FALSE(legacyPlansFolder(*workspace));
    ASSERT_TRUE(scanned("app/plans"));
    EXPECT_TRUE(canMigratePlans(*workspace, *scanned("app/plans")));
    // A hand-made node standing for a plans folder two levels down, inside another agendo folder.
    FolderNode nested;
    nested.relPath = "work/bugs/plans";
    nested.name = "plans";
    nested.parent = "work/bugs";
    nested.depth = 2;
    nested.isAgendo = true;
    EXPECT_FALSE(canMigratePlans(*workspace, nested));

    migratePlans(*workspace, "app/plans");
    EXPECT_TRUE(exists("app/.plans/.agendo.toml"));
    EXPECT_EQ(lastFlash(),
              "Moved \u201Capp/plans\u201D to \u201Capp/.plans\u201D. Commit the rename so others get it too.");
}

TEST_F(PlansMigrationTest, DismissalsLastPerRepoAndKeepTheNewest200)
{
    DefaultsStore& store = fixture.settings().defaults();
    QStringList others;
    // The 199 others leave one free place. The first dismissal fills it, and the second adds this
    // repo again and pushes out /repos/0, so the list stays at 200 and begins with /repos/1.
    for (int index = 0; index < 199; ++index) others.append(QString("/repos/%1").arg(index));
    store.setStringList("plansMigrationBanner.dismissed", others);
    QSignalSpy changes(workspace.get(), &Workspace::plansMigrationBannerChanged);

    dismissPlansMigrationBanner(*workspace);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(showsPlansMigrationBanner(*workspace));
    dismissPlansMigrationBanner(*workspace);
    const QStringList stored = store.stringListValue("plansMigrationBanner.dismissed").value();
    EXPECT_EQ(stored.size(), 200);
    EXPECT_EQ(stored.first(), "/repos/1");
    EXPECT_EQ(stored.last(), RepoLists::normalize(workspace->rootPath()));
}

TEST_F(PlansMigrationTest, SessionPathsMapOntoTheNewLayoutWhenTheFileIsThere)
{
    // Only the new file is created and no migration is run: the mapping goes by whether the file
    // exists under .plans. The path under plans/y has no counterpart there, and docs lies outside
    // the plans folder.
    fixture.repoFolder().put(".plans/x/README.md", "# X\n");
    EXPECT_EQ(migratedPath(*workspace, "plans/x/README.md"), std::optional<QString>(".plans/x/README.md"));
    EXPECT_EQ(migratedPath(*workspace, "plans/y/README.md"), std::nullopt);
    EXPECT_EQ(migratedPath(*workspace, "docs/notes.md"), std::nullopt);
}

}  // namespace
}  // namespace agendo::ui::test
