/*
 * Checks a Document from opening to saving: edits mark it dirty, timers on the fixture's clock
 * re-check, refresh the front matter's info and autosave, and save() compares with the disk before
 * it replaces the file. Tests move the fixture's clock by hand, write to the repo folder as
 * another program would, and queue the dialogs' answers before the call that asks. An unused
 * answer at the end therefore shows that a question was not asked. Some tests own their Document
 * through open(); others take one from the workspace and give it back with close().
 */
#include "model/document.h"

#include "agendo_core_wrappers.h"
#include "model/editor_limits.h"
#include "testing/recording_editing.h"
#include "workspace_fixtures.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

#include <functional>

#include <utime.h>

namespace agendo::ui::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// These two are positions in the alert's button list, "Keep Mine" first, so they must follow the
// order of its buttons.
constexpr qsizetype keepMine = 0;
constexpr qsizetype loadFromDisk = 1;

// Sets a file's modification date `offset` from the date it has.
void shiftModified(const fs::path& file, std::chrono::nanoseconds offset)
{
    fs::last_write_time(file, fs::last_write_time(file) + offset);
}

// The workspace is opened from the fixture, so it is declared after it and destroyed before it.
// Documents made by open() are owned by the test and hold on to the workspace, so they must go
// before the fixture's members do.
class DocumentTest : public ::testing::Test {
protected:
    fs::path file(const char* rel) const { return fixture.repoFolder().path() / rel; }
    std::unique_ptr<Document> open(const QString& path) { return Document::open(*workspace, path); }

    WorkspaceFixture fixture;
    std::unique_ptr<Workspace> workspace = fixture.open();
};

TEST(DocumentTitle, Rules)
{
    // A front matter title wins unless it is empty; then comes a first-level heading that starts
    // its line, trimmed of blanks and the CR. Without one the file name gives the title, without
    // .md, and a README takes its folder's name: items/BUG-1/README.md gives BUG-1. A readme at
    // the root has no folder to name it, so its title is empty.
    const struct {
        const char* text;
        const char* path;
        const char* title;
    } cases[] = {
        {"---\ntitle: Given\n---\n# Heading\n", "a.md", "Given"},
        {"---\ntitle: \"\"\n---\n\n# Plan\n", "a.md", "Plan"},
        {"\n#  Spaced \t\r\nmore", "a.md", "Spaced"},
        {"## Plan\n", "notes/ideas.md", "ideas"},
        {"  # Indented\n", "notes/ideas.md", "ideas"},
        {"", "items/BUG-1/README.md", "BUG-1"},
        {"", "readme.MD", ""},
        {"", "Makefile", "Makefile"},
        {"\uFEFF# After the mark\n", "bom.md", "After the mark"},
    };
    for (const auto& c : cases) EXPECT_EQ(Document::title(c.text, c.path), c.title) << c.text;
}

TEST_F(DocumentTest, AutosavesOneSecondAfterTheLastChange)
{
    auto document = open("plans/FEAT-0001.md");
    const QString text = document->text() + "More.\n";
    document->setText(text + "x");
    fixture.clock().advance(600ms);
    // The second change starts the delay again: the save moves from 1000 to 1600 ms, and 1599 ms
    // is still too early.
    document->setText(text);
    fixture.clock().advance(999ms);
    EXPECT_TRUE(document->isDirty());
    EXPECT_NE(QString::fromStdString(agendo::test::slurp(file("plans/FEAT-0001.md"))), document->text());
    fixture.clock().advance(1ms);
    EXPECT_FALSE(document->isDirty());
    EXPECT_EQ(QString::fromStdString(agendo::test::slurp(file("plans/FEAT-0001.md"))), document->text());
}

TEST_F(DocumentTest, UndoingEveryChangeMakesItCleanAtTheReCheck)
{
    auto document = open("docs/notes.md");
    const QString original = document->text();
    document->setText(original + "x");
    document->setText(original);
    // Putting the text back does not clear the flag at once; the comparison runs 400 ms after the
    // last change, well before the autosave could have cleared it by writing.
    fixture.clock().advance(399ms);
    EXPECT_TRUE(document->isDirty());
    fixture.clock().advance(1ms);
    EXPECT_FALSE(document->isDirty());
}

// Files other tools wrote: a file only looked at, or changed and changed
// back, is never written, and a save writes back every byte the user did not
// change; a new line ends as the file's lines do, after the byte-order mark.
TEST_F(DocumentTest, ASaveChangesOnlyWhatTheUserChanged)
{
    const struct {
        const char* path;
        std::string bytes;
        std::string newLine;  // what a new line typed at the start ends with; none for the item
        std::string mark;
    } files[] = {
        {"docs/crlf.md", "# Crlf\r\n\r\nline one\r\nline two\r\n", "\r\n", ""},
        {"docs/cr.md", "# Cr\rline one\rline two", "\r", ""},
        {"docs/mixed.md", "# Mixed\r\none\ntwo\r\nthree\rfour\r\n", "\r\n", ""},
        {"docs/paragraphs.md", "# Paragraphs\u2029two\nthree\n", "\n", ""},
        {"docs/frames.md", "# Frames \uFDD0a\uFDD1b\n", "\n", ""},
        {"docs/bom.md", "\uFEFF# Bom\r\nline\r\n", "\r\n", "\uFEFF"},
        {"plans/FEAT-0009.md",
         "---\r\nid: FEAT-0009\r\ntype: feature\r\ntitle: Crlf\r\nupdated: 2024-01-01\r\n---\r\n# Crlf\r\n", "", ""},
    };
    // A new cursor stands at the start of the document, so the text goes in before everything
    // else, as one undo step.
    const auto type = [](Document& document, const QString& text) { QTextCursor(&document.textDocument()).insertText(text); };
    const struct {
        const char* name;
        std::function<void(Document&)> use;
    } scenarios[] = {
        {"open, switch tabs and save",
         [&](Document& document) {
             workspace->open("spec.md", true);
             document.save();
         }},
        {"type, undo and save",
         [&](Document& document) {
             type(document, "X\n");
             document.textDocument().undo();
             // This passes the dirty re-check as well as the autosave's time, so neither may
             // write; the explicit save after it finds nothing to write either.
             fixture.clock().advance(Document::autosaveDelay);
             EXPECT_FALSE(document.isDirty());
             document.save();
         }},
    };
    for (const auto& f : files) {
        fixture.repoFolder().put(f.path, f.bytes);
        for (const auto& scenario : scenarios) {
            Document* document = workspace->open(f.path, true);
            ASSERT_NE(document, nullptr);
            // The stamp is compared as well as the bytes, because a rewrite with the same bytes
            // would leave the second check content.
            const std::optional<FileStamp> stamp = readFileStamp(file(f.path));
            scenario.use(*document);
            EXPECT_EQ(readFileStamp(file(f.path)), stamp) << f.path << ", " << scenario.name << ": written";
            EXPECT_EQ(agendo::test::slurp(file(f.path)), f.bytes) << f.path << ", " << scenario.name;
            // Closed after each scenario, so that the next one opens the file afresh with no undo
            // steps left over.
            workspace->close(*document);
        }
        // The item has no newLine and takes part in the two scenarios that must not write.
        if (f.newLine.empty()) continue;
        Document* document = workspace->open(f.path, true);
        if (!f.mark.empty()) {
            EXPECT_EQ(document->title(), "Bom");
        }
        type(*document, "X\n");
        fixture.clock().advance(Document::autosaveDelay);
        // The new line goes between the mark and the old first line: bom.md becomes the mark,
        // "X\r\n", then "# Bom\r\nline\r\n". The mark's size is counted in its UTF-8 bytes, three
        // of them.
        EXPECT_EQ(agendo::test::slurp(file(f.path)), f.mark + "X" + f.newLine + f.bytes.substr(f.mark.size())) << f.path;
        workspace->close(*document);
    }
}

// Edits that an autosave wrote, then undone: the next autosave writes the
// file's bytes as they were read, though a line edited in place was saved
// with its own break and a line deleted can leave the saved lines alike.
TEST_F(DocumentTest, UndoingEveryEditAfterAnAutosaveWritesTheBytesAsRead)
{
    // CR LF and LF are mixed on purpose: a save that used one break for the whole file could not
    // give these bytes back.
    const std::string bytes = "# Mixed\r\n\r\nline one\nline two\nline three\r\n";
    const struct {
        const char* name;
        std::function<void(QTextCursor&, const QString& text)> edit;
    } edits[] = {
        {"type at the end of a line",
         [](QTextCursor& cursor, const QString& text) {
             // Eight is the length of "line two", so the cursor stands just before that line's
             // break.
             cursor.setPosition(int(text.indexOf("line two") + 8));
             cursor.insertText(" typed");
         }},
        {"delete a line",
         [](QTextCursor& cursor, const QString& text) {
             cursor.setPosition(int(text.indexOf("line one")));
             // The selection runs up to the start of the next line, so the line goes together with
             // its break.
             cursor.setPosition(int(text.indexOf("line two")), QTextCursor::KeepAnchor);
             cursor.removeSelectedText();
         }},
        {"break a line",
         [](QTextCursor& cursor, const QString& text) {
             cursor.setPosition(int(text.indexOf("two")));
             cursor.insertText("\n");
         }},
    };
    for (const auto& e : edits) {
        fixture.repoFolder().put("docs/mixed.md", bytes);
        Document& document = *workspace->open("docs/mixed.md", true);
        QTextCursor cursor(&document.textDocument());
        e.edit(cursor, document.text());
        fixture.clock().advance(Document::autosaveDelay);
        // Without this check an edit that did not reach the disk would let the comparison after
        // the undo pass for nothing.
        EXPECT_NE(agendo::test::slurp(file("docs/mixed.md")), bytes) << e.name << ": not autosaved";
        document.textDocument().undo();
        // The undone text differs from the one just autosaved, so it is dirty again and this
        // second delay writes it.
        fixture.clock().advance(Document::autosaveDelay);
        EXPECT_EQ(agendo::test::slurp(file("docs/mixed.md")), bytes) << e.name;
        workspace->close(document);
    }
}

// A file whose form is not plain: the dirty check compares with the text last saved or reloaded.
TEST_F(DocumentTest, TheDirtyCheckOfAFileOfAnotherFormFollowsItsLatestSavedText)
{
    const struct {
        const char* path;
        std::string bytes;
    } files[] = {
        {"docs/crlf.md", "# Crlf\r\n\r\nline one\r\n"},
        {"docs/mixed.md", "# Mixed\r\none\ntwo\r\n"},
        {"docs/bom.md", "\uFEFF# Bom\nline\n"},
    };
    const struct {
        const char* name;
        std::function<void(Document&, const QString& text)> makeSaved;
    } ways[] = {
        {"saved",
         [](Document& document, const QString& text) {
             document.setText(text);
             EXPECT_TRUE(document.save());
         }},
        {"reloaded",
         [](Document& document, const QString& text) {
             // Reloads from a text handed over, not from the disk, with CR LF at every line
             // whatever breaks the file had, so the form the document remembers may change along
             // with its text.
             document.reload({QString(text).replace(u'\n', QStringLiteral("\r\n")), false, std::nullopt});
         }},
    };
    for (const auto& f : files) {
        for (const auto& way : ways) {
            fixture.repoFolder().put(f.path, f.bytes);
            const std::unique_ptr<Document> document = open(f.path);
            const QString first = document->text();
            const QString latest = QStringLiteral("# Latest\n") + first;
            way.makeSaved(*document, latest);
            // The text as first opened is now an edit. A check that still compared with the text
            // read at opening would call it unchanged.
            document->setText(first);
            fixture.clock().advance(Document::dirtyCheckDelay);
            EXPECT_TRUE(document->isDirty()) << f.path << ", " << way.name << ": the first text";
            // Setting the text again restarts the autosave's delay too, so the flag is cleared
            // here by the comparison and not by a write.
            document->setText(latest);
            fixture.clock().advance(Document::dirtyCheckDelay);
            EXPECT_FALSE(document->isDirty()) << f.path << ", " << way.name << ": the latest text";
        }
    }
}

TEST_F(DocumentTest, AnOutsideChangeWithItsDateAndSizePutBackReloadsACleanDocument)
{
    auto document = open("docs/notes.md");
    const fs::file_time_type modified = fs::last_write_time(file("docs/notes.md"));
    // As a tool that keeps dates writes: a new file of the same size put in its place, its date set back.
    fs::rename(fixture.repoFolder().put("docs/notes.md.new", "# Yours\n"), file("docs/notes.md"));
    fs::last_write_time(file("docs/notes.md"), modified);
    EXPECT_TRUE(document->reloadIfChangedOnDisk());
    EXPECT_EQ(document->text(), "# Yours\n");
}

TEST_F(DocumentTest, SavingAnItemUpdatesItsDateAndTheInfo)
{
    auto document = open("plans/FEAT-0001.md");
    document->setText(document->text() + "- [x] done\n- [ ] not yet\n");
    // Attached after the test's own edit, so the one step recorded is the change that save()
    // itself makes to the date.
    RecordingEditing edits(*document);
    ASSERT_TRUE(document->save());
    ASSERT_EQ(edits.steps.size(), 1);
    // From 2024-01-01 to 2026-12-01 the start "202" and the end "-01" are shared, so "4-01" is
    // replaced by "6-12". A small replacement disturbs the least of the text around it.
    EXPECT_EQ(edits.steps[0].replacement, "6-12");  // only what differs from 2024-01-01
    EXPECT_EQ(edits.steps[0].actionName, "Update Date");
    EXPECT_TRUE(edits.steps[0].joinsLastStep) << "part of the edit's undo step";
    const std::string saved = agendo::test::slurp(file("plans/FEAT-0001.md"));
    EXPECT_NE(saved.find("updated: 2026-12-01\n"), std::string::npos);
    // One ticked box of the two just added; the count is up to date when save() returns, without
    // the info delay.
    EXPECT_EQ(document->progress(), (ChecklistProgress{1, 2}));
    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());
}

// The front matter is read from the first lines only: after each edit, what the core reads from
// the whole text, and the title that follows from it.
TEST_F(DocumentTest, TheInfoAfterAnEditIsTheCoresReadingOfTheWholeText)
{
    // The block must open on the first line with exactly "---", after a mark if there is one, and
    // must be closed, by "---" or by "..." with trailing blanks. Where it is not, its title does
    // not count: the second text is never closed and gives the heading "Notes", and "---x" opens
    // nothing and, with no heading either, leaves the file's name.
    const struct {
        const char* text;
        const char* title;
    } edits[] = {
        {"---\nid: FEAT-9\ntitle: One\n---\n# Notes\n", "One"},
        {"---\nid: FEAT-9\ntitle: One\n# Notes\n", "Notes"},
        {"---\nid: FEAT-9\ntitle: Two\n...  \n# Notes\n", "Two"},
        {"\uFEFF---\r\nid: FEAT-9\r\n---\r\n# Heading\r\n", "Heading"},
        {"---x\nid: FEAT-9\n---\n", "notes"},
        {"# Notes\n---\nid: FEAT-9\n---\n", "Notes"},
    };
    auto document = open("docs/notes.md");
    for (const auto& edit : edits) {
        document->setText(QString::fromUtf8(edit.text));
        // The info is refreshed by a timer, not by setText. One document goes through all the
        // texts, so info left from the one before would show.
        fixture.clock().advance(Document::infoDelay);
        EXPECT_EQ(document->info(), parseFrontMatter(document->text())) << edit.text;
        EXPECT_EQ(document->title(), edit.title) << edit.text;
    }
}

// A long text is counted on a worker: the count lands later, and an older count never over a newer one.
TEST_F(DocumentTest, ALongTextsChecklistIsCountedOffTheMainThreadAndTheLatestCountStays)
{
    // The filler alone reaches the length from which the counting moves to a worker, and it holds
    // no boxes of its own.
    const std::string filler(Document::progressOnWorkerLength, 'x');
    fixture.repoFolder().put("docs/long.md", "- [x] one\n- [ ] two\n" + filler + '\n');
    auto document = open("docs/long.md");
    QSignalSpy changed(document.get(), &Document::progressChanged);
    ASSERT_TRUE(changed.wait(workerLimitMs));
    EXPECT_EQ(document->progress(), (ChecklistProgress{1, 2}));

    document->setText(document->text() + "- [x] three\n");
    // No event loop runs between the two edits, so the count for this text, two of three, can
    // still be on its way when the next one is asked for.
    fixture.clock().advance(Document::infoDelay);
    document->setText(document->text() + "- [x] four\n");
    fixture.clock().advance(Document::infoDelay);
    while (document->progress() != ChecklistProgress{3, 4}) ASSERT_TRUE(changed.wait(workerLimitMs));
    // An older count could still be running when the newest has landed. Waiting for the pool and
    // then delivering what it posted gives it its chance to overwrite the result before the last
    // check.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(document->progress(), (ChecklistProgress{3, 4}));
}

// A new undo step for the date would drop the steps the editor can redo.
TEST_F(DocumentTest, ASaveAfterAnUndoWritesTheTextAsShownUntilTheNextEdit)
{
    auto document = open("plans/FEAT-0001.md");
    const QString undone = document->text() + "Kept.\n";
    document->setText(undone);
    document->setText(undone + "Undone.\n");
    // Takes back the second edit alone and leaves it as a step to redo, which is the state the
    // save below must not disturb.
    document->textDocument().undo();
    ASSERT_EQ(document->text(), undone);
    RecordingEditing edits(*document);
    ASSERT_TRUE(document->save());
    EXPECT_TRUE(edits.steps.empty());
    EXPECT_EQ(QString::fromStdString(agendo::test::slurp(file("plans/FEAT-0001.md"))), undone);

    // A new edit drops the redo steps in any case, so the save may set the date again.
    document->setText(undone + "Typed.\n");
    ASSERT_TRUE(document->save());
    EXPECT_EQ(edits.steps.size(), 1);
    EXPECT_NE(agendo::test::slurp(file("plans/FEAT-0001.md")).find("updated: 2026-12-01\n"), std::string::npos);
}

TEST_F(DocumentTest, AnExternalChangeAnsweredKeepMineOverwritesIt)
{
    auto document = open("docs/notes.md");
    fixture.repoFolder().put("docs/notes.md", "# Theirs\n");
    document->setText("# Mine\n");
    fixture.dialogs().answerAlert(keepMine);
    // The save counts as done although the file had changed: the answer settled the conflict in
    // favour of the document.
    ASSERT_TRUE(document->save());
    ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 1);
    const Alert& alert = fixture.dialogs().shownAlerts().front();
    EXPECT_EQ(alert.message, "\u201Cdocs/notes.md\u201D changed on disk");
    EXPECT_EQ(alert.buttons, QStringList({"Keep Mine", "Load from Disk"}));
    EXPECT_EQ(agendo::test::slurp(file("docs/notes.md")), "# Mine\n");
}

TEST_F(DocumentTest, AnExternalChangeAnsweredLoadFromDiskReloadsIt)
{
    auto document = open("docs/notes.md");
    fixture.repoFolder().put("docs/notes.md", "# Theirs\n");
    document->setText("# Mine\n");
    fixture.dialogs().answerAlert(loadFromDisk);
    // True here as well: the conflict is settled, though it is the user's own text that gave way.
    EXPECT_TRUE(document->save());
    EXPECT_EQ(document->text(), "# Theirs\n");
    EXPECT_FALSE(document->isDirty());
    // The title follows at once, with no advance of the clock, since a reload does not wait for
    // the info delay.
    EXPECT_EQ(document->title(), "Theirs");
    EXPECT_EQ(agendo::test::slurp(file("docs/notes.md")), "# Theirs\n");
}

// Writes that a date-only check within half a second would miss.
TEST_F(DocumentTest, ExternalWritesAreDetectedWhateverTheirDate)
{
    // A little later, an hour earlier and not moved at all: a check for a later date would miss
    // the last two, and one that allows half a second would miss the first.
    const std::chrono::nanoseconds shifts[] = {200ms, -1h, 0ns};
    for (const auto shift : shifts) {
        auto document = open("docs/notes.md");
        document->setText("# Saved here\n");
        ASSERT_TRUE(document->save());
        const fs::file_time_type savedAt = fs::last_write_time(file("docs/notes.md"));
        // Another writer, same size when the date is kept.
        fixture.repoFolder().put("docs/notes.md", shift == 0ns ? "# Saved THERE\n" : "# Theirs\n");
        // The write above gave the file the present time. Going back to the date of the save first
        // makes the shift exact, however long the test took to get here.
        fs::last_write_time(file("docs/notes.md"), savedAt);
        if (shift != 0ns) shiftModified(file("docs/notes.md"), shift);

        document->setText("# Mine\n");
        fixture.dialogs().answerAlert(loadFromDisk);
        EXPECT_TRUE(document->save());
        // The answer was taken, so the change was noticed and the question asked; a save that
        // noticed nothing would have left it in the queue.
        EXPECT_EQ(fixture.dialogs().unusedAnswers(), 0u) << "shift " << shift.count();
        EXPECT_EQ(document->text(), QString::fromStdString(agendo::test::slurp(file("docs/notes.md"))));
    }
}

// Ways the document can hold a current date and size of its file with an older
// text: whatever they say, a clean document follows the file and a save asks.
TEST_F(DocumentTest, TheFilesTextDecidesWhetherItChangedNotItsStamp)
{
    const QString theirs = "# Notes\nTheirs.\n";
    const struct {
        const char* name;
        std::function<std::unique_ptr<Document>()> staleDocument;
    } cases[] = {
        {"opened with a text read before another app wrote",
         [&] {
             DiskText read = *readDiskText(file("docs/notes.md"));
             // Comes between the reading and the making of the document, which then starts from a
             // text that the disk no longer holds.
             fixture.repoFolder().put("docs/notes.md", theirs.toStdString());
             return std::make_unique<Document>(*workspace, "docs/notes.md", std::move(read));
         }},
        {"reloaded with a text read before another app wrote",
         [&] {
             auto document = open("docs/notes.md");
             fixture.repoFolder().put("docs/notes.md", "# Notes\nEarlier.\n");
             const DiskText read = *readDiskText(file("docs/notes.md"));
             fixture.repoFolder().put("docs/notes.md", theirs.toStdString());
             document->reload(read);
             return document;
         }},
        {"moved, and written by another app before it followed",
         [&] {
             auto document = open("docs/notes.md");
             fs::rename(file("docs/notes.md"), file("docs/moved.md"));
             fixture.repoFolder().put("docs/moved.md", theirs.toStdString());
             document->relocate("docs/moved.md");
             return document;
         }},
    };
    // Each case is run twice and the last one leaves docs/moved.md behind. Removing a file that is
    // not there is no error for fs::remove.
    const auto startOver = [&] {
        fs::remove(file("docs/moved.md"));
        fixture.repoFolder().put("docs/notes.md", "# Notes\n");
    };
    for (const auto& c : cases) {
        startOver();
        auto clean = c.staleDocument();
        EXPECT_TRUE(clean->reloadIfChangedOnDisk()) << c.name;
        EXPECT_EQ(clean->text(), theirs) << c.name;

        startOver();
        // A second stale document, now with an edit: the first may follow the file unasked, this
        // one has something to lose and must ask.
        auto edited = c.staleDocument();
        edited->setText("# Mine\n");
        fixture.dialogs().answerAlert(loadFromDisk);
        EXPECT_TRUE(edited->save()) << c.name;
        EXPECT_EQ(fixture.dialogs().unusedAnswers(), 0u) << c.name << ": nobody was asked";
        EXPECT_EQ(edited->text(), theirs) << c.name;
        // The document's own path is used because the moved one now lives at docs/moved.md.
        EXPECT_EQ(agendo::test::slurp(fixture.repoFolder().path() / edited->path().toStdString()), theirs.toStdString())
            << c.name;
    }
}

// What the disk check found must still be there when the file is replaced: a write landing
// in between (after the temporary is written, right before the rename) is asked about as any
// change on disk, and either answer holds.
TEST_F(DocumentTest, AWriteLandingBetweenTheDiskCheckAndTheReplacementIsAskedAbout)
{
    for (const qsizetype answer : {keepMine, loadFromDisk}) {
        fixture.repoFolder().put("docs/notes.md", "# Notes\n");
        auto document = open("docs/notes.md");
        document->setText("# Mine\n");
        bool landed = false;
        document->setBeforeReplace([&] {
            // std::exchange lets the other program write once. After "Keep Mine" the save has to
            // replace the file again, and a second foreign write would raise a question with no
            // answer queued.
            if (!std::exchange(landed, true)) fixture.repoFolder().put("docs/notes.md", "# Theirs\n");
        });
        fixture.dialogs().answerAlert(answer);
        EXPECT_TRUE(document->save());
        EXPECT_EQ(fixture.dialogs().unusedAnswers(), 0u) << "nobody was asked";
        // Either way file and document end up equal, so the document must not be left dirty.
        const std::string expected = answer == keepMine ? "# Mine\n" : "# Theirs\n";
        EXPECT_EQ(agendo::test::slurp(file("docs/notes.md")), expected);
        EXPECT_EQ(document->text(), QString::fromStdString(expected));
        EXPECT_FALSE(document->isDirty());
    }
}

// A path that leads out of the repo when the document reads or writes it, though it did not
// when it was opened (a checkout, a sync tool): the save is refused with the core's message and
// the edits stay; a clean document does not take the outside file's text.
TEST_F(DocumentTest, AFileOrFolderThatBecameALinkOutIsNeitherWrittenNorReadThrough)
{
    const agendo::test::TempFolder outside;
    const fs::path dotfile = outside.put(".profile", "export SECRET=1\n");
    const struct {
        const char* path;
        std::function<void()> swap;
        fs::path reached;  // where the link leads: untouched
    } cases[] = {
        {"docs/notes.md",  // its folder moved away and a copy linked in its place
         [&] {
             fs::rename(file("docs"), outside.path() / "away");
             // fs::copy without options copies the files directly inside the folder, which is
             // enough to have a notes.md behind the link. Its text equals the original, so nothing
             // but the path tells that it is outside.
             fs::copy(outside.path() / "away", outside.path() / "elsewhere");
             fs::create_directory_symlink(outside.path() / "elsewhere", file("docs"));
         },
         outside.path() / "elsewhere/notes.md"},
        {"spec.md",  // the file itself a link to a dotfile outside
         [&] {
             fs::remove(file("spec.md"));
             fs::create_symlink(dotfile, file("spec.md"));
         },
         dotfile},
    };
    for (const auto& c : cases) {
        // Both are opened before the swap, while the path still leads to a file inside the repo;
        // the check must therefore be made again at each read and write.
        auto edited = open(c.path);
        auto clean = open(c.path);
        const QString original = clean->text();
        edited->setText("# Mine\n");
        c.swap();
        const std::string before = agendo::test::slurp(c.reached);
        const fs::path reachedFolder = c.reached.parent_path().lexically_relative(outside.path());
        // The names are compared too, because a save that went through the link could leave a
        // temporary file or another new name beside the target while the target's text stayed the
        // same.
        const std::vector<std::string> outsideNames = outside.names(reachedFolder);

        EXPECT_FALSE(clean->reloadIfChangedOnDisk()) << c.path;
        EXPECT_EQ(clean->text(), original) << c.path;

        fixture.dialogs().answerAlert(0);  // "OK"
        EXPECT_FALSE(edited->save(SavePurpose::asked)) << c.path;
        EXPECT_EQ(fixture.dialogs().unusedAnswers(), 0u) << c.path;
        EXPECT_EQ(fixture.dialogs().shownAlerts().back().message,
                  QStringLiteral("Couldn't save \u201C%1\u201D: \u201C%1\u201D leads outside the repo (through a symlink), "
                                 "so it wasn't written.")
                      .arg(c.path));
        // The refused save must not count as one: the document stays dirty, so the edits can still
        // be written later.
        EXPECT_TRUE(edited->isDirty()) << c.path;
        EXPECT_EQ(edited->text(), "# Mine\n") << c.path;
        EXPECT_EQ(agendo::test::slurp(c.reached), before) << c.path;
        EXPECT_EQ(outside.names(reachedFolder), outsideNames) << c.path;
    }
}

TEST_F(DocumentTest, AFileTouchedWithoutChangeSavesWithoutAsking)
{
    auto document = open("docs/notes.md");
    // The stamp no longer matches but the text does, and it is the text that decides whether to
    // ask.
    shiftModified(file("docs/notes.md"), 5s);
    document->setText("# Mine\n");
    EXPECT_TRUE(document->save());
    EXPECT_TRUE(fixture.dialogs().shownAlerts().isEmpty());
    EXPECT_EQ(agendo::test::slurp(file("docs/notes.md")), "# Mine\n");
}

TEST_F(DocumentTest, AFileThatIsNotUtf8IsRewrittenOnlyWhenTheUserAgrees)
{
    // A lone E9 byte is é in Latin-1, but in UTF-8 it opens a three-byte character that does not
    // follow. It is shown as U+FFFD, and saving that would lose the original byte for good.
    const std::string latin1 = "# Caf\xe9\n";
    fixture.repoFolder().put("docs/latin1.md", latin1);
    auto document = open("docs/latin1.md");
    document->setText(document->text() + "More.\n");

    fixture.dialogs().answerAlert(0);  // "Don't Save"
    EXPECT_FALSE(document->save());
    EXPECT_EQ(agendo::test::slurp(file("docs/latin1.md")), latin1);
    EXPECT_TRUE(document->isDirty());
    ASSERT_EQ(fixture.dialogs().shownAlerts().size(), 1);
    EXPECT_EQ(fixture.dialogs().shownAlerts().front().message, "\u201Cdocs/latin1.md\u201D isn't valid UTF-8");

    // The autosave asks too.
    fixture.dialogs().answerAlert(1);  // "Save Anyway"
    // Sets the autosave going again after the refusal; without a new change nothing would ask a
    // second time here.
    document->setText(document->text() + "x");
    fixture.clock().advance(1s);
    EXPECT_EQ(agendo::test::slurp(file("docs/latin1.md")), "# Caf\uFFFD\nMore.\nx");
    // Once agreed, later saves don't ask again.
    document->setText("# Plain\n");
    EXPECT_TRUE(document->save());
    // One question for the refused save and one for the autosave; the third save added none.
    EXPECT_EQ(fixture.dialogs().shownAlerts().size(), 2);
}

TEST_F(DocumentTest, ReloadIfChangedOnDisk)
{
    auto document = open("docs/notes.md");
    EXPECT_FALSE(document->reloadIfChangedOnDisk());
    // The file changes and then the document does too. With edits of its own it is left alone
    // here, and the question waits for the next save.
    fixture.repoFolder().put("docs/notes.md", "# Theirs\n");
    document->setText("# Mine\n");
    EXPECT_FALSE(document->reloadIfChangedOnDisk());
    EXPECT_EQ(document->text(), "# Mine\n");

    // A second document of the same file, opened without edits, follows the next change straight
    // away.
    auto clean = open("docs/notes.md");
    fixture.repoFolder().put("docs/notes.md", "# Newer\n");
    EXPECT_TRUE(clean->reloadIfChangedOnDisk());
    EXPECT_EQ(clean->text(), "# Newer\n");
}

TEST_F(DocumentTest, ATextTooLargeForTheEditorIsKeptAsReadAndNeverBuiltIntoItsTextDocument)
{
    // One character more than the longest line the editor takes; the two short lines around it do
    // not matter.
    const std::string bytes = "# Big\r\n" + std::string(longestEditedLine + 1, 'a') + "\r\n";
    fixture.repoFolder().put("docs/big.md", bytes.c_str());
    auto document = open("docs/big.md");
    EXPECT_TRUE(document->tooLargeToEdit());
    // The CR LF breaks are still there: a text that is not edited is kept as read and not turned
    // into the editor's line feeds.
    EXPECT_EQ(document->text().toStdString(), bytes);
    EXPECT_TRUE(document->textDocument().toPlainText().startsWith("This document is too large to edit here: "));

    // Typing into the notice is not an edit of the text.
    QTextCursor(&document->textDocument()).insertText("typed");
    // Were the notice taken for the text, an autosave could write it over the file. A dirty
    // document would also refuse the reload below.
    EXPECT_FALSE(document->isDirty());

    fixture.repoFolder().put("docs/big.md", "# Small\r\n");
    // Once the file is small enough, the reload leaves the notice behind and builds the text
    // document from the new text, with line feeds as its breaks.
    ASSERT_TRUE(document->reloadIfChangedOnDisk());
    EXPECT_FALSE(document->tooLargeToEdit());
    EXPECT_EQ(document->textDocument().toPlainText(), "# Small\n");
    EXPECT_EQ(document->text(), "# Small\n");
}

TEST_F(DocumentTest, ResolvesLinksInsideTheRepoOnly)
{
    fixture.repoFolder().put("a/spec.md", "# Spec\n");
    fixture.repoFolder().put("a/b/item.md", "# Item\n");
    fixture.repoFolder().put("a/b/my file.md", "# Spaced\n");
    agendo::test::TempFolder outside;
    outside.put("secret.md", "# Secret\n");
    // This folder lies inside the repo by its path and outside it by where it leads.
    fs::create_directory_symlink(outside.path(), file("a/b/out"));
    auto document = open("a/b/item.md");
    const QString root = fixture.root();
    const struct {
        const char* link;
        std::optional<QString> resolved;
    } cases[] = {
        {" <../spec.md> ", root + "/a/spec.md"},
        {"my%20file.md", root + "/a/b/my file.md"},
        {"../../../outside.md", std::nullopt},
        {"https://example.com/x.md", std::nullopt},
        {"", std::nullopt},
        {"out/secret.md", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(document->resolve(c.link), c.resolved) << c.link;
    // An absolute path is accepted when it lies inside the repo, and is not joined to the
    // document's folder.
    EXPECT_EQ(document->resolve(root + "/spec.md"), root + "/spec.md");
}

TEST_F(DocumentTest, ImagesNeedASpecOrAnItemFolder)
{
    fixture.repoFolder().put("plans/FEAT-0009-pictures/README.md", itemText("FEAT-0009", "feature", "Pictures"));
    // The workspace has to learn of the new item first, so that its README counts as an item when
    // it is opened.
    ASSERT_TRUE(refreshAndWait(*workspace));
    EXPECT_TRUE(open("spec.md")->imageDestination().isSpec);
    EXPECT_EQ(open("plans/FEAT-0009-pictures/README.md")->imageDestination().mdPath,
              "plans/FEAT-0009-pictures/README.md");
    const std::unique_ptr<Document> single = open("plans/FEAT-0001.md");
    fixture.dialogs().answerAlert(1);  // "Cancel" to the conversion
    // Caught by hand rather than with EXPECT_THROW, because the message is checked as well.
    try {
        single->imageDestination();
        FAIL() << "a single-file item took images";
    } catch (const AgendoError& error) {
        EXPECT_EQ(error.msg(), "Images need an item folder. Use Item \u203A Convert to Item Folder first.");
    }
    // Agreeing converts the single file into a folder. The document object stays the same and its
    // path moves to the new README.md, which is also the destination returned.
    fixture.dialogs().answerAlert(0);
    const ImageDestination converted = single->imageDestination();
    EXPECT_TRUE(converted.mdPath.endsWith("/README.md"));
    EXPECT_EQ(converted.mdPath, single->path());
}

// The program's own saves come while the user may be typing: their questions wait for a
// deliberate answer. The user's Save, close and quit keep their keyboard answers.
TEST_F(DocumentTest, OnlyTheProgramsOwnSavesAskQuestionsTheUserDidntBringOn)
{
    const struct {
        SavePurpose purpose;
        bool unbidden;
    } cases[] = {{SavePurpose::automatic, true}, {SavePurpose::asked, false}, {SavePurpose::close, false}};
    auto document = open("docs/notes.md");
    for (const auto& test : cases) {
        const int number = int(test.purpose);
        SCOPED_TRACE(number);
        // The number makes each round's outside text new, so every save meets a real conflict and
        // has to ask.
        fixture.repoFolder().put("docs/notes.md", fmt::format("# Theirs {}\n", number));
        document->setText(QStringLiteral("# Mine %1\n").arg(number));
        fixture.dialogs().answerAlert(keepMine);
        ASSERT_TRUE(document->save(test.purpose));
        // Asserted, not just expected: back() on an empty list is undefined, so the test must stop
        // here if no question came.
        ASSERT_FALSE(fixture.dialogs().shownAlerts().isEmpty());
        EXPECT_EQ(fixture.dialogs().shownAlerts().back().unbidden, test.unbidden);
    }
}

}  // namespace
}  // namespace agendo::ui::test
