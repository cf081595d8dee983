// The item and bulk menus over the demo repo: which entries each kind of item
// gets, how they read, when they are enabled and checked, and what a few do.
#include "assistant_fixtures.h"
#include "menu_description.h"

#include "kit/desktop_hooks.h"
#include "model/document.h"
#include "views/item/item_menus.h"

#include <QMenu>

namespace agendo::ui::test {
namespace {

class ItemMenusTest : public AssistantFixture {
protected:
    // Undoes the hooks that some tests below install, since those write into locals of the test.
    ~ItemMenusTest() override { resetDesktopHooks(); }
};

// The cases fill this by position, so a change in the field order changes their meaning. An
// optional left out stays unset on the item, which is not the same as false, though in the menus
// below an item with `approved` unset and one with false both offer approval.
struct ItemSpec {
    QString mdPath{};
    QString folder{};
    std::optional<ItemType> type{};
    std::optional<QString> status{};
    std::optional<QString> priority{};
    std::optional<QString> id{};
    bool itemDir = false;
    std::optional<bool> approved{};
    std::optional<bool> verified{};
};

ItemSummary summary(const ItemSpec& spec)
{
    ItemSummary item;
    item.mdPath = spec.mdPath;
    item.folder = spec.folder;
    item.itemType = spec.type;
    item.status = spec.status;
    item.priority = spec.priority;
    item.id = spec.id;
    // The item folder is the path without its last part: `.plans/bugs/BUG-x.md` gives
    // `.plans/bugs`. The flag decides, not the file name, so any path can play an item in a folder
    // of its own.
    if (spec.itemDir) item.itemDir = spec.mdPath.section(QLatin1Char('/'), 0, -2);
    item.approved = spec.approved;
    item.verified = spec.verified;
    item.hasFrontMatter = true;
    item.title = QStringLiteral("T");
    return item;
}

const QString features = QStringLiteral(".plans/features");
const QString bugs = QStringLiteral(".plans/bugs");
const QString tasks = QStringLiteral(".plans/tasks");
const QString featureStatuses = QStringLiteral("proposed | planned | in-progress | partial | done | dropped");
const QString bugStatuses = QStringLiteral("open | confirmed | in-progress | fixed | verified | wont-fix | duplicate");

// Gives the list as describe() writes it with one entry checked: `low | medium` with medium
// becomes `low | medium *`. Whole words are compared, and a word not in the list changes nothing.
QString marked(QString list, const QString& word)
{
    QStringList words = list.split(QStringLiteral(" | "));
    for (QString& each : words)
        if (each == word) each += QStringLiteral(" *");
    return words.join(QStringLiteral(" | "));
}

const QString priorityWords = QStringLiteral("low | medium | high | critical");

TEST_F(ItemMenusTest, ItemMenuPerItemState)
{
    // A second file with the id of BUG-brave-otter makes both duplicates.
    repo_.put(".plans/bugs/BUG-copy.md", read(".plans/bugs/BUG-brave-otter-7K2M.md"));
    // The copy must be in the repo before this. The check that follows makes sure the duplicate
    // was noticed, so that a missing "Give It a New ID" below can't be blamed on the setup.
    open();
    ASSERT_FALSE(workspace->duplicates().isEmpty());
    struct Case {
        const char* name;
        ItemSpec item;
        QStringList expected;
    };
    const QString tail1 = QStringLiteral("Export as PDF…");
    const QString tail2 = QStringLiteral("Reveal in File Manager");
    // In the expected lines `-` is a divider, `>` leads to a submenu's entries and ` *` marks a
    // checked one. Without a type there is no approval, status or priority. With one, Move To
    // offers only the folders that take the type, leaving out the item's own. A bug counts as
    // verified by its status or by its field. Where there is neither an id to copy nor a file to
    // convert, the two dividers stand side by side.
    const Case cases[] = {
        {"an untyped single file goes to every other agendo folder",
         {features + "/notes.md", features},
         {"Open", "Complete with AI", "Move To > .plans | .plans/bugs | .plans/tasks", "-", "Convert to Item Folder", "-",
          tail1, tail2}},
        {"a feature in a folder of its own: only the mixed folder takes it; no id, nothing to copy",
         {features + "/FEAT-quiet-lynx-8RT3.md", features, ItemType::feature, "planned", "medium"},
         {"Open", "Complete with AI", "Approve for Implementation", "Status > " + marked(featureStatuses, "planned"),
          "Priority > " + marked(priorityWords, "medium"), "Move To > .plans", "-", "Convert to Item Folder", "-", tail1,
          tail2}},
        {"an item folder can't be converted; its id is copied",
         {features + "/FEAT-sunny-heron-4KQ2-trail-map/README.md", features, ItemType::feature, "done", std::nullopt,
          "FEAT-sunny-heron-4KQ2", true, true},
         {"Open", "Complete with AI", "Withdraw Approval", "Status > " + marked(featureStatuses, "done"),
          "Priority > " + priorityWords, "Move To > .plans", "-", "Copy ID", "-", tail1, tail2}},
        {"a bug by its status verified, verified unset",
         {bugs + "/BUG-lazy-moth-2PX9.md", bugs, ItemType::bug, "verified", "high", "BUG-lazy-moth-2PX9"},
         {"Open", "Complete with AI", "Approve for Implementation", "Mark as Not Verified",
          "Status > " + marked(bugStatuses, "verified"), "Priority > " + marked(priorityWords, "high"),
          "Move To > .plans", "-", "Copy ID", "Convert to Item Folder", "-", tail1, tail2}},
        {"a bug verified by its field, status otherwise; a duplicate gets a new id",
         {bugs + "/BUG-copy.md", bugs, ItemType::bug, "fixed", "low", "BUG-brave-otter-7K2M", false, false, true},
         {"Open", "Complete with AI", "Approve for Implementation", "Mark as Not Verified",
          "Status > " + marked(bugStatuses, "fixed"), "Priority > " + marked(priorityWords, "low"), "Move To > .plans",
          "-", "Copy ID", "Convert to Item Folder", "Give It a New ID", "-", tail1, tail2}},
        {"an open bug, a status outside the vocabulary checks nothing",
         {bugs + "/BUG-x.md", bugs, ItemType::bug, "Open", std::nullopt, std::nullopt, true},
         {"Open", "Complete with AI", "Approve for Implementation", "Mark as Verified", "Status > " + bugStatuses,
          "Priority > " + priorityWords, "Move To > .plans", "-", "-", tail1, tail2}},
        {"a task in the mixed folder goes to the tasks folder only",
         {".plans/TASK-x.md", ".plans", ItemType::task, "todo", "critical", std::nullopt, true},
         {"Open", "Complete with AI", "Approve for Implementation",
          "Status > " + marked(QStringLiteral("todo | in-progress | done | dropped"), "todo"),
          "Priority > " + marked(priorityWords, "critical"), "Move To > .plans/tasks", "-", "-", tail1, tail2}},
    };
    // The export callback is left empty; the entry is listed all the same, and nothing here
    // triggers it.
    for (const Case& c : cases)
        EXPECT_EQ(describe(itemMenu(*assistant, summary(c.item), {})), c.expected) << c.name;
}

TEST_F(ItemMenusTest, NoMoveToWhenNoOtherFolderTakesTheItem)
{
    // Turns the `.plans` folder, which takes a feature in the cases above, into one for tasks. As
    // no other folder is left for the feature, the whole submenu must be gone, not shown empty.
    // The file has to be there before open().
    repo_.put(".plans/.agendo.toml", "kind = \"tasks\"\nformat = 6\n");
    open();
    const QList<MenuEntry> menu =
        itemMenu(*assistant, summary({features + "/FEAT-quiet-lynx-8RT3.md", features, ItemType::feature, "planned"}), {});
    EXPECT_FALSE(findEntry(menu, QStringLiteral("Move To"))) << describe(menu).join('\n').toStdString();
}

TEST(FolderTakes, KindsAndTypes)
{
    const std::optional<ItemType> untyped;
    const FolderKind kinds[] = {FolderKind::features, FolderKind::bugs, FolderKind::tasks, FolderKind::mixed,
                                FolderKind::other};
    // Rows: untyped, feature, bug, task; columns: the kinds above.
    const std::array<std::optional<ItemType>, 4> types{untyped, ItemType::feature, ItemType::bug, ItemType::task};
    // Rows and columns are positions in `types` and `kinds`, so the three must be kept in step.
    // Each type goes to its own folder and to the mixed one; the `other` kind takes only untyped
    // files, and those go anywhere.
    const bool takes[4][5] = {{true, true, true, true, true},
                              {true, false, false, true, false},
                              {false, true, false, true, false},
                              {false, false, true, true, false}};
    for (size_t t = 0; t < types.size(); ++t)
        for (size_t k = 0; k < std::size(kinds); ++k) EXPECT_EQ(folderTakes(kinds[k], types[t]), takes[t][k]) << t << "," << k;
}

TEST_F(ItemMenusTest, CompleteWithAIIsOffWhileTheAssistantRuns)
{
    open();
    const ItemSummary item = summary({features + "/FEAT-quiet-lynx-8RT3.md", features, ItemType::feature});
    feed(AssistantEvent::Started{"chat"});
    // The menu is built anew for each check: an entry's `enabled` is set when the menu is made, so
    // an earlier menu wouldn't show the change.
    EXPECT_FALSE(findEntry(itemMenu(*assistant, item, {}), QStringLiteral("Complete with AI"))->enabled);
    feed(AssistantEvent::Finished{false});
    EXPECT_TRUE(findEntry(itemMenu(*assistant, item, {}), QStringLiteral("Complete with AI"))->enabled);
}

TEST_F(ItemMenusTest, CompleteWithAIOpensTheItemOnlyWhenItIsNotSelected)
{
    open();
    Document* selected = workspace->open(featurePath, true);
    ASSERT_TRUE(selected);
    const ItemSummary feature = summary({featurePath, features, ItemType::feature});
    // The feature is already selected, so the action must start the assistant without a new tab or
    // another selection.
    findEntry(itemMenu(*assistant, feature, {}), QStringLiteral("Complete with AI"))->action();
    EXPECT_EQ(workspace->tabs().size(), 1);
    EXPECT_EQ(workspace->selected(), selected);
    EXPECT_TRUE(assistant->isRunning());
    // The second start needs an idle assistant, because the entry is off during a run.
    waitUntilIdle();

    const QString bug = QStringLiteral(".plans/bugs/BUG-brave-otter-7K2M.md");
    // The bug has no tab yet. This time the action has to open and select it, which takes the tabs
    // from one to two.
    findEntry(itemMenu(*assistant, summary({bug, bugs, ItemType::bug}), {}), QStringLiteral("Complete with AI"))->action();
    ASSERT_TRUE(workspace->selected());
    EXPECT_EQ(workspace->selected()->path(), bug);
    EXPECT_EQ(workspace->tabs().size(), 2);
    waitUntilIdle();
}

TEST_F(ItemMenusTest, ItemMenuActionsReachTheWorkspace)
{
    open();
    workspace->setSelectedFolder(bugs);
    const QString bug = QStringLiteral(".plans/bugs/BUG-brave-otter-7K2M.md");
    ItemSummary item = summary({bug, bugs, ItemType::bug, "open", "high", "BUG-brave-otter-7K2M"});
    QStringList copied;
    QList<QStringList> revealed;
    desktopHooks().copyText = [&](const QString& text) { copied.append(text); };
    desktopHooks().reveal = [&](const QStringList& paths) { revealed.append(paths); };
    QStringList exported;
    const QList<MenuEntry> menu = itemMenu(*assistant, item, [&](const QString& path) { exported.append(path); });
    findEntry(menu, QStringLiteral("Copy ID"))->action();
    findEntry(menu, QStringLiteral("Reveal in File Manager"))->action();
    findEntry(menu, QStringLiteral("Export as PDF…"))->action();
    EXPECT_EQ(exported, QStringList{bug}) << "the item's file, not the selected document";
    // Approval and status are changed first and the move comes last, as the menu was built with
    // the path the file has before it.
    findEntry(menu, QStringLiteral("Approve for Implementation"))->action();
    findEntry(findEntry(menu, QStringLiteral("Status"))->children, QStringLiteral("confirmed"))->action();
    findEntry(findEntry(menu, QStringLiteral("Move To"))->children, QStringLiteral(".plans"))->action();
    EXPECT_EQ(copied, QStringList{"BUG-brave-otter-7K2M"});
    // One call with one path: the outer list counts the calls, the inner one holds the paths of a
    // call.
    EXPECT_EQ(revealed, QList<QStringList>{{qPath(file(bug))}});
    // Reading from the new place proves the move; the two searches show that both edits went along
    // with it.
    const std::string moved = read(".plans/BUG-brave-otter-7K2M.md");
    EXPECT_NE(moved.find("approved: yes"), std::string::npos) << moved;
    EXPECT_NE(moved.find("status: confirmed"), std::string::npos) << moved;
}

TEST_F(ItemMenusTest, BulkMenuPerSelection)
{
    open();
    struct Case {
        const char* name;
        QList<ItemSpec> items;
        QStringList expected;
    };
    const QString tail = QStringLiteral("Reveal in File Manager");
    // Only typed items count for approval and priority, and only bugs for verification, whose two
    // entries are missing when there is no bug. A priority is checked when all the typed items
    // share it: two bugs at medium win over the untyped file's high, while low, high and low check
    // nothing. A count of zero switches an entry off, and the noun follows the number, as in 1 Bug
    // and 0 Bugs. One id is enough for Copy IDs, even from an untyped item.
    const Case cases[] = {
        {"two tasks and a bug: verification counts the bug, approval all three",
         {{tasks + "/a.md", tasks, ItemType::task, "todo", "low", "TASK-a"},
          {tasks + "/b.md", tasks, ItemType::task, "todo", "high", "TASK-b"},
          {bugs + "/c.md", bugs, ItemType::bug, "open", "low", "BUG-c"}},
         {"Approve 3 Items for Implementation", "Withdraw Approval for 0 Items (off)", "Mark 1 Bug as Verified",
          "Mark 0 Bugs as Not Verified (off)", "Priority > " + priorityWords, "-", "Copy IDs", tail}},
        {"untyped items only; one id is enough to copy",
         {{features + "/a.md", features, {}, {}, {}, "X-1"}, {features + "/b.md", features}},
         {"Approve 0 Items for Implementation (off)", "Withdraw Approval for 0 Items (off)",
          "Priority (off) > " + priorityWords, "-", "Copy IDs", tail}},
        {"one of each approval; verified bugs both ways; one shared priority",
         {{bugs + "/a.md", bugs, ItemType::bug, "verified", "medium", {}, false, true},
          {bugs + "/b.md", bugs, ItemType::bug, "fixed", "medium"},
          {features + "/c.md", features, {}, {}, "high"}},
         {"Approve 1 Item for Implementation", "Withdraw Approval for 1 Item", "Mark 1 Bug as Verified",
          "Mark 1 Bug as Not Verified", "Priority > " + marked(priorityWords, "medium"), "-", "Copy IDs (off)", tail}},
        {"all approved, all verified",
         {{bugs + "/a.md", bugs, ItemType::bug, "verified", {}, {}, false, true},
          {bugs + "/b.md", bugs, ItemType::bug, "fixed", {}, {}, false, true, true}},
         {"Approve 0 Items for Implementation (off)", "Withdraw Approval for 2 Items", "Mark 0 Bugs as Verified (off)",
          "Mark 2 Bugs as Not Verified", "Priority > " + priorityWords, "-", "Copy IDs (off)", tail}},
    };
    for (const Case& c : cases) {
        QList<ItemSummary> items;
        for (const ItemSpec& spec : c.items) items.append(summary(spec));
        EXPECT_EQ(describe(bulkMenu(*assistant, items)), c.expected) << c.name;
    }
}

TEST_F(ItemMenusTest, BulkCopyAndRevealKeepListOrder)
{
    open();
    QStringList copied;
    QList<QStringList> revealed;
    desktopHooks().copyText = [&](const QString& text) { copied.append(text); };
    desktopHooks().reveal = [&](const QStringList& paths) { revealed.append(paths); };
    // The order is neither by name nor by id: b comes before a, and an item without an id lies
    // between them. Sorting the list or dropping the middle item would show.
    const QList<ItemSummary> items{summary({tasks + "/b.md", tasks, ItemType::task, {}, {}, "TASK-b"}),
                                   summary({tasks + "/none.md", tasks}),
                                   summary({tasks + "/a.md", tasks, {}, {}, {}, "TASK-a"})};
    const QList<MenuEntry> menu = bulkMenu(*assistant, items);
    findEntry(menu, QStringLiteral("Copy IDs"))->action();
    findEntry(menu, QStringLiteral("Reveal in File Manager"))->action();
    // The ids go out as one text, a line each, and none.md adds no empty line. Reveal doesn't
    // depend on ids and gets all three paths in one call.
    EXPECT_EQ(copied, QStringList{"TASK-b\nTASK-a"});
    EXPECT_EQ(revealed, (QList<QStringList>{{qPath(file(tasks + "/b.md")), qPath(file(tasks + "/none.md")),
                                             qPath(file(tasks + "/a.md"))}}));
}

TEST_F(ItemMenusTest, RenderedMenuMirrorsTheEntries)
{
    open();
    const QList<MenuEntry> entries =
        itemMenu(*assistant, summary({featurePath, features, ItemType::feature, "planned", {}, "FEAT-quiet-lynx-8RT3"}), {});
    QMenu menu;
    addEntries(menu, entries);
    const QList<QAction*> actions = menu.actions();
    // The loop indexes both lists with the same `i`, so unequal sizes must end the test here.
    ASSERT_EQ(actions.size(), entries.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(actions[i]->isSeparator(), entries[i].kind == MenuEntry::Kind::divider);
        if (entries[i].kind != MenuEntry::Kind::divider) {
            EXPECT_EQ(actions[i]->text(), entries[i].title);
        }
        EXPECT_EQ(actions[i]->isEnabled(), entries[i].enabled) << entries[i].title.toStdString();
    }
    // For an action without a submenu menu() is null. If no Status submenu is found, the check
    // below ends the test before `status` is used.
    QMenu* status = nullptr;
    for (QAction* action : actions)
        if (action->text() == QStringLiteral("Status")) status = action->menu();
    ASSERT_TRUE(status);
    QStringList checked;
    for (QAction* action : status->actions())
        if (action->isChecked()) checked.append(action->text());
    EXPECT_EQ(checked, QStringList{"planned"});
}

}  // namespace
}  // namespace agendo::ui::test
