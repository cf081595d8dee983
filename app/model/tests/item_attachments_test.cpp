/*
 * Runs adding, describing and removing attachments against a workspace on the fixture's repo.
 * Dialogs don't wait for a user: a test queues its answer before the call that asks, where alert
 * answer 0 goes ahead and 1 cancels, and then reads back what was shown. The results are checked
 * in the core's list of attachments, in the open tab's text, and in the workspace's attachments
 * version, which has to move with changes and stay put on a cancel.
 */
#include "model/item_attachments.h"
#include "model/item_moves.h"
#include "operation_fixtures.h"

namespace agendo::ui::test {
namespace {

class ItemAttachmentsTest : public OperationTest {
protected:
    void SetUp() override
    {
        // The base class has to set up the fixture and the workspace first. The item is then
        // written straight to disk, so rescan() is what tells the workspace about it.
        OperationTest::SetUp();
        fixture.repoFolder().put("plans/FEAT-0005-print/README.md", itemText("FEAT-0005", "feature", "Print"));
        rescan();
    }

    // A file outside the repo to attach.
    QString source(const std::string& name, std::string_view bytes = "data")
    {
        return qPath(sources.put(name, bytes));
    }

    TempFolder sources;
    const QString item = "plans/FEAT-0005-print/README.md";
};

TEST_F(ItemAttachmentsTest, AddingReloadsTheItemThenInsertsTheLinksAndConfirms)
{
    // The edit is still unsaved when the files are added. It has to be saved before the core
    // rewrites the front matter, or the reload that follows would lose it.
    Document& document = openEdited(item, "Unsaved.\n");
    QSignalSpy inserts(&document, &Document::insertAtCaretRequested);
    const int version = workspace->attachmentsVersion();
    // The folder stands between two files on purpose: refusing it must not stop the file after it,
    // so two of the three are attached.
    const QStringList files{source("shot.png", "\x89PNG\r\n\x1a\n"), qPath(sources.path()), source("notes.pdf")};

    const QList<AddedAttachment> added = addAttachments(*workspace, files, document, true, true);
    ASSERT_EQ(added.size(), 2);
    EXPECT_EQ(workspace->lastError(),
              QString("\u201C%1\u201D is a folder. Zip it first, then attach the zip file.")
                  .arg(QString::fromStdString(sources.path().filename().string())));
    EXPECT_EQ(lastFlash(), "Attached 2 files.");
    // The version goes up once for the call, not once per file.
    EXPECT_EQ(workspace->attachmentsVersion(), version + 1);
    // The core rewrote the front matter after the save; the tab shows that.
    EXPECT_FALSE(document.isDirty());
    EXPECT_TRUE(document.text().contains("Unsaved."));
    EXPECT_EQ(document.text(), QString::fromStdString(read(item.toStdString())));
    ASSERT_EQ(inserts.count(), 1);
    // Both links come in one request, joined by a line break, so the caret's position is used once
    // and the order of the files is kept.
    EXPECT_EQ(inserts.first()[0].toString(), added[0].markdown + "\n" + added[1].markdown);
    EXPECT_TRUE(added[0].markdown.startsWith("![]("));
}

TEST_F(ItemAttachmentsTest, AnUnreadableTypeIsAskedAboutExceptInAUiTest)
{
    Document* document = workspace->open(item, true);
    // Answer 1 turns the file down: nothing is added and nothing is confirmed. The same file goes
    // in further down with answer 0.
    fixture.dialogs().answerAlert(1);
    EXPECT_TRUE(addAttachments(*workspace, {source("tool.exe")}, *document, false, true).isEmpty());
    const Alert& asked = fixture.dialogs().shownAlerts().last();
    EXPECT_EQ(asked.message, "Attach \u201Ctool.exe\u201D?");
    EXPECT_EQ(asked.informativeText,
              "This file type isn't one the assistant can read. It is stored as kind \u201Cother\u201D.");
    EXPECT_TRUE(asked.skippedInUiTest) << "a UI test's dialogs attach it without asking";
    EXPECT_TRUE(flashed().isEmpty());

    fixture.dialogs().answerAlert(0);
    EXPECT_EQ(addAttachments(*workspace, {source("tool.exe")}, *document, false, true).size(), 1);
    EXPECT_EQ(lastFlash(), "Attached 1 file.");
}

TEST_F(ItemAttachmentsTest, ASingleFileItemIsConvertedFirstOrGetsNothing)
{
    Document* document = workspace->open("plans/FEAT-0001.md", true);
    fixture.dialogs().answerAlert(1);
    EXPECT_TRUE(addAttachments(*workspace, {source("a.txt")}, *document, false, false).isEmpty());
    EXPECT_TRUE(fixture.dialogs().shownAlerts().last().informativeText.startsWith(
        "Attachments are stored in the item's own folder. The file moves to"));

    fixture.dialogs().answerAlert(0);
    EXPECT_EQ(addAttachments(*workspace, {source("a.txt")}, *document, false, false).size(), 1);
    // The conversion moves the file, and the same Document object follows it to the new path, so
    // the pointer taken before the call stays good.
    EXPECT_TRUE(document->path().endsWith("/README.md"));
    EXPECT_TRUE(flashed().isEmpty());
}

TEST_F(ItemAttachmentsTest, DescribingAndRemoving)
{
    Document* document = workspace->open(item, true);
    addAttachments(*workspace, {source("log.txt")}, *document, false, false);
    const QString file = workspace->repo()->listAttachments(item).first().file;
    const int version = workspace->attachmentsVersion();

    // The spaces around the answer are trimmed before it is stored.
    fixture.dialogs().answerTextPrompt(QString("  The crash log  "));
    setAttachmentDescription(*workspace, file, *document);
    EXPECT_EQ(fixture.dialogs().shownTextPrompts().last().title, "Describe \u201Clog.txt\u201D");
    EXPECT_EQ(workspace->repo()->listAttachments(item).first().description, "The crash log");
    EXPECT_TRUE(document->text().contains("The crash log"));

    fixture.dialogs().answerTextPrompt(QString(""));
    setAttachmentDescription(*workspace, file, *document);
    EXPECT_EQ(fixture.dialogs().shownTextPrompts().last().initialText, "The crash log");
    EXPECT_EQ(workspace->repo()->listAttachments(item).first().description, "");
    // Two descriptions were set, and each counts as one change.
    EXPECT_EQ(workspace->attachmentsVersion(), version + 2);

    fixture.dialogs().answerAlert(1);
    removeAttachment(*workspace, file, *document);
    EXPECT_EQ(workspace->repo()->listAttachments(item).size(), 1);
    fixture.dialogs().answerAlert(0);
    removeAttachment(*workspace, file, *document);
    EXPECT_EQ(fixture.dialogs().shownAlerts().last().message, "Remove \u201Clog.txt\u201D?");
    EXPECT_TRUE(workspace->repo()->listAttachments(item).isEmpty());
    // The cancelled removal doesn't count: two descriptions and one removal make three.
    EXPECT_EQ(workspace->attachmentsVersion(), version + 3);
}

}  // namespace
}  // namespace agendo::ui::test
