// The sidebar frame over copies of the demo repo with the real workspace:
// the "+" menu in the four states of a repo, the duplicates banner and its
// fix, the git warning, and the tabs over the item list.
#include "assistant_fixtures.h"

#include "kit/desktop_hooks.h"
#include "menu_description.h"

#include "kit/view_texts.h"
#include "model/repo_lists.h"
#include "views/folders/folder_list_view.h"
#include "views/folders/setup_banner.h"
#include "views/items/item_list_view.h"
#include "views/repos/repo_list_view.h"
#include "views/sidebar/duplicates_banner.h"
#include "views/sidebar/favorite_button.h"
#include "views/sidebar/sidebar_tab_picker.h"
#include "views/sidebar/sidebar_texts.h"
#include "views/sidebar/sidebar_view.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace agendo::ui::test {
namespace {

// Holds the sidebar on top of the fixture's workspace and assistant. As members of the derived
// class, sidebar and lists_ are destroyed before the fixture's own, and sidebar, declared last,
// goes before the lists_ it refers to.
class SidebarViewTest : public AssistantFixture {
protected:
    // Opens the repo first, since the sidebar needs a live assistant. The empty SidebarParts give
    // a blank Folders page, no extra banners and a header that refuses drops.
    SidebarView& show()
    {
        AssistantModel& assistant = open();
        sidebar = std::make_unique<SidebarView>(assistant, settings_, lists_, SidebarParts{});
        sidebar->resize(300, 800);
        sidebar->show();
        return *sidebar;
    }

    // Only tears down, users before what they use: the sidebar refers to the assistant and both to
    // the workspace. The caller opens the next one.
    void reopen()
    {
        sidebar.reset();
        assistant.reset();
        workspace.reset();
    }

    RepoLists lists_{*store_};
    std::unique_ptr<SidebarView> sidebar;
};

TEST_F(SidebarViewTest, NewMenuInTheFourStatesOfARepo)
{
    // The tail shared by the four menus, in describe's notation: "-" stands for the divider, and
    // "(off)" in the heads below marks a disabled entry.
    const QStringList items{"-", "New Feature…", "New Bug…", "New Task…"};
    struct Case {
        const char* name;
        bool spec;
        bool plans;
        QStringList head;
    };
    const Case cases[] = {
        {"spec and agendo folders", true, true, {"New Agendo Folder…", "New spec.md (off)"}},
        {"agendo folders, no spec", false, true, {"New Agendo Folder…", "New spec.md", "Set Up Repo (spec.md and plans)"}},
        {"spec, no agendo folder", true, false, {"New Agendo Folder…", "New spec.md (off)", "Set Up Repo (spec.md and plans)"}},
        {"neither", false, false, {"New Agendo Folder…", "New spec.md", "Set Up Repo (spec.md and plans)"}},
    };
    for (const Case& c : cases) {
        // The old workspace must be gone before its directory is deleted under it, and a fresh
        // copy undoes what the case before removed.
        reopen();
        std::filesystem::remove_all(repo_.path());
        std::filesystem::create_directories(repo_.path());
        std::filesystem::copy(std::filesystem::path(AGENDO_DEMO_REPO), repo_.path(), std::filesystem::copy_options::recursive);
        if (!c.spec) std::filesystem::remove(repo_.path() / "spec.md");
        if (!c.plans) std::filesystem::remove_all(repo_.path() / ".plans");
        open();
        EXPECT_EQ(describe(newMenu(*workspace)), c.head + items) << c.name;
    }
}

// A bare repo would offer Set Up; before its scan answers it offers nothing of the kind.
TEST_F(SidebarViewTest, BeforeTheFirstScanTheListsSayScanning)
{
    std::filesystem::remove(repo_.path() / "spec.md");
    std::filesystem::remove_all(repo_.path() / ".plans");
    mock_.emplace("AGENDO_SCOUTRY_AI_MOCK", fixtureScript("complete_with_review.json"));
    // Opened by hand here, so that the checks below run before waitForRefreshes lets the first
    // scan land.
    workspace = Workspace::open(qPath(repo_.path()), {settings_, dialogs, clock_});
    assistant = std::make_unique<AssistantModel>(*workspace, [] { desktopHooks().beep(); });
    auto* folders = new FolderListView(*assistant, {});
    auto* setup = new SetupBanner(*workspace);
    sidebar = std::make_unique<SidebarView>(*assistant, settings_, lists_, SidebarParts{folders, {setup}, {}, {}});
    sidebar->resize(300, 800);
    sidebar->show();
    const ItemListView& items = sidebar->itemList();

    // isVisibleTo asks about the hide flags up to the sidebar, so the answer doesn't hang on the
    // window being on screen.
    EXPECT_TRUE(folders->scanningPlaceholder().isVisibleTo(sidebar.get()));
    EXPECT_FALSE(folders->emptyOverlay().isVisibleTo(sidebar.get()));
    EXPECT_TRUE(items.placeholder().isVisibleTo(sidebar.get()));
    EXPECT_EQ(items.placeholder().text(), scanningText);
    EXPECT_FALSE(setup->isVisibleTo(sidebar.get()));
    const QStringList newItems{"-", "New Feature…", "New Bug…", "New Task…"};
    // spec.md and .plans are gone, yet New spec.md is off and Set Up absent: an unscanned repo
    // isn't taken for an empty one.
    EXPECT_EQ(describe(newMenu(*workspace)), QStringList({"New Agendo Folder…", "New spec.md (off)"}) + newItems);

    ASSERT_TRUE(waitForRefreshes(*workspace));
    EXPECT_FALSE(folders->scanningPlaceholder().isVisibleTo(sidebar.get()));
    EXPECT_TRUE(folders->emptyOverlay().isVisibleTo(sidebar.get()));
    EXPECT_EQ(items.placeholder().text(), QStringLiteral("Select an agendo folder"));
    EXPECT_TRUE(setup->isVisibleTo(sidebar.get()));
    EXPECT_EQ(describe(newMenu(*workspace)),
              QStringList({"New Agendo Folder…", "New spec.md", "Set Up Repo (spec.md and plans)"}) + newItems);
}

TEST_F(SidebarViewTest, DuplicatesBannerCountsIds)
{
    // The paths are only joined into text, so they needn't exist.
    auto id = [](const char* name, QList<QString> paths) { return DuplicateId{QString::fromLatin1(name), paths}; };
    EXPECT_EQ(duplicatesBannerText({id("A-1", {"a", "b"})}), QStringLiteral("1 duplicate id"));
    EXPECT_EQ(duplicatesBannerText({id("A-1", {"a", "b"}), id("B-2", {"c", "d"})}), QStringLiteral("2 duplicate ids"));
    EXPECT_EQ(duplicatesBannerText({id("A-1", {"a", "b", "c"})}), QStringLiteral("1 duplicate id")) << "three items, one id";
    EXPECT_EQ(duplicatesBannerTooltip({id("A-1", {"a", "b"}), id("B-2", {"c", "d", "e"})}),
              QStringLiteral("A-1: a, b\nB-2: c, d, e"));
}

TEST_F(SidebarViewTest, NewIdForNewerKeepsTheOldest)
{
    // The same id three times: the copy dated earliest keeps it.
    std::string brave = read(".plans/bugs/BUG-brave-otter-7K2M.md");
    auto dated = [&](const char* date) {
        // Works on a copy, so each call starts from the same original. The 19 characters replaced
        // are "created: " (9) and the date (10); were that line not in the demo file, find would
        // give npos and replace would throw.
        std::string text = brave;
        text.replace(text.find("created: 2026-11-12"), 19, std::string("created: ") + date);
        return text;
    };
    // The file named after the id gets the middle date, so the date must decide, not the file
    // name.
    repo_.put(".plans/bugs/BUG-brave-otter-7K2M.md", dated("2026-11-20"));
    repo_.put(".plans/bugs/BUG-older.md", dated("2026-01-02"));
    repo_.put(".plans/bugs/BUG-newest.md", dated("2026-12-01"));
    show();
    DuplicatesBanner& banner = sidebar->duplicatesBanner();
    ASSERT_TRUE(banner.isVisibleTo(sidebar.get()));
    EXPECT_EQ(banner.text().text(), QStringLiteral("1 duplicate id"));
    banner.fixButton().click();
    // Each renumbering asks for a refresh; the last one to land has read them all.
    ASSERT_TRUE(waitForRefreshes(*workspace));
    // Of the three items the January one keeps the id; no duplicates left means the other two got
    // differing ids of their own.
    EXPECT_NE(read(".plans/bugs/BUG-older.md").find("id: BUG-brave-otter-7K2M"), std::string::npos);
    EXPECT_TRUE(workspace->duplicates().isEmpty()) << duplicatesBannerTooltip(workspace->duplicates()).toStdString();
    EXPECT_FALSE(banner.isVisibleTo(sidebar.get()));
}

TEST_F(SidebarViewTest, GitWarningFollowsTheRootsGitEntry)
{
    show();
    // The first check began in the constructor, but its answer is posted to the main thread and
    // waits there until wait runs the event loop, so the spy isn't too late.
    QSignalSpy checked(&sidebar->header(), &SidebarHeader::gitChecked);
    ASSERT_TRUE(checked.wait(workerLimitMs));
    EXPECT_TRUE(sidebar->header().gitWarning().isVisibleTo(sidebar.get())) << "no .git";
    EXPECT_EQ(sidebar->header().gitWarning().toolTip(), gitWarningTooltip);
    // A file whose gitdir leads nowhere: the check has to accept the entry's presence without
    // following it.
    repo_.put(".git", "gitdir: elsewhere\n");
    sidebar->header().checkGit();
    ASSERT_TRUE(checked.wait(workerLimitMs));
    EXPECT_FALSE(sidebar->header().gitWarning().isVisibleTo(sidebar.get())) << "a .git file counts";
}

TEST_F(SidebarViewTest, TabsSwitchTheUpperPaneAndKeepTheItems)
{
    show();
    EXPECT_EQ(sidebar->upperPane().currentIndex(), 0);
    sidebar->tabPicker().button(AppSettings::SidebarTab::favorites)->click();
    EXPECT_EQ(settings_.sidebarTab(), AppSettings::SidebarTab::favorites);
    EXPECT_EQ(sidebar->upperPane().currentWidget(), &sidebar->favorites());
    EXPECT_TRUE(sidebar->itemList().isVisibleTo(sidebar.get()));
    // Now the other way round: a change to the settings, as from another window, has to move both
    // the pane and the checked button.
    settings_.setSidebarTab(AppSettings::SidebarTab::recents);
    EXPECT_EQ(sidebar->upperPane().currentWidget(), &sidebar->recents());
    EXPECT_TRUE(sidebar->tabPicker().button(AppSettings::SidebarTab::recents)->isChecked());
}

TEST_F(SidebarViewTest, HeaderControls)
{
    show();
    SidebarHeader& header = sidebar->header();
    EXPECT_EQ(header.repoName().toolTip(),
              workspace->rootPath() + QStringLiteral("\nDrop a folder here to move it to the top of the repo."));
    FavoriteButton& star = header.favoriteButton();
    EXPECT_EQ(star.accessibleName(), QStringLiteral("Add to Favorites"));
    // Click, list change and refresh run as direct calls in one thread, so the result is there
    // without waiting.
    star.click();
    EXPECT_TRUE(star.isFavorite());
    EXPECT_EQ(star.accessibleName(), QStringLiteral("Remove from Favorites"));
    EXPECT_EQ(sidebar->favorites().rows().paths(), QStringList{RepoLists::normalize(workspace->rootPath())});

    // Remembered, not assumed, so the test holds for either default. The label names the next
    // click: folders shown before are hidden now, so it offers to show them.
    const bool shown = settings_.showOtherFolders();
    header.otherFoldersButton().click();
    EXPECT_EQ(settings_.showOtherFolders(), !shown);
    EXPECT_EQ(header.otherFoldersButton().toolTip(), shown ? QStringLiteral("Show Other Folders") : QStringLiteral("Hide Other Folders"));
}

}  // namespace
}  // namespace agendo::ui::test
