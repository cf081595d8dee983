// The folder and spec menus over a copy of the demo repo with a few more
// folders: which entries each kind of folder gets, when they are enabled,
// the kind choice, and where reveal and copy point.
#include "folder_fixtures.h"
#include "menu_description.h"

#include "model/document.h"
#include "model/plans_migration.h"
#include "views/folders/folder_menus.h"

namespace agendo::ui::test {
namespace {

// The id in the front matter repeats the name of the file the text is later written to,
// BUG-odd-one-1AB2.md, and its type is at odds with the features folder it lands in.
const std::string bugText = "---\nid: BUG-odd-one-1AB2\ntype: bug\ntitle: Odd one\nstatus: open\n---\n\n# Odd one\n";

class FolderMenusTest : public testing::Test {
protected:
    // Everything is written before open(), so the tests can look these folders up at once without
    // a refresh of their own.
    FolderMenusTest()
    {
        // A legacy top-level plans beside .plans, a component's plans, a
        // folder whose name only begins like plans, and a component with a spec.
        w.put("plans/.agendo.toml", "kind = \"features\"\nformat = 1\n");
        // The marker alone makes this an agendo folder of kind features. Nothing creates
        // app/.plans, which is why this folder is offered the move there while the top-level
        // plans, with .plans already beside it, is not.
        w.put("app/plans/.agendo.toml", "kind = \"features\"\nformat = 1\n");
        // It gets no marker file, so it stays an ordinary folder although its name starts with
        // plans.
        w.put("plans-old/notes.txt", "old\n");
        w.put("docs/spec.md", "# Docs\n");
        w.open();
    }

    // Looks the folder up in the workspace at each call. An unlisted path fails the test but still
    // returns an empty node, so the remaining checks run instead of dereferencing null. Tests that
    // rescan call this again afterwards rather than keep the reference.
    const FolderNode& folder(const char* relPath)
    {
        const FolderNode* found = w.workspace->folder(QString::fromUtf8(relPath));
        EXPECT_TRUE(found) << relPath << " is not listed";
        // Static because a reference to it leaves the function.
        static FolderNode none;
        return found ? *found : none;
    }

    FolderWindow w;
};

// Builds a node by hand for a path that need not exist on disk. ".plans/bugs/archive" gives the
// name "archive", the parent ".plans/bugs" and depth 2, its two slashes.
FolderNode made(const QString& relPath, bool agendo)
{
    FolderNode folder;
    folder.relPath = relPath;
    folder.name = relPath.section(u'/', -1);
    const qsizetype slash = relPath.lastIndexOf(u'/');
    // A top-level path has no slash, so lastIndexOf gives -1 and the parent keeps its default
    // value.
    if (slash > 0) folder.parent = relPath.left(slash);
    folder.depth = quint32(relPath.count(u'/'));
    folder.isAgendo = agendo;
    return folder;
}

TEST_F(FolderMenusTest, InsideAnAgendoFolderNeedsTheSlash)
{
    // The agendo folder itself does not count as inside, and a longer name such as ".plans-x" must
    // not match ".plans" by its first letters. Depth makes no difference: ".plans/bugs/deep/er" is
    // inside although no such folder was made. Each node is built with the agendo flag off, so the
    // answer has to come from the path and the workspace.
    const std::pair<const char*, bool> cases[] = {
        {"plans-old", false}, {"plans", false},        {".plans", false},           {".plans/bugs", true},
        {".plans-x", false},  {"app/plans/x", true},   {"app", false},              {".plans/bugs/deep/er", true},
    };
    for (const auto& [path, inside] : cases)
        EXPECT_EQ(isInsideAgendo(*w.workspace, made(QString::fromUtf8(path), false)), inside) << path;
}

TEST_F(FolderMenusTest, FolderMenuPerFolderState)
{
    const QString kinds = QStringLiteral("Kind > Features | Bugs | Tasks | Mixed");
    // Marks the checked kind in the one-line form of the submenu: "Bugs" gives "Kind > Features |
    // Bugs * | Tasks | Mixed". The replacement works on a copy, and each kind name occurs once in
    // the line, so one star is added.
    const auto kindsWith = [&](const char* current) {
        QString line = kinds;
        return line.replace(QString::fromUtf8(current), QString::fromUtf8(current) + QStringLiteral(" *"));
    };
    // The start shared by the menus of the agendo folders below, whatever their kind. Ordinary
    // folders get none of these entries.
    const QStringList newItems{"New Feature…", "New Bug…", "New Task…", "-"};
    const QString reveal = QStringLiteral("Reveal in File Manager");
    struct Case {
        const char* why;
        FolderNode folder;
        QStringList expected;
    };
    // Refreshes write instruction files into every agendo folder.
    FolderNode uninstructed = folder(".plans/tasks");
    // This is a copy of the workspace's node, so the change stays in this test. The menu has to
    // follow the node it is handed, not look the folder up again.
    uninstructed.hasInstructions = false;
    FolderNode other = folder(".plans/tasks");
    // The submenu has no entry for this kind, so the expected line carries no star.
    other.kind = FolderKind::other;
    // In the expected lines "-" is a divider, "(off)" a disabled entry and "*" a checked one.
    // Entries come in two ways: a move that makes no sense is left out, while a spec that can't be
    // added stays listed but disabled. The archive folder exists only as a made node, which is
    // enough for the menu.
    const Case cases[] = {
        {"a sub-folder moves to the top; its kind is checked", folder(".plans/bugs"),
         newItems + QStringList{kindsWith("Bugs"), "Assign Missing IDs", "Update Agent Instructions", "-",
                                "New Agendo Folder Inside…", "Move to Top Level", "-", reveal}},
        {"a top-level folder has no move to the top", folder(".plans"),
         newItems + QStringList{kindsWith("Mixed"), "Assign Missing IDs", "Update Agent Instructions", "-",
                                "New Agendo Folder Inside…", "-", reveal}},
        {"without instructions the entry writes them", uninstructed,
         newItems + QStringList{kindsWith("Tasks"), "Assign Missing IDs", "Write Agent Instructions", "-",
                                "New Agendo Folder Inside…", "Move to Top Level", "-", reveal}},
        {"kind other: no kind is checked", other,
         newItems + QStringList{kinds, "Assign Missing IDs", "Update Agent Instructions", "-",
                                "New Agendo Folder Inside…", "Move to Top Level", "-", reveal}},
        {"a top-level plans beside an existing .plans can't move there", folder("plans"),
         newItems + QStringList{kindsWith("Features"), "Assign Missing IDs", "Update Agent Instructions", "-",
                                "New Agendo Folder Inside…", "-", reveal}},
        {"a component's plans moves to .plans beside it", folder("app/plans"),
         newItems + QStringList{kindsWith("Features"), "Assign Missing IDs", "Update Agent Instructions", "-",
                                "New Agendo Folder Inside…", "Move to Top Level", "Move to app/.plans", "-", reveal}},
        {"an ordinary folder offers a spec and set-up", folder("plans-old"),
         {"Make Agendo Folder", "New Agendo Folder Inside…", "-", "Add spec.md",
          "Set Up as Component (spec.md and plans)", "-", reveal}},
        {"a folder with a spec of its own", folder("docs"),
         {"Make Agendo Folder", "New Agendo Folder Inside…", "-", "Add spec.md (off)",
          "Set Up as Component (spec.md and plans)", "-", reveal}},
        {"a folder inside an agendo folder", made(QStringLiteral(".plans/bugs/archive"), false),
         {"Make Agendo Folder", "New Agendo Folder Inside…", "-", "Add spec.md (off)",
          "Set Up as Component (spec.md and plans) (off)", "-", reveal}},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(folderMenu(*w.workspace, c.folder)), c.expected) << c.why;
}

TEST_F(FolderMenusTest, RevealShowsTheFolderInTheRepo)
{
    // The node holds a path relative to the repo, while the file manager has to be given the full
    // one, hence the root in the expected value.
    const QList<MenuEntry> menu = folderMenu(*w.workspace, folder("plans-old"));
    findEntry(menu, QStringLiteral("Reveal in File Manager"))->action();
    EXPECT_EQ(w.revealed, QStringList{w.root() + QStringLiteral("/plans-old")});
}

TEST_F(FolderMenusTest, KindChoiceRescansOrReportsTheRefusal)
{
    // The menu is a temporary that is gone at the end of this statement, so the children are
    // copied out of it here and not reached through a kept entry.
    const QList<MenuEntry> tasks = findEntry(folderMenu(*w.workspace, folder(".plans/tasks")), QStringLiteral("Kind"))->children;
    findEntry(tasks, QStringLiteral("Mixed"))->action();
    // The new kind shows up through a rescan, which has to finish before the folder is looked up
    // again.
    w.settled();
    EXPECT_EQ(folder(".plans/tasks").kind, FolderKind::mixed);
    EXPECT_TRUE(w.workspace->lastError().isEmpty()) << w.workspace->lastError().toStdString();

    // A bug among the features: the folder has to stay mixed.
    w.put(".plans/features/BUG-odd-one-1AB2.md", bugText);
    // The bug went straight to disk, so a scan is asked for and waited out before the menu is
    // built. It also leaves the workspace idle, which the check on isRefreshing below depends on.
    w.workspace->refresh();
    w.settled();
    const QList<MenuEntry> features =
        findEntry(folderMenu(*w.workspace, folder(".plans/features")), QStringLiteral("Kind"))->children;
    findEntry(features, QStringLiteral("Features"))->action();
    // Checked straight after the action, without waiting: a scan started by a refused choice would
    // still be running here.
    EXPECT_FALSE(w.workspace->isRefreshing());
    EXPECT_TRUE(w.workspace->lastError().contains(QStringLiteral("so it has to stay mixed.")))
        << w.workspace->lastError().toStdString();
}

TEST_F(FolderMenusTest, SpecMenuPerSpec)
{
    const QStringList tail{"-", "Export as PDF…", "Reveal in File Manager", "Copy Path"};
    struct Case {
        const char* why;
        SpecFile spec;
        QStringList expected;
    };
    // The specs are plain values, and the same spec.md appears with and without agendo folders, so
    // the menu must go by the flag it is given. Only a component's entry names its folder; the
    // repo's own spec has an empty one.
    const Case cases[] = {
        {"the repo's spec with agendo folders", {"spec.md", "", "Demo", true}, QStringList{"Open", "Complete with AI"} + tail},
        {"the repo's spec without", {"spec.md", "", "Demo", false},
         QStringList{"Open", "Complete with AI", "Create Plans Folder"} + tail},
        {"a component spec without", {"docs/spec.md", "docs", "Docs", false},
         QStringList{"Open", "Complete with AI", "Create Plans Folder in “docs”"} + tail},
        {"a component spec with", {"app/spec.md", "app", "App", true}, QStringList{"Open", "Complete with AI"} + tail},
    };
    // The export callback is left empty, and the export entry is expected to be enabled all the
    // same.
    for (const Case& c : cases) EXPECT_EQ(describe(specMenu(*w.assistant, c.spec, {})), c.expected) << c.why;
}

TEST_F(FolderMenusTest, SpecMenuActions)
{
    const SpecFile* docs = w.workspace->spec(QStringLiteral("docs/spec.md"));
    ASSERT_TRUE(docs);
    EXPECT_FALSE(docs->hasAgendoFolder);
    QStringList exported;
    // The callback keeps a reference to the list, so the list is declared before the menu and
    // outlives it.
    const QList<MenuEntry> menu = specMenu(*w.assistant, *docs, [&](const QString& path) { exported.append(path); });
    findEntry(menu, QStringLiteral("Copy Path"))->action();
    // The copied path is relative to the repo, unlike the full path that reveal gets below.
    EXPECT_EQ(w.copied, QStringLiteral("docs/spec.md"));
    findEntry(menu, QStringLiteral("Reveal in File Manager"))->action();
    EXPECT_EQ(w.revealed, QStringList{w.root() + QStringLiteral("/docs/spec.md")});
    findEntry(menu, QStringLiteral("Export as PDF…"))->action();
    EXPECT_EQ(exported, QStringList{"docs/spec.md"});
    findEntry(menu, QStringLiteral("Open"))->action();
    ASSERT_TRUE(w.workspace->selected());
    EXPECT_EQ(w.workspace->selected()->path(), QStringLiteral("docs/spec.md"));
    // This runs last because it changes the repo and brings a rescan. The spec is then looked up
    // anew instead of being read through the earlier pointer.
    findEntry(menu, QStringLiteral("Create Plans Folder in “docs”"))->action();
    w.settled();
    EXPECT_TRUE(w.exists("docs/.plans"));
    EXPECT_TRUE(w.workspace->spec(QStringLiteral("docs/spec.md"))->hasAgendoFolder);
}

}  // namespace
}  // namespace agendo::ui::test
