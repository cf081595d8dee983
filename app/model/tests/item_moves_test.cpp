/*
 * Covers the operations that move or rewrite existing items and folders: move, convert, renumber,
 * fix duplicates, assign ids, write instructions and adopt. They share one order: unsaved text is
 * saved first, the core changes the files, and then the open tab follows to the new path and text
 * as the same Document. Some work finishes on a worker thread, so those tests wait for a signal,
 * for a condition or for settled() before they look at the result. Success shows as a flashed
 * message and refusal as the workspace's last error, and tests check that the wrong one of the two
 * stays away.
 */
#include "model/item_creation.h"
#include "model/item_moves.h"
#include "operation_fixtures.h"

#include <QTest>
#include <QThreadPool>

namespace agendo::ui::test {
namespace {

class ItemMovesTest : public OperationTest {
protected:
    // A second features folder the fixture's features can move into.
    void addFeaturesFolder()
    {
        // The marker file is what makes a plain folder one that takes features; the workspace
        // learns of it through the rescan.
        fixture.repoFolder().put("extra/.agendo.toml", markerText("features"));
        rescan();
    }
};

TEST_F(ItemMovesTest, AMovedItemIsSavedFirstAndItsTabFollowsWithItsText)
{
    addFeaturesFolder();
    Document& document = openEdited("plans/FEAT-0001.md", "More.\n");
    // The id belongs to the tab, not to the file, so it shows below that the tab was kept and not
    // closed and opened again.
    const QUuid id = document.id();

    moveItem(*workspace, "plans/FEAT-0001.md", "extra");
    EXPECT_EQ(lastFlash(), "Moved FEAT-0001 to \u201Cextra\u201D.");
    ASSERT_TRUE(exists("extra/FEAT-0001.md"));
    EXPECT_NE(read("extra/FEAT-0001.md").find("More."), std::string::npos);
    ASSERT_EQ(workspace->documentFor("extra/FEAT-0001.md"), &document);
    EXPECT_EQ(document.id(), id);
    EXPECT_FALSE(document.isDirty());
    // A second tab for the new path would mean the old one was left behind.
    EXPECT_EQ(workspace->tabs().size(), 1);
}

TEST_F(ItemMovesTest, MovingAnItemWithoutIdNamesItByTitle)
{
    addFeaturesFolder();
    // There is no id in this front matter, so the message has only the title to name the item by.
    // The move also runs without a rescan after the file is written.
    fixture.repoFolder().put("plans/untitled.md", "---\ntype: feature\ntitle: Dark mode\n---\n");
    moveItem(*workspace, "plans/untitled.md", "extra");
    EXPECT_EQ(lastFlash(), "Moved Dark mode to \u201Cextra\u201D.");
}

TEST_F(ItemMovesTest, MovingIntoItsOwnFolderOrARefusingOneChangesNothing)
{
    Document& document = openEdited("plans/FEAT-0001.md", "More.\n");
    // The target is the folder the item is already in: no move and no message, though the edit is
    // saved all the same.
    moveItem(*workspace, "plans/FEAT-0001.md", "plans");
    EXPECT_TRUE(flashed().isEmpty());
    // Read between the two moves, so it already holds the saved edit. The refused move below must
    // leave exactly these bytes.
    const std::string saved = read("plans/FEAT-0001.md");

    moveItem(*workspace, "plans/FEAT-0001.md", "work/bugs");
    EXPECT_EQ(workspace->lastError(), "\u201Cwork/bugs\u201D holds bugs only; a feature can't go there.");
    EXPECT_TRUE(flashed().isEmpty());
    EXPECT_EQ(document.path(), "plans/FEAT-0001.md");
    // Saved as a move begins, then nothing moved. (The watcher's report of that save comes 300 ms
    // later, sooner than the moves end on a loaded machine: no refresh tells nothing here.)
    EXPECT_NE(saved.find("More."), std::string::npos);
    EXPECT_EQ(read("plans/FEAT-0001.md"), saved);
    EXPECT_FALSE(exists("work/bugs/FEAT-0001.md"));
}

TEST_F(ItemMovesTest, ConvertingAnOpenItemShowsItsReadmeWithoutAMessage)
{
    Document* document = workspace->open("plans/FEAT-0001.md", true);
    // The result is the item's new path, or nothing when the conversion didn't happen.
    const std::optional<QString> converted = convertToFolder(*workspace, "plans/FEAT-0001.md");
    ASSERT_TRUE(converted);
    EXPECT_TRUE(converted->endsWith("/README.md")) << converted->toStdString();
    EXPECT_EQ(document->path(), *converted);
    // Converting rewrites the file as well as moving it, so the tab has to show the text now on
    // disk and not what it had loaded before.
    EXPECT_EQ(document->text(), QString::fromStdString(read(converted->toStdString())));
    EXPECT_TRUE(flashed().isEmpty());
    EXPECT_TRUE(workspace->isFolderItem(*converted));
}

TEST_F(ItemMovesTest, TheConversionOfferAsksAndAnswersWhetherItConverted)
{
    Document* document = workspace->open("plans/FEAT-0001.md", true);
    // The answer is an index into the buttons checked below: 1 is "Cancel" and 0 is "Convert".
    fixture.dialogs().answerAlert(1);
    EXPECT_FALSE(offerConversion(*workspace, *document, "Images are stored in the item's own images folder."));
    const Alert& asked = fixture.dialogs().shownAlerts().last();
    EXPECT_EQ(asked.message, "Convert \u201CSearch box\u201D to an item folder?");
    // The caller's reason comes first and the fixed explanation of the conversion is added after
    // it, so the reason has to be a whole sentence.
    EXPECT_EQ(asked.informativeText, "Images are stored in the item's own images folder. The file moves to "
                                     "<ID>-<title>/README.md and relative links are updated.");
    EXPECT_EQ(asked.buttons, QStringList({"Convert", "Cancel"}));
    EXPECT_EQ(document->path(), "plans/FEAT-0001.md");

    fixture.dialogs().answerAlert(0);
    EXPECT_TRUE(offerConversion(*workspace, *document, "Why."));
    EXPECT_TRUE(document->path().endsWith("/README.md"));
}

TEST_F(ItemMovesTest, RenumberingReloadsTheTabAndFollowsARenamedItemFolder)
{
    fixture.repoFolder().put("plans/FEAT-0009-print/README.md", itemText("FEAT-0009", "feature", "Print"));
    rescan();
    Document& document = openEdited("plans/FEAT-0009-print/README.md", "Edited.\n");
    const QUuid id = document.id();

    renumber(*workspace, "plans/FEAT-0009-print/README.md");
    ASSERT_EQ(flashed().size(), 1);
    const QString message = flashed().first();
    ASSERT_TRUE(message.startsWith("New id: FEAT-")) << message.toStdString();
    // "New id: " is 8 characters, and the last character ends the sentence. From "New id: FEAT-x."
    // this leaves "FEAT-x".
    const QString newId = message.mid(8).chopped(1);
    // Only the id part of the folder's name changes; "-print" stays, and README.md keeps its name.
    EXPECT_EQ(document.path(), QString("plans/%1-print/README.md").arg(newId));
    EXPECT_EQ(document.id(), id);
    EXPECT_EQ(document.info().id, newId);
    EXPECT_TRUE(document.text().contains("Edited."));
    EXPECT_FALSE(document.isDirty());
}

TEST_F(ItemMovesTest, AnItemOfUnknownTypeGetsNoId)
{
    // A mixed folder doesn't settle the type, and the file has no front matter to name one. An id
    // starts with a prefix for its type, so none can be made and the file must stay as it is.
    fixture.repoFolder().put("misc/.agendo.toml", markerText("mixed"));
    fixture.repoFolder().put("misc/loose.md", "# Loose\n");
    const std::string before = read("misc/loose.md");
    renumber(*workspace, "misc/loose.md");
    EXPECT_EQ(read("misc/loose.md"), before);
    EXPECT_EQ(workspace->lastError(), "The item's type isn't known, so it can't get an id.");
    EXPECT_TRUE(flashed().isEmpty());
}

// A save that fails stops convert and renumber before the core rewrites the
// file: reloading afterwards would throw the edits away.
TEST_F(ItemMovesTest, AFailedSaveStopsConvertAndRenumberAndKeepsTheEdits)
{
    // A lone E9 byte followed by a line break is not valid UTF-8. Saving the tab would replace it,
    // so the save asks first, and declining makes the save fail.
    const std::string invalid = itemText("FEAT-0003", "feature", "Bytes") + "caf\xE9\n";
    fixture.repoFolder().put("plans/FEAT-0003.md", invalid);
    rescan();
    const struct {
        const char* operation;
        std::function<void()> run;
    } cases[] = {
        {"convert", [&] { EXPECT_EQ(convertToFolder(*workspace, "plans/FEAT-0003.md"), std::nullopt); }},
        {"renumber", [&] { renumber(*workspace, "plans/FEAT-0003.md"); }},
    };
    // Opened once for both cases: a stopped operation leaves the tab dirty at the same path, so
    // the second case starts from the same state as the first.
    Document& document = openEdited("plans/FEAT-0003.md", "Unsaved.\n");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.operation);
        fixture.dialogs().answerAlert(0);  // "Don't Save" for the bytes that aren't UTF-8
        test.run();
        // Byte for byte the old file: neither the save nor the core has written to it.
        EXPECT_EQ(read("plans/FEAT-0003.md"), invalid);
        EXPECT_EQ(document.path(), "plans/FEAT-0003.md");
        EXPECT_TRUE(document.isDirty());
        EXPECT_TRUE(document.text().endsWith("Unsaved.\n"));
        EXPECT_TRUE(flashed().isEmpty());
    }
    // Nothing left over means that both operations really asked. Without this, one that gave up
    // before trying to save would pass as well.
    EXPECT_EQ(fixture.dialogs().unusedAnswers(), 0u);
}

TEST_F(ItemMovesTest, FixingDuplicatesRenumbersTheYoungerItem)
{
    // The created dates decide which item keeps the id: the one from January keeps FEAT-0007 and
    // the one from June gets a new one.
    fixture.repoFolder().put("plans/old.md", "---\nid: FEAT-0007\ntype: feature\ntitle: Old\ncreated: 2024-01-01\n---\n");
    fixture.repoFolder().put("plans/new.md", "---\nid: FEAT-0007\ntype: feature\ntitle: New\ncreated: 2024-06-01\n---\n");
    rescan();
    ASSERT_EQ(workspace->duplicates().size(), 1);

    // Set up before the fix starts, so that the change can't be missed.
    QSignalSpy changes(workspace.get(), &Workspace::duplicatesChanged);
    fixDuplicates(*workspace);
    // The ids are read again on a worker: the list changes only once the answer is back.
    EXPECT_EQ(workspace->duplicates().size(), 1);
    ASSERT_TRUE(changes.wait(10'000));
    EXPECT_TRUE(workspace->duplicates().isEmpty());
    // Lets refreshes that are still under way come in; the check is then repeated, because none of
    // them may bring the duplicate back.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(workspace->duplicates().isEmpty());
    EXPECT_NE(read("plans/old.md").find("id: FEAT-0007"), std::string::npos);
    EXPECT_EQ(read("plans/new.md").find("id: FEAT-0007"), std::string::npos);
    // One message for one renumbered item; the item that keeps its id isn't mentioned.
    ASSERT_EQ(flashed().size(), 1);
    EXPECT_TRUE(lastFlash().startsWith("New id: FEAT-"));
}

TEST_F(ItemMovesTest, ARefreshReadBeforeTheFixDoesNotShowTheDuplicateAgain)
{
    fixture.repoFolder().put("plans/old.md", "---\nid: FEAT-0007\ntype: feature\ntitle: Old\ncreated: 2024-01-01\n---\n");
    fixture.repoFolder().put("plans/new.md", "---\nid: FEAT-0007\ntype: feature\ntitle: New\ncreated: 2024-06-01\n---\n");
    rescan();
    ASSERT_EQ(workspace->duplicates().size(), 1);
    workspace->refresh();
    // Its answer, read with the duplicate still there, waits for the main thread.
    QThreadPool::globalInstance()->waitForDone();
    // Created while the older answer is still undelivered, so it counts whatever that answer would
    // change as well as the fix itself.
    QSignalSpy changes(workspace.get(), &Workspace::duplicatesChanged);

    fixDuplicates(*workspace);
    // Waiting here lets both answers arrive, the outdated one and the one read after the fix. The
    // outdated one has to be dropped.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(workspace->duplicates().isEmpty());
    EXPECT_EQ(changes.size(), 1) << "the older answer was shown in between";
}

TEST_F(ItemMovesTest, AssigningMissingIdsConfirmsTheCountAndReloadsCleanTabs)
{
    fixture.repoFolder().put("tasks/.agendo.toml", markerText("tasks"));
    // None of the three has front matter, so each one counts as missing an id, whether it is open
    // with edits, open and clean, or not open.
    for (const char* name : {"a", "b", "c"}) {
        fixture.repoFolder().put(fmt::format("tasks/{}.md", name), fmt::format("# Task {}\n", name));
    }
    rescan();
    Document& edited = openEdited("tasks/a.md", "Unsaved.\n");
    Document* clean = workspace->open("tasks/b.md", false);

    EXPECT_EQ(assignMissingIDs(*workspace, "tasks", false), 3);
    EXPECT_EQ(lastFlash(), "Assigned ids to 3 items.");
    // The edit was saved before the id was written, so the file holds both.
    EXPECT_NE(read("tasks/a.md").find("Unsaved."), std::string::npos);
    for (Document* document : {&edited, clean}) {
        EXPECT_TRUE(document->info().id.has_value()) << document->path().toStdString();
        EXPECT_FALSE(document->isDirty());
    }

    // A second run finds nothing to do: it returns 0 and says so, rather than staying silent.
    EXPECT_EQ(assignMissingIDs(*workspace, "tasks", false), 0);
    EXPECT_EQ(lastFlash(), "Every item already has an id.");
    flashes->clear();
    // With true as the last argument the call is quiet, even where it would otherwise report that
    // there was nothing to do.
    assignMissingIDs(*workspace, "tasks", true);
    EXPECT_TRUE(flashed().isEmpty());
}

// An open item is completed in its own text, so saving it while the worker
// writes the others is no change made by another app (an alert no one asked for).
TEST_F(ItemMovesTest, SelectingAFolderAssignsMissingIdsQuietly)
{
    // With this setting on, choosing a folder is enough to start the assignment.
    fixture.settings().setAutoAssignIDs(true);
    fixture.repoFolder().put("tasks/.agendo.toml", markerText("tasks"));
    fixture.repoFolder().put("tasks/a.md", "# Task a\n");
    fixture.repoFolder().put("tasks/b.md", "# Task b\n");
    rescan();
    Document& open = openEdited("tasks/a.md", "Unsaved.\n");
    workspace->setSelectedFolder(QString("tasks"));
    // Gives work queued by the selection its turn before the typing goes on.
    QCoreApplication::processEvents();
    open.applyEdit(open.text() + "More.\n", QStringLiteral("Typing"));
    EXPECT_TRUE(open.save());
    // Written on a worker: the window goes on meanwhile, then the list and the tab follow.
    EXPECT_TRUE(QTest::qWaitFor([&] { return read("tasks/b.md").find("id: TASK-") != std::string::npos; }, 10000));
    EXPECT_NE(read("tasks/a.md").find("id: TASK-"), std::string::npos);
    // The text typed before the folder was chosen and the text typed after it both survive the
    // added front matter, in their order.
    EXPECT_NE(read("tasks/a.md").find("Unsaved.\nMore.\n"), std::string::npos);
    // The file on disk can be ready before the list is, so the list is waited for separately,
    // until it has both items and the last one shows its id.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->items().size() == 2 && workspace->items().back().id; }, 10000));
    EXPECT_TRUE(workspace->items().front().id);
    EXPECT_TRUE(flashed().isEmpty());
}

// Choosing the folder, a new item in it (which chooses it again) and a right-click on its row
// (which chooses it too) once wrote a feature's front matter into every file open under it.
TEST_F(ItemMovesTest, ChoosingAFolderCompletesOnlyItsOpenItems)
{
    fixture.settings().setAutoAssignIDs(true);
    // Below the features folder lie real items (this one, draft.md and closed.md) next to Markdown
    // files that only belong to the folder or to an item.
    const std::string item = ".plans/features/FEAT-0003-map";
    fixture.repoFolder().put(".plans/.agendo.toml", markerText("mixed"));
    fixture.repoFolder().put(".plans/features/.agendo.toml", markerText("features"));
    fixture.repoFolder().put(".plans/features/README.md", "# Features\n\nWhat this folder holds.\n");
    fixture.repoFolder().put(item + "/README.md", itemText("FEAT-0003", "feature", "Trail map"));
    fixture.repoFolder().put(item + "/attachments/meeting.md", "---\nid: notes-1\n---\n# Meeting\n");
    fixture.repoFolder().put(item + "/images/caption.md", "# Caption\n");
    fixture.repoFolder().put(".plans/features/draft.md", "# Draft\n");
    fixture.repoFolder().put(".plans/features/closed.md", "# Closed\n");
    rescan();
    writeInstructions(*workspace, ".plans/features");
    // None of these is an item: instructions, the folder's own README, files inside an item's
    // sub-folders, and spec.md outside the folder. They are all opened, since open files are
    // completed through their tabs.
    const std::vector<std::string> notItems = {".plans/features/AGENTS.md", ".plans/features/CLAUDE.md",
                                               ".plans/features/README.md", item + "/attachments/meeting.md",
                                               item + "/images/caption.md", "spec.md"};
    std::map<std::string, std::string> before;
    for (const std::string& path : notItems) {
        // Read after writeInstructions(), so the instruction files it wrote are part of what must
        // not change.
        before[path] = read(path);
        ASSERT_NE(workspace->open(QString::fromStdString(path), true), nullptr) << path;
    }
    Document* draft = workspace->open(".plans/features/draft.md", true);
    ASSERT_NE(draft, nullptr);
    // Looks at the file and at the tab: front matter added only to the tab's text would not show
    // on disk until a later save.
    const auto unchanged = [&](const char* step) {
        for (const std::string& path : notItems) {
            EXPECT_EQ(read(path), before[path]) << step << ": " << path;
            const Document* document = workspace->documentFor(QString::fromStdString(path));
            ASSERT_NE(document, nullptr) << path;
            EXPECT_EQ(document->text().toStdString(), before[path]) << step << ": " << path;
        }
    };

    workspace->setSelectedFolder(QString(".plans/features"));
    QCoreApplication::processEvents();
    // The open draft has its id after one round of events, both in the tab and on disk; closed.md
    // is left to the worker and has to be waited for.
    EXPECT_TRUE(draft->info().id.has_value());
    EXPECT_NE(read(".plans/features/draft.md").find("id: FEAT-"), std::string::npos);
    // The worker's pass over the closed files is over once this one has its id.
    EXPECT_TRUE(QTest::qWaitFor([&] { return read(".plans/features/closed.md").find("id: FEAT-") != std::string::npos; },
                                10000));
    unchanged("chosen");

    // A new item chooses its folder again, which must not complete the other open files either.
    fixture.dialogs().answerNewItem(NewItemChoice{"Dark mode", ItemType::feature});
    newItem(*workspace, ItemType::feature, QString(".plans/features"));
    ASSERT_NE(workspace->selected(), nullptr);
    EXPECT_TRUE(workspace->selected()->path().startsWith(".plans/features/"));
    QCoreApplication::processEvents();
    unchanged("new item");

    // Going to another folder first makes the return a real change of selection.
    workspace->setSelectedFolder(QString("work/bugs"));
    workspace->setSelectedFolder(QString(".plans/features"));
    QCoreApplication::processEvents();
    unchanged("chosen again");
    EXPECT_TRUE(workspace->lastError().isEmpty()) << workspace->lastError().toStdString();
}

TEST_F(ItemMovesTest, InstructionsAreRewrittenWithAConfirmation)
{
    // Removed first, so that finding it afterwards proves it was written by the call.
    std::filesystem::remove(fixture.repoFolder().path() / "plans/AGENTS.md");
    writeInstructions(*workspace, "plans");
    EXPECT_TRUE(exists("plans/AGENTS.md"));
    EXPECT_EQ(lastFlash(), "Updated AGENTS.md and CLAUDE.md in \u201Cplans\u201D.");
    // docs has not been adopted as an agendo folder, so writing instructions there is refused.
    writeInstructions(*workspace, "docs");
    EXPECT_FALSE(workspace->lastError().isEmpty());
}

TEST_F(ItemMovesTest, AMovedFolderKeepsItsTabsAndItsSelection)
{
    Document& document = openEdited("work/bugs/BUG-0001.md", "Unsaved.\n");
    workspace->setSelectedFolder(QString("work/bugs"));

    // Naming the folder itself as the target does nothing and says nothing, unlike the move into
    // its own sub-folder at the end, which is an error.
    moveFolder(*workspace, "work/bugs", QString("work/bugs"));
    EXPECT_TRUE(flashed().isEmpty());

    // The last argument is the new parent: "bugs" under "docs" becomes "docs/bugs", and the open
    // tab and the selection are rewritten to match.
    moveFolder(*workspace, "work/bugs", QString("docs"));
    EXPECT_EQ(lastFlash(), "Moved \u201Cwork/bugs\u201D to \u201Cdocs/bugs\u201D.");
    EXPECT_EQ(document.path(), "docs/bugs/BUG-0001.md");
    EXPECT_NE(read("docs/bugs/BUG-0001.md").find("Unsaved."), std::string::npos);
    EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>("docs/bugs"));
    ASSERT_TRUE(settled());
    EXPECT_NE(workspace->folder(QString("docs/bugs")), nullptr);
    // Checked again after the refresh, which must find the selected folder under its new path and
    // not drop the selection.
    EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>("docs/bugs"));

    moveFolder(*workspace, "docs/bugs", QString("docs/bugs/inner"));
    EXPECT_FALSE(workspace->lastError().isEmpty());
}

TEST_F(ItemMovesTest, AdoptingAFolderMakesItAnAgendoFolderAndSelectsIt)
{
    const struct {
        const char* folder;
        const char* adopted;
    } cases[] = {{"docs", "docs"}, {"work/notes", "notes"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.folder);
        adoptFolder(*workspace, test.folder);
        EXPECT_TRUE(exists(std::string(test.adopted) + "/AGENTS.md"));
        EXPECT_EQ(workspace->selectedFolder(), std::optional<QString>(test.adopted));
    }
    EXPECT_TRUE(flashed().isEmpty());
}

}  // namespace
}  // namespace agendo::ui::test
