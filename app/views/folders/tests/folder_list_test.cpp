// The folder list over real repos: its sections and row keys, the selection
// following the workspace both ways, spec rows opening their file, the
// overlay of an empty list, row geometry, and the banners in each repo state.
#include "folder_fixtures.h"

#include "model/document.h"
#include "model/plans_migration.h"
#include "views/folders/folder_list_model.h"
#include "views/folders/folder_list_view.h"
#include "views/folders/folder_row_delegate.h"
#include "views/folders/plans_migration_banner.h"
#include "views/folders/setup_banner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace agendo::ui::test {
namespace {

// Lists the model's rows as strings to compare in one go. A section heading has no key, so it
// appears as "# " and its text, as in "# Folders".
QStringList keys(const FolderListModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        const QString key = index.data(FolderListModel::keyRole).toString();
        out.append(key.isEmpty() ? QStringLiteral("# ") + index.data().toString() : key);
    }
    return out;
}

// Finds a row by its key and gives an invalid index when there is none, which lets tests check
// with isValid() that a row came up after a rescan.
QModelIndex rowOf(const FolderListModel& model, const QString& key)
{
    for (int row = 0; row < model.rowCount(); ++row)
        if (model.index(row).data(FolderListModel::keyRole).toString() == key) return model.index(row);
    return {};
}

TEST(FolderList, SectionsAndRowsPerRepo)
{
    struct Case {
        const char* why;
        std::vector<std::pair<std::string, std::string>> files;
        bool showOthers;
        QStringList expected;
    };
    // In the last case src/app/bugs is the one agendo folder, so src and src/app stay as its
    // ancestors, while src/lib and docs have none below them and go.
    const Case cases[] = {
        {"no spec: no spec section", {{"plans/.agendo.toml", "kind = \"features\"\n"}}, true,
         {"# Folders", "folder:plans"}},
        {"one spec", {{"spec.md", "# A\n"}, {"notes/a.txt", "a"}}, true, {"# Spec", "spec:spec.md", "# Folders", "folder:notes"}},
        {"two specs, the repo's first",
         {{"spec.md", "# A\n"}, {"lib/spec.md", "# B\n"}},
         true,
         {"# Specs", "spec:spec.md", "spec:lib/spec.md", "# Folders", "folder:lib"}},
        {"others hidden: the ancestors of agendo folders stay, the rest goes",
         {{"src/app/bugs/.agendo.toml", "kind = \"bugs\"\nformat = 1\n"}, {"src/lib/a.txt", "a"}, {"docs/a.txt", "a"}},
         false,
         {"# Folders", "folder:src", "folder:src/app", "folder:src/app/bugs"}},
    };
    for (const Case& c : cases) {
        // Files and preference are in place before the model is made, and open() returns with the
        // first refresh applied, so the model starts from a finished scan.
        FolderWindow w(FolderWindow::Start::empty);
        for (const auto& [path, text] : c.files) w.put(path, text);
        w.settings().setShowOtherFolders(c.showOthers);
        FolderListModel model(w.open());
        EXPECT_EQ(keys(model), c.expected) << c.why;
    }
}

// Checks that the model reacts to a changed preference and to a spec being opened. Both are tested
// without waiting for a refresh, so the model has to update within the call itself.
TEST(FolderList, FollowsThePreferenceAndTheOpenSpec)
{
    FolderWindow w(FolderWindow::Start::empty);
    w.put("spec.md", "# Product\n");
    w.put("docs/a.txt", "a");
    FolderListModel model(w.open());
    EXPECT_TRUE(keys(model).contains(QStringLiteral("folder:docs")));
    w.settings().setShowOtherFolders(false);
    EXPECT_FALSE(keys(model).contains(QStringLiteral("folder:docs")));

    // Row 0 is the "Spec" heading, which leaves the spec at row 1. It is fetched again after
    // opening rather than kept by reference.
    const SpecFile& spec = model.specAt(1);
    EXPECT_FALSE(model.isOpen(spec));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    w.workspace->open(QStringLiteral("spec.md"), true);
    EXPECT_TRUE(model.isOpen(model.specAt(1)));
    // A change of the open spec must reach the view as dataChanged, or the row would not be
    // repainted.
    EXPECT_FALSE(changed.isEmpty());
}

// Shows a folder list over a copy of the demo repo with a component spec added. The spec is
// written before open() so that the first refresh lists it, and the view is shown so that its rows
// have real positions to click.
class FolderListViewTest : public testing::Test {
protected:
    FolderListViewTest()
    {
        w.put("docs/spec.md", "# Docs\n");
        w.open();
        view = std::make_unique<FolderListView>(*w.assistant, ExportPdf{});
        view->resize(300, 500);
        view->show();
    }

    QModelIndex row(const char* key) const { return rowOf(view->model(), QString::fromUtf8(key)); }
    QPoint centre(const QModelIndex& index) const { return view->rows().visualRect(index).center(); }
    std::optional<QString> chosen() const
    {
        const QModelIndexList selected = view->rows().selectionModel()->selectedIndexes();
        if (selected.size() != 1) return std::nullopt;
        return selected.first().data(FolderListModel::keyRole).toString();
    }

    // Declared before the view so that it outlives it: members are destroyed in reverse order, and
    // the view uses the assistant held here.
    FolderWindow w;
    std::unique_ptr<FolderListView> view;
};

TEST_F(FolderListViewTest, SelectionFollowsBothWays)
{
    QSignalSpy assigned(w.workspace.get(), &Workspace::selectedFolderChanged);
    QTest::mouseClick(view->rows().viewport(), Qt::LeftButton, {}, centre(row("folder:.plans/bugs")));
    EXPECT_EQ(w.workspace->selectedFolder(), QStringLiteral(".plans/bugs"));
    EXPECT_EQ(assigned.size(), 1) << "the choice echoed back into the workspace";

    w.workspace->setSelectedFolder(QStringLiteral(".plans/tasks"));
    EXPECT_EQ(chosen(), QStringLiteral("folder:.plans/tasks"));
    EXPECT_EQ(w.workspace->selectedFolder(), QStringLiteral(".plans/tasks"));

    // A spec row is no choice: it opens its file and keeps the folder.
    QTest::mouseClick(view->rows().viewport(), Qt::LeftButton, {}, centre(row("spec:docs/spec.md")));
    EXPECT_EQ(w.workspace->selectedFolder(), QStringLiteral(".plans/tasks"));
    EXPECT_EQ(chosen(), QStringLiteral("folder:.plans/tasks"));
    ASSERT_TRUE(w.workspace->selected());
    EXPECT_EQ(w.workspace->selected()->path(), QStringLiteral("docs/spec.md"));

    // A rescan that lists the folders anew keeps the chosen row.
    w.put("more/a.txt", "a");
    w.workspace->refresh();
    w.settled();
    EXPECT_TRUE(row("folder:more").isValid());
    EXPECT_EQ(chosen(), QStringLiteral("folder:.plans/tasks"));
    EXPECT_EQ(w.workspace->selectedFolder(), QStringLiteral(".plans/tasks"));

    w.workspace->setSelectedFolder(std::nullopt);
    EXPECT_EQ(chosen(), std::nullopt);
}

// Takes the button's place from specRowLayout and clicks there, so the test needs no fixed pixel
// position.
TEST_F(FolderListViewTest, PlansButtonOfAComponentSpecSetsItUp)
{
    const QModelIndex docs = row("spec:docs/spec.md");
    const SpecFile spec = *w.workspace->spec(QStringLiteral("docs/spec.md"));
    const QRect button = FolderRowDelegate::specRowLayout(view->rows().visualRect(docs), spec, view->rows().font()).plansButton;
    ASSERT_FALSE(button.isEmpty());
    // The repo's own spec has an empty dir, for which specOffersPlansFolder is false, so its row
    // must have no button.
    EXPECT_TRUE(FolderRowDelegate::specRowLayout(view->rows().visualRect(row("spec:spec.md")), *w.workspace->spec(
                    QStringLiteral("spec.md")), view->rows().font()).plansButton.isEmpty());
    QTest::mouseClick(view->rows().viewport(), Qt::LeftButton, {}, button.center());
    w.settled();
    EXPECT_TRUE(w.exists("docs/.plans"));
    EXPECT_TRUE(row("folder:docs/.plans").isValid());
}

TEST_F(FolderListViewTest, RowsIndentByDepthAndKeepTheCountsRight)
{
    FolderNode folder = *w.workspace->folder(QStringLiteral(".plans/bugs"));
    const QRect rowRect(0, 0, 300, 24);
    const QFont font = view->font();
    folder.hasInstructions = false;
    folder.depth = 0;
    const auto top = FolderRowDelegate::folderRowLayout(rowRect, folder, font);
    folder.depth = 2;
    const auto deep = FolderRowDelegate::folderRowLayout(rowRect, folder, font);
    // Two levels of depth move the symbol 28 pixels to the right, while the counts keep their
    // place.
    EXPECT_EQ(deep.symbol.left() - top.symbol.left(), 28);
    EXPECT_EQ(deep.counts, top.counts);
    EXPECT_LE(deep.name.right(), deep.warning.left() - 4);
    EXPECT_LE(deep.warning.right(), deep.counts.left());
    folder.hasInstructions = true;
    EXPECT_TRUE(FolderRowDelegate::folderRowLayout(rowRect, folder, font).warning.isEmpty());

    const QPixmap drag = FolderRowDelegate::dragImage(folder, font, view->palette(), 1.0);
    // At a scale of 1.0 pixmap pixels equal layout pixels: 4 margin, 16 symbol, 6 gap, the name
    // and 4 margin.
    EXPECT_EQ(drag.width(), 4 + 16 + 6 + QFontMetrics(font).horizontalAdvance(folder.name) + 4);
    // It shows the kind symbol in the kind's colour.
    const QImage image = drag.toImage();
    const QColor red = paletteColor(PaletteRole::red, view->palette());
    // The search covers columns 0 to 19, the margin and symbol of that sum, and stops at the first
    // exact match.
    bool sawSymbol = false;
    for (int y = 0; y < image.height() && !sawSymbol; ++y)
        for (int x = 0; x < 4 + 16 && !sawSymbol; ++x) sawSymbol = image.pixelColor(x, y) == red;
    EXPECT_TRUE(sawSymbol);
}

// With other folders hidden, notes drops out and only the spec's rows remain, which is the state
// in which the overlay must show.
TEST(FolderListOverlay, ShowsWithoutFoldersAndMakesOne)
{
    FolderWindow w(FolderWindow::Start::empty);
    w.put("spec.md", "# Product\n");
    w.put("notes/a.txt", "a");
    w.settings().setShowOtherFolders(false);
    w.open();
    FolderListView view(*w.assistant, {});
    view.resize(300, 400);
    view.show();
    EXPECT_TRUE(view.emptyOverlay().isVisible()) << "spec rows don't hide the overlay";
    EXPECT_TRUE(view.rows().geometry().contains(view.emptyOverlay().geometry().center()));
    auto* button = view.emptyOverlay().findChild<QPushButton*>(QStringLiteral("newAgendoFolder"));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("New Agendo Folder…"));
    // The scripted answer has to be ready before the click that asks for it.
    w.dialogs.answerNewFolder(NewFolderChoice{QStringLiteral("work"), FolderKind::tasks, false});
    button->click();
    w.settled();
    EXPECT_EQ(w.dialogs.shownNewFolders().size(), 1);
    EXPECT_FALSE(w.dialogs.shownNewFolders().first().parent);
    EXPECT_TRUE(w.exists("work/.agendo.toml"));
    EXPECT_FALSE(view.emptyOverlay().isVisible());
}

// One repo state and what the set-up banner must show for it. The two texts are read only when
// setupShown is true, so the case with both present leaves them empty.
struct BannerCase {
    const char* why;
    std::vector<std::pair<std::string, std::string>> files;
    bool setupShown;
    const char* setupText;
    const char* setupButton;
};

TEST(SidebarBanners, SetupBannerPerRepoState)
{
    const BannerCase cases[] = {
        {"spec, no agendo folder", {{"spec.md", "# A\n"}}, true, "No agendo folder yet.", "Set Up"},
        {"agendo folder, no spec", {{"plans/.agendo.toml", "kind = \"bugs\"\n"}}, true, "No spec.md yet.", "Add spec.md"},
        {"neither", {{"notes/a.txt", "a"}}, true, "No spec.md or agendo folder yet.", "Set Up"},
        {"both", {{"spec.md", "# A\n"}, {".plans/.agendo.toml", "kind = \"mixed\"\n"}}, false, "", ""},
    };
    for (const BannerCase& c : cases) {
        FolderWindow w(FolderWindow::Start::empty);
        for (const auto& [path, text] : c.files) w.put(path, text);
        // Declared after the window so that it goes first and takes the banner, its child, with
        // it; the banner holds a reference to the workspace.
        QWidget sidebar;
        auto* banner = new SetupBanner(w.open(), &sidebar);
        // isVisible() is true only when the parents are shown as well, so the sidebar is shown
        // before the check.
        sidebar.show();
        EXPECT_EQ(banner->isVisible(), c.setupShown) << c.why;
        if (!c.setupShown) continue;
        EXPECT_EQ(banner->caption().text(), QString::fromUtf8(c.setupText)) << c.why;
        EXPECT_EQ(banner->actionButton().text(), QString::fromUtf8(c.setupButton)) << c.why;
        EXPECT_EQ(banner->actionButton().accessibleName(), QString::fromUtf8(c.setupButton));
        EXPECT_EQ(banner->hideButton().accessibleName(), QStringLiteral("Hide"));
    }
}

// Starts with an agendo folder and no spec, so the click has only spec.md to create; the tooltip
// says so in advance and no second agendo folder appears. The banner must be gone once the refresh
// is applied.
TEST(SidebarBanners, SetUpCreatesWhatIsMissingAndTheBannerGoes)
{
    FolderWindow w(FolderWindow::Start::empty);
    w.put("plans/.agendo.toml", "kind = \"bugs\"\n");
    QWidget sidebar;
    auto* banner = new SetupBanner(w.open(), &sidebar);
    sidebar.show();
    EXPECT_EQ(banner->actionButton().toolTip(), QStringLiteral("Creates spec.md at the top of the repo (what you are building)."));
    banner->actionButton().click();
    w.settled();
    EXPECT_TRUE(w.exists("spec.md"));
    EXPECT_FALSE(w.exists(".plans")) << "an agendo folder was there already";
    EXPECT_FALSE(banner->isVisible());
}

// Both workspaces share one settings object through the same context, so hiding the first banner
// must be kept apart by repo or the second would go as well.
TEST(SidebarBanners, HidingIsPerRepo)
{
    FolderWindow w(FolderWindow::Start::empty);
    w.put("spec.md", "# A\n");
    TempFolder other;
    other.put("spec.md", "# B\n");
    auto second = Workspace::open(qPath(other.path()), w.context());
    // w.settled() waits only for the window's own workspace, so the second one is waited for here.
    ASSERT_TRUE(waitForRefreshes(*second));
    QWidget sidebar;
    auto* first = new SetupBanner(w.open(), &sidebar);
    auto* next = new SetupBanner(*second, &sidebar);
    sidebar.show();
    ASSERT_TRUE(first->isVisible());
    first->hideButton().click();
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(next->isVisible());
}

// Runs once per answer, each time on a new repo, since the move changes the files.
TEST(SidebarBanners, PlansMigrationMovesOrHides)
{
    for (const bool move : {true, false}) {
        FolderWindow w(FolderWindow::Start::empty);
        w.put("spec.md", "# A\n");
        w.put("plans/.agendo.toml", "kind = \"mixed\"\n");
        w.put("plans/bugs/.agendo.toml", "kind = \"bugs\"\n");
        QWidget sidebar;
        auto* banner = new PlansMigrationBanner(w.open(), &sidebar);
        sidebar.show();
        ASSERT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->caption().text(), QStringLiteral("Move plans/ to .plans?"));
        EXPECT_EQ(banner->actionButton().accessibleName(), QStringLiteral("Move"));
        if (move) {
            banner->actionButton().click();
            w.settled();
            EXPECT_TRUE(w.exists(".plans/bugs/.agendo.toml"));
            EXPECT_FALSE(w.exists("plans"));
        } else {
            banner->hideButton().click();
            // The folder menu still offers the move.
            EXPECT_TRUE(canMigratePlans(*w.workspace, *w.workspace->folder(QStringLiteral("plans"))));
        }
        EXPECT_FALSE(banner->isVisible()) << (move ? "after the move" : "after hiding");
    }
}

// The banner's condition holds from the start, yet without a parent it stays hidden. Its place in
// topLevelWidgets() shows that it would have opened as a window.
TEST(SidebarBanners, ABannerMadeWithoutParentNeverOpensAWindow)
{
    FolderWindow w(FolderWindow::Start::empty);
    w.put("spec.md", "# A\n");
    QWidget sidebar;
    auto* banner = new SetupBanner(w.open());
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(QApplication::topLevelWidgets().contains(banner));
    // The new parent triggers a ParentChange event, which applies the remembered state; from here
    // on the sidebar also owns the banner.
    banner->setParent(&sidebar);
    sidebar.show();
    EXPECT_TRUE(banner->isVisible());
}

}  // namespace
}  // namespace agendo::ui::test
