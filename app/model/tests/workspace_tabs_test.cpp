/*
 * Checks what becomes of open tabs and their documents when the user, the autosave and other
 * programs work on the same files. A test opens documents, edits them with setText(), changes the
 * disk behind them and then drives a path where the two meet: a save, a close, a reload, the
 * session's state or reconcileTabs(). The autosave comes due when the fixture's clock is advanced,
 * and questions take their answers from a script, so answerAlert() precedes the call that asks.
 * The outcome is read from the documents, the tab list, the disk, the alerts shown and
 * lastError().
 */
#include "model/document.h"
#include "workspace_fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace agendo::ui::test {
namespace {

namespace fs = std::filesystem;

// An answer is the index of a button in the alert's list, so the same number means something else
// in another question. In the reload alert 0 is "Keep My Edits" and 1 is "Reload".
constexpr qsizetype keepMine = 0;
constexpr qsizetype loadFromDisk = 1;
constexpr qsizetype keepMyEdits = 0;
constexpr qsizetype reload = 1;
constexpr qsizetype dontSave = 0;

QStringList pathsOf(const QList<Document*>& tabs)
{
    QStringList paths;
    for (const Document* document : tabs) paths.append(document->path());
    return paths;
}

// The workspace over the fixture repo, watcher stopped so that only the test
// decides when the tabs meet the disk.
class TabsTest : public ::testing::Test {
protected:
    fs::path file(const QString& rel) const { return fixture.repoFolder().path() / rel.toStdString(); }
    std::string onDisk(const QString& rel) const { return agendo::test::slurp(file(rel)); }
    QString selectedPath() const { return workspace->selected() ? workspace->selected()->path() : QString(); }

    Document& opened(const QString& path, bool select = true)
    {
        Document* document = workspace->open(path, select);
        EXPECT_NE(document, nullptr) << path.toStdString();
        return *document;
    }

    // A clean and a dirty document, both of whose files another program rewrote.
    struct ChangedOnDisk {
        Document& clean;
        Document& dirty;
    };
    // Both documents are open before their files are rewritten, so each still holds the old
    // version as the one it last read. The edit makes only spec.md dirty.
    ChangedOnDisk openAndChangeOnDisk()
    {
        Document& clean = opened("docs/notes.md");
        Document& dirty = opened("spec.md");
        dirty.setText("# Mine\n");
        fixture.repoFolder().put("docs/notes.md", "# Theirs\n");
        fixture.repoFolder().put("spec.md", "# Theirs too\n");
        return {clean, dirty};
    }

    // Runs one reconciliation to its end. The spy is made first because the signal may come during
    // the call itself; in that case wait() would look for a second emission and time out, hence
    // the check for an empty spy. A failing ASSERT returns from this helper, not from the test.
    void reconcile()
    {
        QSignalSpy done(workspace.get(), &Workspace::tabsReconciled);
        workspace->reconcileTabs();
        if (done.isEmpty()) {
            ASSERT_TRUE(done.wait(workerLimitMs));
        }
    }

    WorkspaceFixture fixture;
    // Made from the fixture, so it must be declared after it. Members are destroyed in reverse
    // order, which also ends the workspace before the repo, clock and dialogs it uses.
    std::unique_ptr<Workspace> workspace = fixture.openUnwatched();
};

TEST_F(TabsTest, NewTabsGoAfterTheSelectedOne)
{
    opened("plans/FEAT-0001.md");
    opened("plans/FEAT-0002.md");
    opened("docs/notes.md");
    // Selects FEAT-0002.md at index 1, so spec.md goes in at index 2 and pushes docs/notes.md from
    // 2 to 3.
    workspace->setSelectedID(workspace->tabs()[1]->id());
    opened("spec.md");
    EXPECT_EQ(pathsOf(workspace->tabs()),
              QStringList({"plans/FEAT-0001.md", "plans/FEAT-0002.md", "spec.md", "docs/notes.md"}));
    EXPECT_EQ(selectedPath(), "spec.md");

    // Without a selection there is no tab to go after, so the new one lands at the end. Opened
    // with select false, it leaves the selection empty.
    workspace->setSelectedID(std::nullopt);
    opened("work/bugs/BUG-0001.md", false);
    EXPECT_EQ(workspace->tabs().last()->path(), "work/bugs/BUG-0001.md");
    EXPECT_EQ(workspace->selected(), nullptr);
}

TEST_F(TabsTest, OpeningAnOpenPathReusesItsTabWithoutReadingTheFile)
{
    Document& first = opened("docs/notes.md");
    opened("spec.md");
    // With the file gone, a second read would fail, so getting the same document back shows that
    // the disk wasn't asked.
    fs::remove(file("docs/notes.md"));
    QSignalSpy tabsChanged(workspace.get(), &Workspace::tabsChanged);

    EXPECT_EQ(workspace->open("docs/notes.md", false), &first);
    EXPECT_EQ(selectedPath(), "spec.md");
    EXPECT_EQ(workspace->open("docs/notes.md", true), &first);
    EXPECT_EQ(selectedPath(), "docs/notes.md");
    EXPECT_EQ(tabsChanged.count(), 0);
}

TEST_F(TabsTest, AnUnreadableFileBeepsAndInvalidUtf8OpensWithReplacementCharacters)
{
    QSignalSpy beeps(workspace.get(), &Workspace::beep);
    EXPECT_EQ(workspace->open("docs/missing.md", true), nullptr);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_TRUE(workspace->tabs().isEmpty());

    // Neither byte is valid UTF-8 here: e9 would need two continuation bytes but a space follows,
    // and ff occurs in no UTF-8 text. Each becomes one U+FFFD, and the document opens all the
    // same.
    fixture.repoFolder().put("docs/latin1.md", "# Caf\xe9 \xff\n");
    EXPECT_EQ(opened("docs/latin1.md").text(), "# Caf\uFFFD \uFFFD\n");
}

TEST_F(TabsTest, RemovingATabMovesTheSelectionToItsNeighbour)
{
    // Both numbers are tab indexes, in the order in which the loop below opens the files: 0 is
    // FEAT-0001.md, 1 is spec.md and 2 is docs/notes.md.
    const struct {
        int selected;
        int removed;
        const char* selectedAfter;
    } cases[] = {
        {2, 2, "spec.md"},             // the last, selected: the new last
        {1, 1, "docs/notes.md"},       // the middle, selected: the one that moved into its place
        {0, 1, "plans/FEAT-0001.md"},  // not selected: the selection stays
    };
    for (const auto& c : cases) {
        for (Document* document : workspace->tabs()) workspace->removeTab(*document);
        // With the earlier case's tabs removed nothing is selected, so each file goes to the end
        // and the tabs stand in the order listed.
        for (const char* path : {"plans/FEAT-0001.md", "spec.md", "docs/notes.md"}) opened(path, false);
        const QList<Document*> tabs = workspace->tabs();
        workspace->setSelectedID(tabs[c.selected]->id());
        workspace->removeTab(*tabs[c.removed]);
        EXPECT_EQ(selectedPath(), c.selectedAfter) << c.selected << " " << c.removed;
    }
    // Removing the last tab leaves no neighbour to select, so the selection becomes empty.
    for (Document* document : workspace->tabs()) workspace->removeTab(*document);
    EXPECT_EQ(workspace->selectedID(), std::nullopt);
}

TEST_F(TabsTest, SelectNextTabWrapsAroundAndStartsFromTheFirst)
{
    for (const char* path : {"plans/FEAT-0001.md", "spec.md", "docs/notes.md"}) opened(path, false);
    // Nothing is selected yet, which counts as standing on index 0, so one step forward gives
    // index 1. Further down, a step back from 0 wraps to 2, and a step forward from 2 wraps to 0.
    workspace->selectNextTab(+1);
    EXPECT_EQ(selectedPath(), "spec.md");
    workspace->setSelectedID(workspace->tabs().first()->id());
    workspace->selectNextTab(-1);
    EXPECT_EQ(selectedPath(), "docs/notes.md");
    workspace->selectNextTab(+1);
    EXPECT_EQ(selectedPath(), "plans/FEAT-0001.md");
}

TEST_F(TabsTest, SwitchingTabsSavesTheDocumentLeft)
{
    Document& notes = opened("docs/notes.md");
    opened("spec.md", false);
    notes.setText("# Notes\nMore.\n");
    QSignalSpy session(workspace.get(), &Workspace::sessionChanged);
    // The clock isn't advanced, so it is the switch that writes docs/notes.md, not the autosave.
    workspace->selectNextTab(+1);
    EXPECT_EQ(selectedPath(), "spec.md");
    EXPECT_EQ(onDisk("docs/notes.md"), "# Notes\nMore.\n");
    EXPECT_FALSE(session.isEmpty());
}

TEST_F(TabsTest, ClosingSavesFirstAndKeepsATabWhoseSaveFails)
{
    // The lone byte e9 isn't valid UTF-8, so the document can't show it as it is. Saving changed
    // text over such a file raises a question, which gives these tests a save they can have
    // refused.
    fixture.repoFolder().put("docs/latin1.md", "# Caf\xe9\n");
    Document& refused = opened("docs/latin1.md");
    Document& notes = opened("docs/notes.md");
    refused.setText("# Changed\n");
    notes.setText("# Notes, changed\n");

    // "Don't Save" answers the failed save and doesn't mean closing without it: close() returns
    // false, the tab stays, and it is selected although docs/notes.md was.
    fixture.dialogs().answerAlert(dontSave);
    EXPECT_FALSE(workspace->close(refused));
    EXPECT_EQ(selectedPath(), "docs/latin1.md");
    EXPECT_EQ(workspace->tabs().size(), 2);

    EXPECT_TRUE(workspace->close(notes));
    EXPECT_EQ(onDisk("docs/notes.md"), "# Notes, changed\n");
    EXPECT_EQ(pathsOf(workspace->tabs()), QStringList({"docs/latin1.md"}));

    // A document in review closes without a save. No second alert appears, the edit goes with the
    // tab, and the file keeps its original bytes.
    refused.setInReview(true);
    EXPECT_TRUE(workspace->close(refused));
    EXPECT_TRUE(workspace->tabs().isEmpty());
    EXPECT_EQ(onDisk("docs/latin1.md"), "# Caf\xe9\n");
    EXPECT_EQ(fixture.dialogs().shownAlerts().size(), 1);
}

TEST_F(TabsTest, SaveAllGoesOnPastAFailureAndSelectsTheFirstThatFailed)
{
    fixture.repoFolder().put("docs/latin1.md", "# Caf\xe9\n");
    // The refusing document is the first tab and isn't selected. So docs/notes.md on disk shows
    // that its failure didn't stop the others, and the selection afterwards shows that saveAll()
    // moved it.
    Document& refused = opened("docs/latin1.md", false);
    Document& notes = opened("docs/notes.md");
    refused.setText("# Changed\n");
    notes.setText("# Notes, changed\n");
    fixture.dialogs().answerAlert(dontSave);
    EXPECT_FALSE(workspace->saveAll());
    EXPECT_EQ(onDisk("docs/notes.md"), "# Notes, changed\n");
    EXPECT_EQ(selectedPath(), "docs/latin1.md");
}

// What the nested event loop of a save's question may bring: the window
// stops being the active one (saveAll), a tab closes, the autosave's time
// comes, the file changes once more (which "Keep Mine" is asked about again).
TEST_F(TabsTest, ASaveThatIsAskingIsNotSavedAgainAndEachAnswerLeavesDiskAndEditorEqual)
{
    for (const qsizetype answer : {keepMine, loadFromDisk}) {
        fixture.repoFolder().put("plans/FEAT-0001.md", itemText("FEAT-0001", "feature", "Search box"));
        fixture.repoFolder().put("docs/notes.md", "# Notes\n");
        Document& item = opened("plans/FEAT-0001.md");
        Document& notes = opened("docs/notes.md", false);
        item.setText(item.text() + "Mine.\n");
        notes.setText("# Notes, changed\n");
        // Written after the edit, so the next save finds a file that differs from the one the
        // document was read from and has to ask.
        fixture.repoFolder().put("plans/FEAT-0001.md", "# Theirs\n");

        // Runs while the alert is open, inside the save of this item. Each attempt to save or
        // close the item must return false then, because a nested save could write before the
        // question is answered.
        fixture.dialogs().whileAsking([&] {
            EXPECT_TRUE(item.isSaving());
            EXPECT_FALSE(workspace->saveAll());
            EXPECT_EQ(onDisk("docs/notes.md"), "# Notes, changed\n") << "the others are saved";
            EXPECT_FALSE(item.save());
            EXPECT_FALSE(workspace->close(item));
            // The question on the screen is now about an outdated version. "Keep Mine" must not
            // overwrite this later text unasked, while loading from disk simply takes it.
            fixture.repoFolder().put("plans/FEAT-0001.md", "# Theirs, later\n");
        });
        fixture.dialogs().answerAlert(answer);
        // Answers the second question, which the write during the first one causes.
        if (answer == keepMine) fixture.dialogs().answerAlert(keepMine);
        // The first advance brings the autosave that asks. The longer one after it shows that no
        // saving timer is left over to ask again once the matter is settled.
        fixture.clock().advance(Document::autosaveDelay);
        fixture.clock().advance(5 * Document::autosaveDelay);

        // Keeping mine takes two questions, one about "# Theirs" and one about "# Theirs, later".
        // Loading takes one. Either way the file and the editor end up with the same text.
        EXPECT_EQ(fixture.dialogs().shownAlerts().size(), answer == keepMine ? 2 : 1);
        EXPECT_EQ(QString::fromStdString(onDisk("plans/FEAT-0001.md")), item.text());
        EXPECT_EQ(item.text().contains("Mine."), answer == keepMine);
        EXPECT_EQ(item.text() == "# Theirs, later\n", answer == loadFromDisk);
        EXPECT_FALSE(item.isDirty());
        EXPECT_FALSE(item.isSaving());
        workspace->removeTab(item);
        workspace->removeTab(notes);
        // Starts the next answer with an empty script and no alerts shown, since the count above
        // is of the whole list.
        fixture.dialogs() = ScriptedDialogs();
    }
}

// The program's saves of a file that keeps failing tell it once, in the status bar and with
// the tab, and ask nothing: a question at each would take the keys typed meanwhile. The
// user's own Save asks; a save that writes it clears the failure.
TEST_F(TabsTest, AFailingSaveIsToldOnceAndAskedAboutOnlyWhenTheUserSaves)
{
    const std::string original = onDisk("work/bugs/BUG-0001.md");
    Document& bug = opened("work/bugs/BUG-0001.md");
    // Selected so that the check further down can tell whether a failing save moves the selection
    // to its own tab.
    opened("spec.md");
    bug.setText(bug.text() + "More.\n");
    // A file where the folder was: the save can't make its folder, even as root.
    fs::remove_all(file("work/bugs"));
    fixture.repoFolder().put("work/bugs", "in the way");
    QSignalSpy told(workspace.get(), &Workspace::lastErrorChanged);

    // From here the program gets four occasions to save, two by the autosave and two by saveAll(),
    // with more typing in between. Together they may produce one notice and no alert.
    fixture.clock().advance(Document::autosaveDelay);
    EXPECT_FALSE(workspace->saveAll());
    bug.setText(bug.text() + "Still more.\n");
    fixture.clock().advance(Document::autosaveDelay);
    EXPECT_FALSE(workspace->saveAll());
    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(workspace->lastError().startsWith("Couldn't save \u201Cwork/bugs/BUG-0001.md\u201D"));
    EXPECT_EQ(bug.saveFailure(), workspace->lastError());
    EXPECT_EQ(selectedPath(), "spec.md") << "the failure pulled the user to its tab";

    // Asked for by the user, the same failure is shown as an alert, with the message the status
    // bar already has. The blocking file isn't overwritten, and the edits stay unsaved.
    fixture.dialogs().answerAlert(0);  // "OK"
    EXPECT_FALSE(bug.save(SavePurpose::asked));
    ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 1);
    EXPECT_EQ(fixture.dialogs().shownAlerts()[0].message, workspace->lastError());
    EXPECT_TRUE(bug.isDirty());
    EXPECT_EQ(onDisk("work/bugs"), "in the way");

    // The original text is put back along with the folder. If the file stayed missing, the
    // program's save would leave it gone, and with other contents it would have to ask.
    fs::remove(file("work/bugs"));
    fixture.repoFolder().put("work/bugs/BUG-0001.md", original);
    ASSERT_TRUE(workspace->saveAll());
    EXPECT_EQ(bug.saveFailure(), std::nullopt);
}

// After stopSaveQuestions() a save asks nothing and leaves the disk as it is;
// an answer to a question open then no longer counts.
TEST_F(TabsTest, WithoutQuestionsASaveThatWouldAskLeavesTheDiskAlone)
{
    Document& notes = opened("docs/notes.md");
    notes.setText("# Mine\n");
    fixture.repoFolder().put("docs/notes.md", "# Theirs\n");
    // The questions are stopped while one is open, so the "Keep Mine" queued for it doesn't count
    // and the first save fails. The second save fails without asking, which leaves one alert in
    // all.
    fixture.dialogs().whileAsking([&] { workspace->stopSaveQuestions(); });
    fixture.dialogs().answerAlert(keepMine);
    EXPECT_FALSE(notes.save());
    EXPECT_FALSE(notes.save());
    EXPECT_EQ(onDisk("docs/notes.md"), "# Theirs\n");
    EXPECT_EQ(notes.text(), "# Mine\n");
    EXPECT_EQ(fixture.dialogs().shownAlerts().size(), 1);
}

TEST_F(TabsTest, ReloadingAfterAnOutsideWrite)
{
    auto [clean, dirty] = openAndChangeOnDisk();

    workspace->reloadOpenDocument("docs/notes.md", true);
    EXPECT_EQ(clean.text(), "# Theirs\n");
    // The second argument decides whether unsaved edits are asked about. With false the dirty
    // document is left as it is, without a word; with true the same call asks. A clean document
    // takes the new text without a question.
    workspace->reloadOpenDocument("spec.md", false);
    EXPECT_EQ(dirty.text(), "# Mine\n");
    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());

    fixture.dialogs().answerAlert(keepMyEdits);
    workspace->reloadOpenDocument("spec.md", true);
    EXPECT_EQ(dirty.text(), "# Mine\n");
    ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 1);
    EXPECT_EQ(fixture.dialogs().shownAlerts()[0].message,
              "The assistant changed \u201CThe product\u201D, which has unsaved edits.");
    EXPECT_EQ(fixture.dialogs().shownAlerts()[0].buttons, QStringList({"Keep My Edits", "Reload"}));

    // Keeping the edits doesn't settle the matter for later: the next reload of the same file asks
    // again, and this answer gives up the edits.
    fixture.dialogs().answerAlert(reload);
    workspace->reloadOpenDocument("spec.md", true);
    EXPECT_EQ(dirty.text(), "# Theirs too\n");
    EXPECT_FALSE(dirty.isDirty());
}

TEST_F(TabsTest, ReconcileFollowsARenamedItemAndKeepsItsUnsavedEdits)
{
    Document& moved = opened("plans/FEAT-0001.md");
    const QUuid id = moved.id();
    const QString edited = moved.text() + "Unsaved.\n";
    moved.setText(edited);
    // Both the folder and the name change, so what still ties the file to its tab is the item id
    // in its text.
    fs::rename(file("plans/FEAT-0001.md"), file("work/bugs/FEAT-0001-search.md"));

    reconcile();
    ASSERT_EQ(workspace->tabs().size(), 1);
    // The tab isn't closed and opened again: the same document, with its id and edits, takes on
    // the new path. References to it and a selection by id therefore stay good.
    EXPECT_EQ(moved.id(), id);
    EXPECT_EQ(moved.path(), "work/bugs/FEAT-0001-search.md");
    EXPECT_EQ(moved.text(), edited);
    EXPECT_TRUE(moved.isDirty());

    // The file there is the one it had: saving writes without asking.
    EXPECT_TRUE(moved.save());
    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());
    EXPECT_EQ(QString::fromStdString(onDisk("work/bugs/FEAT-0001-search.md")), moved.text());
    EXPECT_FALSE(fs::exists(file("plans/FEAT-0001.md")));
}

TEST_F(TabsTest, AChangeNoticeReconcilesTheTabsBeforeTheRefresh)
{
    opened("docs/notes.md");
    fs::remove(file("docs/notes.md"));
    QSignalSpy reconciled(workspace.get(), &Workspace::tabsReconciled);
    workspace->repoChanged();
    // Checked before anything waits, so the tabs were dealt with during repoChanged() itself,
    // ahead of the refresh that is waited for below.
    EXPECT_EQ(reconciled.count(), 1);
    EXPECT_TRUE(workspace->tabs().isEmpty());
    ASSERT_TRUE(waitForRefreshes(*workspace));
}

TEST_F(TabsTest, ReconcileClosesCleanVanishedTabsAndWarnsAboutDirtyOnes)
{
    Document& dirty = opened("docs/notes.md");
    opened("spec.md");
    dirty.setText("# Notes, unsaved\n");
    fs::remove(file("docs/notes.md"));
    fs::remove(file("spec.md"));

    // The clean tab has nothing to lose and closes. The dirty one holds the only copy of its text,
    // so it stays, and the user's own save writes the file again.
    reconcile();
    EXPECT_EQ(pathsOf(workspace->tabs()), QStringList({"docs/notes.md"}));
    EXPECT_EQ(workspace->lastError(),
              "\u201C" "docs/notes.md\u201D was moved or deleted outside Agendo Scoutry. Save to keep your version there.");
    EXPECT_TRUE(dirty.save(SavePurpose::asked));
    EXPECT_EQ(onDisk("docs/notes.md"), "# Notes, unsaved\n");
}

// Deleted from outside under unsaved edits, typed before or after: the user
// is told once, whether the autosave or the look at the tabs finds it gone
// first. The program's saves (the autosave, a tab switch, the session's) leave
// it gone and the document dirty; only the user's Save brings it back.
TEST_F(TabsTest, AFileDeletedUnderUnsavedEditsComesBackOnlyWhenTheUserSaves)
{
    const QString told =
        "\u201C" "docs/notes.md\u201D was moved or deleted outside Agendo Scoutry. Save to keep your version there.";
    const struct {
        const char* name;
        bool typeFirst;
        bool autosaveFirst;
    } orders[] = {
        {"type, delete, autosave", true, true},
        {"type, delete, reconcile", true, false},
        {"delete, type, autosave", false, true},
    };
    // The flags pick whether typing comes before the deletion, and whether the autosave or the
    // reconciliation is first to notice the missing file. Each order must end in the same state
    // with the same single notice.
    for (const auto& order : orders) {
        fixture.repoFolder().put("docs/notes.md", "# Notes\n");
        Document& dirty = opened("docs/notes.md");
        opened("spec.md", false);
        if (order.typeFirst) dirty.setText("# Notes, unsaved\n");
        fs::remove(file("docs/notes.md"));
        if (!order.typeFirst) dirty.setText("# Notes, unsaved\n");
        if (order.autosaveFirst) fixture.clock().advance(Document::autosaveDelay);
        reconcile();
        EXPECT_EQ(pathsOf(workspace->tabs()), QStringList({"docs/notes.md", "spec.md"})) << order.name;
        EXPECT_EQ(workspace->lastError(), told) << order.name;
        // Clears the notice, so that a second telling would show up in the check for an empty
        // lastError() below.
        workspace->dismissError();
        EXPECT_TRUE(dirty.fileGone()) << order.name;

        // Gives the program's saves their chances in turn: the autosave without new typing, the
        // autosave after typing, the switch to another tab, and the session's state. None of them
        // may bring the file back.
        fixture.clock().advance(Document::autosaveDelay);
        dirty.setText("# Notes, typed on\n");
        fixture.clock().advance(Document::autosaveDelay);
        workspace->setSelectedID(workspace->tabs()[1]->id());
        workspace->sessionState(std::nullopt);
        EXPECT_EQ(selectedPath(), "spec.md") << order.name << ": the session's save pulls no one back";
        reconcile();
        EXPECT_FALSE(fs::exists(file("docs/notes.md"))) << order.name;
        EXPECT_TRUE(dirty.isDirty()) << order.name;
        EXPECT_TRUE(dirty.fileGone()) << order.name;
        EXPECT_EQ(workspace->lastError(), QString()) << order.name << ": told once";
        EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty()) << order.name;

        EXPECT_TRUE(dirty.save(SavePurpose::asked)) << order.name;
        EXPECT_EQ(onDisk("docs/notes.md"), "# Notes, typed on\n") << order.name;
        EXPECT_FALSE(dirty.fileGone()) << order.name;
        while (!workspace->tabs().isEmpty()) workspace->close(*workspace->tabs().first());
    }
}

// A save's question put away unanswered (Escape, its close button) writes nothing: the file
// keeps what another program left there, the edits stay unsaved, and the close that asked
// is cancelled, whichever save asked.
TEST_F(TabsTest, ASaveQuestionPutAwayUnansweredWritesNothingAndCancelsTheClose)
{
    enum class By { autosave, saveCommand, closingTheTab, closingTheWindow };
    enum class Outside { rewritten, deleted, folderInTheWay };
    // The autosave appears only with a rewritten file. About a deleted file or a failing write the
    // program's own saves ask nothing, so those cases need the user's save or a close.
    const struct {
        const char* question;
        Outside outside;
        By by;
    } cases[] = {
        {"changed on disk", Outside::rewritten, By::autosave},
        {"changed on disk", Outside::rewritten, By::saveCommand},
        {"changed on disk", Outside::rewritten, By::closingTheTab},
        {"changed on disk", Outside::rewritten, By::closingTheWindow},
        {"was moved or deleted outside", Outside::deleted, By::closingTheTab},
        {"Couldn't save", Outside::folderInTheWay, By::saveCommand},
        {"Couldn't save", Outside::folderInTheWay, By::closingTheWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.question) + ", asked by save " + std::to_string(int(c.by)));
        // The cases with a folder in the way leave a plain file named docs, which would keep put()
        // from making the folder again.
        fs::remove_all(file("docs"));
        fixture.repoFolder().put("docs/notes.md", "# Notes\n");
        Document& document = opened("docs/notes.md");
        document.setText("# Mine\n");
        switch (c.outside) {
        case Outside::rewritten: fixture.repoFolder().put("docs/notes.md", "# Theirs\n"); break;
        case Outside::deleted: fs::remove(file("docs/notes.md")); break;
        case Outside::folderInTheWay:
            fs::remove_all(file("docs"));
            fixture.repoFolder().put("docs", "in the way");
            break;
        }
        // Alerts add up over the cases, so each one compares with the count from before its own
        // question.
        const qsizetype shown = fixture.dialogs().shownAlerts().size();
        // Stands for an alert that was put away, not for one of its buttons. It must not be taken
        // for a default such as keeping the edits.
        fixture.dialogs().answerAlert(dismissedAlert);
        switch (c.by) {
        case By::autosave: fixture.clock().advance(Document::autosaveDelay); break;
        case By::saveCommand: EXPECT_FALSE(document.save(SavePurpose::asked)); break;
        case By::closingTheTab: EXPECT_FALSE(workspace->close(document)); break;
        case By::closingTheWindow: EXPECT_FALSE(workspace->saveAll(SavePurpose::close)); break;
        }
        ASSERT_EQ(fixture.dialogs().shownAlerts().size(), shown + 1);
        EXPECT_TRUE(fixture.dialogs().shownAlerts().last().message.contains(c.question));
        switch (c.outside) {
        case Outside::rewritten: EXPECT_EQ(onDisk("docs/notes.md"), "# Theirs\n"); break;
        case Outside::deleted: EXPECT_FALSE(fs::exists(file("docs/notes.md"))); break;
        case Outside::folderInTheWay: EXPECT_EQ(onDisk("docs"), "in the way"); break;
        }
        EXPECT_TRUE(document.isDirty());
        EXPECT_EQ(document.text(), "# Mine\n");
        EXPECT_EQ(pathsOf(workspace->tabs()), QStringList({"docs/notes.md"}));
        // Takes the tab away without saving. close() would run into the same question again.
        workspace->removeTab(document);
    }
}

// Before a close, the user is asked whether the file comes back; with no one
// to ask, nothing is written.
TEST_F(TabsTest, ClosingATabWhoseFileIsGoneAsksWhetherToSaveIt)
{
    // These hide the file's own dontSave, which is 0. This alert has "Cancel" first, so "Don't
    // Save" is 1 here.
    constexpr qsizetype cancel = 0, dontSave = 1, save = 2;
    const struct {
        qsizetype answer;
        bool closed;
        const char* left;  // on disk; nothing when gone
    } cases[] = {
        {dontSave, true, nullptr},
        {save, true, "# Notes, unsaved\n"},
        {cancel, false, nullptr},  // last: then no one is asked any more
    };
    for (const auto& c : cases) {
        fixture.repoFolder().put("docs/notes.md", "# Notes\n");
        Document& dirty = opened("docs/notes.md");
        dirty.setText("# Notes, unsaved\n");
        fs::remove(file("docs/notes.md"));
        const qsizetype shown = fixture.dialogs().shownAlerts().size();
        fixture.dialogs().answerAlert(c.answer);
        EXPECT_EQ(workspace->close(dirty), c.closed) << c.answer;
        ASSERT_EQ(fixture.dialogs().shownAlerts().size(), shown + 1);
        const Alert& asked = fixture.dialogs().shownAlerts().last();
        EXPECT_EQ(asked.message, "\u201C" "docs/notes.md\u201D was moved or deleted outside Agendo Scoutry");
        EXPECT_EQ(asked.buttons, QStringList({"Cancel", "Don't Save", "Save"}));
        if (c.left) EXPECT_EQ(onDisk("docs/notes.md"), c.left);
        else EXPECT_FALSE(fs::exists(file("docs/notes.md"))) << c.answer;
        if (!c.closed) {
            EXPECT_TRUE(dirty.isDirty());
            // The cancelled close left the tab open and dirty, so the window's close can be tried
            // on it. Without an answer it must fail and not write, since neither saving nor
            // dropping the edits was chosen.
            workspace->stopSaveQuestions();
            EXPECT_FALSE(workspace->saveAll(SavePurpose::close)) << "no one to ask";
            EXPECT_FALSE(fs::exists(file("docs/notes.md")));
        }
    }
}

// A checkout of a branch without the open file deletes it: the typing is not
// left behind as an untracked file.
TEST_F(TabsTest, ABranchSwitchedAwayLeavesNoUntrackedFileOfTheTyping)
{
    const std::string root = fixture.repoFolder().path().string();
    // Runs one git command in the repo, expects it to succeed and returns its output, errors
    // included. The machine's own git settings are shut out, so they can't change the result, and
    // the identity a commit needs is given on the command line.
    const auto git = [&](const std::string& args) {
        const std::string command = "cd '" + root + "' && GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1 git -c "
                                    "user.name=t -c user.email=t@example.com " + args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[256];
        while (pipe && std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        EXPECT_EQ(pipe ? pclose(pipe) : -1, 0) << args;
        return out;
    };
    // Makes two branches: main with docs/notes.md, and other, where it is deleted. Ending on main
    // brings the file back so that it can be opened.
    for (const char* step : {"init -q -b main", "add -A", "commit -qm first", "checkout -qb other",
                             "rm -q docs/notes.md", "commit -qm second", "checkout -q main"}) {
        git(step);
    }
    Document& dirty = opened("docs/notes.md");
    dirty.setText("# Notes, unsaved\n");
    git("checkout -q other");
    reconcile();
    for (int pause = 0; pause < 5; ++pause) fixture.clock().advance(Document::autosaveDelay);
    workspace->sessionState(std::nullopt);
    // With --porcelain, git prints a line for each changed or untracked file, so an autosave or
    // session save that had written docs/notes.md would show up here.
    EXPECT_EQ(git("status --porcelain"), "");
    EXPECT_TRUE(dirty.isDirty());
}

// Either path of a link to a file of the repo shows that file's one document,
// whose saves write the file and leave the link; a link out of the repo is refused.
TEST_F(TabsTest, ALinkOpensTheFileOfTheRepoItLeadsTo)
{
    // A relative target counts from the folder of the link, so ../spec.md seen from docs is the
    // spec.md in the root. For linked-docs that folder is the root itself.
    fs::create_symlink("../spec.md", file("docs/alias.md"));
    fs::create_directory_symlink("docs", file("linked-docs"));
    Document& linked = opened("docs/alias.md");
    EXPECT_EQ(linked.path(), "spec.md");
    // Compares addresses: both names must lead to one document. Two documents over one file could
    // overwrite each other's edits.
    EXPECT_EQ(&opened("spec.md"), &linked);
    EXPECT_EQ(opened("linked-docs/notes.md").path(), "docs/notes.md");

    linked.setText("# Through the link\n");
    EXPECT_TRUE(linked.save());
    EXPECT_EQ(onDisk("spec.md"), "# Through the link\n");
    // A save that moved a new file onto the link's name would have replaced the link and left
    // spec.md with its old text.
    EXPECT_TRUE(fs::is_symlink(file("docs/alias.md")));

    const agendo::test::TempFolder outside;
    // The link is inside the repo but its target isn't. The open is refused with a message, and no
    // document comes back.
    fs::create_symlink(outside.put("away.md", "# Away\n"), file("docs/away.md"));
    EXPECT_EQ(workspace->open("docs/away.md", true), nullptr);
    EXPECT_EQ(workspace->lastError(), "\u201C" "docs/away.md\u201D leads outside the repo (through a symlink).");
    EXPECT_EQ(agendo::test::slurp(outside.path() / "away.md"), "# Away\n");
}

// Opening reads through the folders held from the root, not by the name it checked: with a
// folder swapped for a link to a copy outside over and over, each open shows the repo's text
// or is refused with the sentence for it, never the copy's.
TEST_F(TabsTest, OpeningWhileAFolderIsSwappedForALinkOutNeverReadsTheFileOutside)
{
    const agendo::test::TempFolder outside;
    constexpr int files = 300;
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("f%1.md").arg(i);
        fixture.repoFolder().put(("swap/" + name).toStdString(), "# Inside\n");
        outside.put(name.toStdString(), "# Outside\n");
    }
    // A link to the outside folder, parked beside the real one. The thread below keeps swapping
    // the two names, so swap is now the repo's folder and now the way out.
    fs::create_directory_symlink(outside.path(), file("parked"));
    std::atomic<bool> done = false;
    // RENAME_EXCHANGE swaps both names in one step, so neither is missing in between and an open
    // meets either the folder or the link. The thread takes its own copies of the paths but refers
    // to done, which must therefore outlive it.
    std::thread swapper([&, swap = file("swap"), parked = file("parked")] {
        while (!done) ::renameat2(AT_FDCWD, swap.c_str(), AT_FDCWD, parked.c_str(), RENAME_EXCHANGE);
    });
    int read = 0;
    for (int i = 0; i < files; ++i) {
        const QString path = QStringLiteral("swap/f%1.md").arg(i);
        Document* document = workspace->open(path, false);
        // A refusal is a proper outcome, but only with this message. Another error would mean the
        // swap was taken for something else, such as a missing file.
        if (!document) {
            EXPECT_EQ(workspace->lastError(), "\u201C" + path + "\u201D leads outside the repo (through a symlink).");
            continue;
        }
        ++read;
        EXPECT_EQ(document->text(), "# Inside\n") << path.toStdString();
        workspace->close(*document);
    }
    // Stops the thread before it is joined. The checks in the loop are EXPECTs, which don't
    // return: leaving the test with the thread unjoined would end the whole program.
    done = true;
    swapper.join();
    // If each open had been refused, the loop would have compared no text at all, so at least one
    // must have succeeded.
    EXPECT_GT(read, 0);
}

// A vanished item whose id other items carry: the tab must not land on one
// of them, where its next save would overwrite that item.
TEST_F(TabsTest, ReconcileDoesNotFollowAnIdThatSeveralItemsCarry)
{
    opened("plans/FEAT-0001.md");
    Document& dirty = opened("plans/FEAT-0002.md");
    dirty.setText(dirty.text() + "Unsaved.\n");
    // Gives the id of the clean tab two possible files, and the lines below do the same for the
    // dirty one. With no single match the tabs are treated as vanished: the clean one closes, and
    // the dirty one keeps its old path.
    for (const char* copy : {"plans/copy-a.md", "work/bugs/copy-b.md"}) {
        fixture.repoFolder().put(copy, itemText("FEAT-0001", "feature", "Other"));
    }
    fixture.repoFolder().put("work/bugs/copy-c.md", itemText("FEAT-0002", "feature", "Other"));
    fixture.repoFolder().put("work/bugs/copy-d.md", itemText("FEAT-0002", "feature", "Other"));
    fs::remove(file("plans/FEAT-0001.md"));
    fs::remove(file("plans/FEAT-0002.md"));

    reconcile();
    EXPECT_EQ(pathsOf(workspace->tabs()), QStringList({"plans/FEAT-0002.md"}));
    EXPECT_EQ(onDisk("work/bugs/copy-c.md"), itemText("FEAT-0002", "feature", "Other"));
}

// One other item with the same id but another text: a clean tab shows that
// text; a dirty one keeps its edits and its save asks before overwriting.
TEST_F(TabsTest, ReconcileComparesTheFoundFileWithTheSavedText)
{
    Document& clean = opened("plans/FEAT-0001.md");
    Document& dirty = opened("plans/FEAT-0002.md");
    const QString edited = dirty.text() + "Unsaved.\n";
    dirty.setText(edited);
    fixture.repoFolder().put("work/bugs/other-1.md", itemText("FEAT-0001", "feature", "Other one"));
    fixture.repoFolder().put("work/bugs/other-2.md", itemText("FEAT-0002", "feature", "Other two"));
    fs::remove(file("plans/FEAT-0001.md"));
    fs::remove(file("plans/FEAT-0002.md"));

    // One match for an id is enough to follow it, even when the text differs. What differs then
    // counts as a change on disk.
    reconcile();
    EXPECT_EQ(clean.path(), "work/bugs/other-1.md");
    EXPECT_EQ(clean.text(), QString::fromStdString(itemText("FEAT-0001", "feature", "Other one")));
    EXPECT_FALSE(clean.isDirty());
    EXPECT_EQ(dirty.path(), "work/bugs/other-2.md");
    EXPECT_EQ(dirty.text(), edited);

    // The found file isn't the version the edits were based on, so moving the tab must not make it
    // look saved. The question names the new path.
    fixture.dialogs().answerAlert(0);  // "Keep Mine"
    EXPECT_TRUE(dirty.save());
    ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 1);
    EXPECT_EQ(fixture.dialogs().shownAlerts()[0].message, "\u201Cwork/bugs/other-2.md\u201D changed on disk");
}

TEST_F(TabsTest, ReconcileDoesNotMoveATabOntoAPathAnotherTabShows)
{
    opened("work/bugs/BUG-0001.md");
    opened("plans/FEAT-0001.md");
    fs::remove(file("work/bugs/BUG-0001.md"));
    // The only file with the id BUG-0001 now lies at a path that already has a tab. Moving the
    // first tab there would give one file two documents, so that tab, being clean, closes.
    fixture.repoFolder().put("plans/FEAT-0001.md", itemText("BUG-0001", "bug", "Crash on start"));

    reconcile();
    EXPECT_EQ(pathsOf(workspace->tabs()), QStringList({"plans/FEAT-0001.md"}));
}

TEST_F(TabsTest, ReconcileReloadsCleanTabsWhoseFilesChanged)
{
    auto [clean, dirty] = openAndChangeOnDisk();
    // No answer is queued: reconciling leaves the dirty document alone, and the conflict is left
    // for its next save.
    reconcile();
    EXPECT_EQ(clean.text(), "# Theirs\n");
    EXPECT_EQ(dirty.text(), "# Mine\n");
}

// An item becomes a folder item while open (an image is pasted into it), then
// another program appends to its README.md, first while nothing is unsaved
// here, then while the user types: the tab follows, and the autosave asks.
TEST_F(TabsTest, AnItemThatBecameAFolderItemWhileOpenFollowsOutsideWritesAndItsAutosaveAsks)
{
    Document& item = opened("plans/FEAT-0001.md");
    item.setText(item.text() + "- one\n");
    // Asking where an image goes offers to convert the item. Its file then becomes README.md in a
    // new folder named after the id and the title, here FEAT-0001 and "Search box", and the
    // document takes on that path.
    fixture.dialogs().answerAlert(0);  // "Convert"
    ASSERT_EQ(item.imageDestination().mdPath, "plans/FEAT-0001-search-box/README.md");
    ASSERT_EQ(item.path(), "plans/FEAT-0001-search-box/README.md");
    item.setText(item.text() + "After the image.\n");
    fixture.clock().advance(Document::autosaveDelay);
    ASSERT_FALSE(item.isDirty());
    // Asks for the path at each call, so it follows the conversion. The stream is a temporary, and
    // its end closes the file, so the line is on disk before the next statement.
    const auto appendOutside = [&](const char* line) { std::ofstream(file(item.path()), std::ios::app) << line; };

    appendOutside("Appended one.\n");
    reconcile();
    EXPECT_TRUE(item.text().endsWith("After the image.\nAppended one.\n")) << item.text().toStdString();
    EXPECT_FALSE(item.isDirty());

    // This time the document is dirty when the outside write comes, so reconciling keeps its text
    // and the autosave has to ask.
    item.setText(item.text() + "word\n");
    appendOutside("Appended two.\n");
    reconcile();
    fixture.dialogs().answerAlert(loadFromDisk);
    fixture.clock().advance(Document::autosaveDelay);
    // The first alert was the one about converting, the second is the autosave's. Loading from
    // disk drops "word" and brings in both appended lines.
    ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 2);
    EXPECT_EQ(fixture.dialogs().shownAlerts().last().message,
              "\u201Cplans/FEAT-0001-search-box/README.md\u201D changed on disk");
    EXPECT_TRUE(onDisk(item.path()).ends_with("After the image.\nAppended one.\nAppended two.\n"));
    EXPECT_EQ(item.text().toStdString(), onDisk(item.path()));
}

TEST_F(TabsTest, SessionState)
{
    Document& notes = opened("docs/notes.md", false);
    Document& pending = opened("spec.md", false);
    // A new file not yet made for good has a tab but isn't part of the session, so the saved list
    // skips it.
    pending.setPendingNewFile(true);
    opened("plans/FEAT-0001.md", false);
    notes.setText("# Notes, unsaved\n");

    // Asking for the state also saves: the edit to docs/notes.md is on disk afterwards. With no
    // tab selected, the saved index is 0.
    WindowSession session = workspace->sessionState(QString("frame"));
    EXPECT_EQ(session.root, fixture.root());
    EXPECT_EQ(session.tabs, QStringList({"docs/notes.md", "plans/FEAT-0001.md"}));
    EXPECT_EQ(session.selectedIndex, 0);
    EXPECT_EQ(session.selectedFolder, std::optional<QString>("plans"));
    EXPECT_EQ(session.frame, std::optional<QString>("frame"));
    EXPECT_EQ(onDisk("docs/notes.md"), "# Notes, unsaved\n");

    // The selected tab is at index 2 of the workspace but at 1 in the saved list, as the pending
    // spec.md between them is left out. The index must count in the saved list, or the wrong tab
    // would be selected.
    workspace->setSelectedID(workspace->tabs().last()->id());
    EXPECT_EQ(workspace->sessionState(std::nullopt).selectedIndex, 1);
}

TEST_F(TabsTest, SavingAListedItemRefreshesItsRow)
{
    Document& item = opened("plans/FEAT-0001.md");
    // replace() changes the string it is called on, so it works on a copy and setText() gets to
    // see a real change.
    item.setText(QString(item.text()).replace("title: Search box", "title: Search field"));
    QSignalSpy items(workspace.get(), &Workspace::itemsChanged);
    ASSERT_TRUE(item.save());
    // No refresh is waited for: the save itself brings the row up to date, with one signal.
    EXPECT_EQ(items.count(), 1);
    EXPECT_EQ(workspace->items()[0].title, "Search field");
}

TEST_F(TabsTest, OnlyTheSelectedDocumentsTextChangesAreAnnounced)
{
    Document& shown = opened("docs/notes.md");
    Document& hidden = opened("spec.md", false);
    QSignalSpy changes(workspace.get(), &Workspace::selectedTextChanged);
    // The document is open but not selected, so its edit must stay unannounced. The same kind of
    // edit to the selected one gives exactly one signal.
    hidden.setText("# Other\n");
    EXPECT_EQ(changes.count(), 0);
    shown.setText("# Shown\n");
    EXPECT_EQ(changes.count(), 1);
}

}  // namespace
}  // namespace agendo::ui::test
