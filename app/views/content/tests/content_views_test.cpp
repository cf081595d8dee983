// The views around the editor: the item header, the document tabs, the
// attachments tab and the action strip, over a copy of the demo repo.
#include "assistant_fixtures.h"

#include "kit/desktop_hooks.h"
#include "model/document.h"
#include "model/item_attachments.h"
#include "views/content/attachments_tab_view.h"
#include "views/content/attachments_table_model.h"
#include "views/content/document_tabs_bar.h"
#include "views/content/editor_action_strip.h"
#include "views/content/elided_label.h"
#include "views/content/item_header_view.h"
#include "views/content/load_urls.h"
#include "views/content/menu_label_button.h"
#include "views/item/progress_label.h"
#include "views/item/status_chip.h"
#include "testing/recording_editing.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <fstream>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace agendo::ui::test {
namespace {

// Both paths are relative to the repo root. The bug is a lone file, so attaching to it has to turn
// it into a folder first; the feature is the README.md of its own folder and can take attachments
// at once.
const QString bugPath = QStringLiteral(".plans/bugs/BUG-brave-otter-7K2M.md");
const QString folderItem = QStringLiteral(".plans/features/FEAT-sunny-heron-4KQ2-trail-map/README.md");

// The widths are those of the full, narrow and narrowest layouts, widest first. A width equal to
// the space still fits, so 500 gives full and 499 narrow. From 399 down the answer is narrowest,
// even at 10, where not even 300 fits.
TEST(HeaderDensity, FirstThatFitsElseNarrowest)
{
    const QList<int> widths{500, 400, 300};
    const std::pair<int, ItemHeaderView::Density> cases[] = {
        {900, ItemHeaderView::Density::full},      {500, ItemHeaderView::Density::full},
        {499, ItemHeaderView::Density::narrow},    {400, ItemHeaderView::Density::narrow},
        {399, ItemHeaderView::Density::narrowest}, {10, ItemHeaderView::Density::narrowest},
    };
    for (const auto& [available, density] : cases) {
        EXPECT_EQ(ItemHeaderView::densityFor(widths, available), density) << available;
    }
}

TEST(AttachmentsTable, AMissingFileIsRedAndStruckThrough)
{
    AttachmentsTableModel model;
    // The last value of each entry tells whether the file is there. It alone drives the
    // struck-through font: the second entry has false and a size of 0.
    model.setAttachments({{"attachments/my notes.pdf", AttachmentKind::pdf, 2048, "2026-11-02", "Minutes", true},
                          {"images/gone.png", AttachmentKind::image, 0, "2026-11-03", "", false}});
    const QModelIndex present = model.index(0, AttachmentsTableModel::name);
    const QModelIndex missing = model.index(1, AttachmentsTableModel::name);
    // The name column shows the file name without its folder; the tooltip keeps the whole path, so
    // files of the same name in images/ and attachments/ can be told apart.
    EXPECT_EQ(model.data(present, Qt::DisplayRole), "my notes.pdf");
    EXPECT_EQ(model.data(present, Qt::ToolTipRole), "attachments/my notes.pdf");
    // An invalid variant leaves the view its own font, so a present file needs no font from the
    // model.
    EXPECT_FALSE(model.data(present, Qt::FontRole).isValid());
    EXPECT_TRUE(model.data(missing, Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_EQ(model.data(model.index(0, AttachmentsTableModel::kind), Qt::DisplayRole), "PDF");
    EXPECT_EQ(model.data(model.index(1, AttachmentsTableModel::added), Qt::DisplayRole), "2026-11-03");
    // Addressed by number, so a column inserted before the description breaks this line even if
    // the enum is updated.
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::DisplayRole), "Description");
}

// Takes one source of each form: a list of URLs, a file manager's copied files, and text without
// any URL. The last must still complete, with an empty list, or a caller waiting for the answer
// would hang.
TEST(LoadURLs, CompletesOnceLaterAlsoEmpty)
{
    QObject context;
    QList<QList<QUrl>> calls;
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a b.pdf"), QUrl("https://example.org/x")});
    QMimeData copied;
    // The first line names the operation and is no file; the URLs follow, one per line. Their
    // percent escapes are decoded on the way to a path, so "d%20e.log" comes out as "d e.log".
    copied.setData("x-special/gnome-copied-files", "copy\nfile:///tmp/c.png\nfile:///tmp/d%20e.log");
    QMimeData text;
    text.setText("plain");
    for (const QMimeData* data : {&files, &copied, &text}) {
        // Each completion appends one list, so the size of calls counts completions and its order
        // is the order in which they ran.
        loadURLs(*data, &context, [&](const QList<QUrl>& urls) { calls.append(urls); });
    }
    EXPECT_TRUE(calls.isEmpty()) << "the completion runs later";
    // One pass of the event loop has to deliver all three; nothing here waits longer.
    QCoreApplication::processEvents();
    ASSERT_EQ(calls.size(), 3);
    // Two URLs went in, but the web address has no local path, so one path comes out.
    EXPECT_EQ(localPaths(calls[0]), QStringList{"/tmp/a b.pdf"});
    EXPECT_EQ(localPaths(calls[1]), (QStringList{"/tmp/c.png", "/tmp/d e.log"}));
    EXPECT_TRUE(calls[2].isEmpty());
}

// Opens the workspace before each test, because the tests use the workspace and the assistant from
// their first line. The helpers open documents, write files behind the workspace's back and look
// up widgets by object name.
class ContentViewsTest : public AssistantFixture {
protected:
    void SetUp() override { open(); }

    Document& openDocument(const QString& path)
    {
        Document* document = workspace->open(path, true);
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and can't be
        // used in a function that returns one.
        EXPECT_NE(document, nullptr) << path.toStdString();
        return *document;
    }

    // Writes straight to disk, past the workspace and any open Document. Used on a file that is
    // already open, it plays the part of another program changing it. Binary mode keeps the line
    // ends as given, and the temporary stream is closed by the end of its statement, so the text
    // is on disk on return.
    void put(const QString& rel, const std::string& text)
    {
        std::filesystem::create_directories(file(rel).parent_path());
        std::ofstream(file(rel), std::ios::binary) << text;
    }

    // Replaced widgets go once the handler that replaced them is over.
    template <class Widget>
    Widget* named(QWidget& view, const QString& name)
    {
        // A widget given to deleteLater stays a child of the view until its deferred delete is
        // handled, and findChild would still return it. Sending those events first means null
        // really says the control is gone. Pointers got from an earlier call may dangle after this
        // one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view.findChild<Widget*>(name);
    }
};

TEST_F(ContentViewsTest, HeaderWithoutFrontMatterOffersAssignIDAndProgressOnly)
{
    // One ticked box out of three gives the "1/3" below. With no front matter there is no status,
    // priority or approval to show, but the checklist is counted from the body.
    put(".plans/notes.md", "# Notes\n\n- [x] one\n- [ ] two\n- [ ] three\n");
    Document& document = openDocument(".plans/notes.md");
    ItemHeaderView header(*workspace, *assistant, document);
    EXPECT_NE(named<QPushButton>(header, "assignID"), nullptr);
    QLabel* count = named<QLabel>(header, "checklistCount");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), "1/3");
    EXPECT_EQ(count->toolTip(), "1 of 3 checklist items done");
    for (const char* absent : {"statusMenu", "priorityMenu", "approvalButton", "completeWithAI", "symbol:lightbulb"}) {
        EXPECT_EQ(header.findChild<QWidget*>(absent), nullptr) << absent;
    }
    EXPECT_NE(named<QWidget>(header, "noAttachments"), nullptr);

    // The core can't tell the type of an untyped file in a mixed folder.
    dialogs.answerAlert(0);
    // The answer is queued beforehand because the alert is shown and answered inside this call.
    header.assignID();
    ASSERT_EQ(dialogs.shownAlerts().size(), 1) << document.text().toStdString() << workspace->lastError().toStdString();
    EXPECT_EQ(dialogs.shownAlerts().last().message,
              "Agendo Scoutry can't tell whether this is a feature or a bug. Add `type: feature` or `type: bug` to its "
              "front matter, or move it into a features or bugs folder.");
    // A refusal leaves the text as it was: no half-written front matter.
    EXPECT_EQ(document.text(), "# Notes\n\n- [x] one\n- [ ] two\n- [ ] three\n");
}

// Until the scan answers, spec.md can't be told from an item without an id.
TEST_F(ContentViewsTest, NoAssignIDBeforeTheFirstScanAnswers)
{
    put(".plans/notes.md", "# Notes\n");
    // The assistant is built from a reference to the workspace, so the old one goes before the
    // workspace it was given is replaced.
    assistant.reset();
    workspace = Workspace::open(qPath(repo_.path()), {settings_, dialogs, clock_});
    assistant = std::make_unique<AssistantModel>(*workspace, [] { desktopHooks().beep(); });
    // The event loop hasn't run since the workspace was opened, so both headers are built while
    // the scan is still unanswered.
    ItemHeaderView spec(*workspace, *assistant, openDocument("spec.md"));
    ItemHeaderView notes(*workspace, *assistant, openDocument(".plans/notes.md"));
    EXPECT_EQ(named<QPushButton>(spec, "assignID"), nullptr);
    EXPECT_EQ(named<QPushButton>(notes, "assignID"), nullptr);

    // The same two headers must now update themselves: the scan's answer turns one into a spec,
    // with its kind shown, and gives the other its button.
    ASSERT_TRUE(waitForRefreshes(*workspace));
    EXPECT_NE(named<QLabel>(spec, "specKind"), nullptr);
    EXPECT_EQ(named<QPushButton>(spec, "assignID"), nullptr);
    EXPECT_NE(named<QPushButton>(notes, "assignID"), nullptr);
}

// An agent's rules and an attachment showed Assign ID, which wrote a feature's front matter into them.
TEST_F(ContentViewsTest, AFileThatIsNoItemShowsNoItemControls)
{
    // This file lies in a features folder and even carries "type: feature", so neither the folder
    // nor the front matter may be enough to make it an item. The second file lies inside an item's
    // attachments folder.
    put(".plans/features/AGENTS.md", "---\ntype: feature\n---\n# Rules\n\n- [ ] read them\n");
    put(".plans/features/FEAT-sunny-heron-4KQ2-trail-map/attachments/meeting.md", "# Meeting\n");
    for (const QString path :
         {".plans/features/AGENTS.md", ".plans/features/FEAT-sunny-heron-4KQ2-trail-map/attachments/meeting.md"}) {
        ItemHeaderView header(*workspace, *assistant, openDocument(path));
        EXPECT_NE(named<QWidget>(header, "itemTitle"), nullptr) << path.toStdString();
        for (const char* absent : {"assignID", "statusMenu", "approvalButton", "symbol:lightbulb", "attachmentRow"}) {
            EXPECT_EQ(named<QWidget>(header, absent), nullptr) << absent << " " << path.toStdString();
        }
    }
    // The checklist count hangs on the body's checkboxes and not on being an item, so it stays.
    ItemHeaderView rules(*workspace, *assistant, openDocument(".plans/features/AGENTS.md"));
    EXPECT_NE(named<QLabel>(rules, "checklistCount"), nullptr);
}

TEST_F(ContentViewsTest, AssignIDCompletesTheEditedTextAsOneStepAndSaves)
{
    put(".plans/features/idea.md", "# Offline maps\n");
    Document& document = openDocument(".plans/features/idea.md");
    // The edit is left unsaved so that the test can tell whether the ID goes into the text being
    // edited or into the older text on disk.
    document.setText("# Offline maps\n\nUnsaved line.\n");
    // Made after setText, so that edit isn't among the recorded steps and the single step below is
    // the ID's.
    RecordingEditing edits(document);
    ItemHeaderView header(*workspace, *assistant, document);
    header.assignID();
    ASSERT_EQ(edits.steps.size(), 1);
    EXPECT_EQ(edits.steps[0].actionName, "Assign ID");
    // Only the start is compared, since the rest of the ID is generated. The type comes from the
    // features folder, where a file in a mixed folder got the alert instead.
    EXPECT_TRUE(document.text().startsWith("---\nid: FEAT-")) << document.text().toStdString();
    EXPECT_TRUE(document.text().endsWith("Unsaved line.\n"));
    EXPECT_FALSE(document.isDirty());
    EXPECT_EQ(QString::fromStdString(read(".plans/features/idea.md")), document.text());
}

// The save after the edit may ask (the file changed on disk); in the question's nested event
// loop the header may be built anew for another document and this one go.
TEST_F(ContentViewsTest, AssignIDGoesOnOnceTheHeaderHasGoneDuringTheSavesQuestion)
{
    put(".plans/features/idea.md", "# Offline maps\n");
    Document& document = openDocument(".plans/features/idea.md");
    document.setText("# Offline maps\n\nUnsaved line.\n");
    // Changed on disk after the document was opened and edited, which is what makes the save stop
    // and ask.
    put(".plans/features/idea.md", "# Offline maps, theirs\n");
    auto header = std::make_unique<ItemHeaderView>(*workspace, *assistant, document);
    // Destroys the header from inside its own assignID call. Whatever that method does after the
    // question must not touch the header's members.
    dialogs.whileAsking([&] { header.reset(); });
    dialogs.answerAlert(0);  // Keep Mine
    // Watches from before the call, because the items may be loaded while assignID still runs. The
    // check at the end therefore accepts a signal already caught and waits only if there is none.
    QSignalSpy loaded(workspace.get(), &Workspace::itemsLoaded);
    header->assignID();
    EXPECT_EQ(dialogs.shownAlerts().size(), 1);
    EXPECT_EQ(QString::fromStdString(read(".plans/features/idea.md")), document.text());
    EXPECT_TRUE(!loaded.isEmpty() || loaded.wait(workerLimitMs)) << "the folder's items are read again";
}

TEST_F(ContentViewsTest, FeatureWithoutStatusOrImplementation)
{
    // Has an id and a type but neither status, priority nor implementation, so each control must
    // show its own wording for a missing value.
    put(".plans/features/FEAT-bare-owl-1AB2.md", "---\nid: FEAT-bare-owl-1AB2\ntype: feature\ntitle: Bare\n---\n# Bare\n");
    Document& document = openDocument(".plans/features/FEAT-bare-owl-1AB2.md");
    ItemHeaderView header(*workspace, *assistant, document);
    auto* status = named<MenuLabelButton>(header, "statusMenu");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(static_cast<StatusChip*>(status->face())->status(), "no status");
    EXPECT_EQ(status->accessibleName(), "Status: no status");
    const QList<QAction*> statuses = status->entriesMenu().actions();
    ASSERT_EQ(statuses.size(), 6);
    // With no status in the file no entry may be ticked, or the menu would claim a value that
    // isn't written there.
    for (QAction* action : statuses) EXPECT_FALSE(action->isChecked()) << action->text().toStdString();
    auto* implementation = named<MenuLabelButton>(header, "implementationMenu");
    ASSERT_NE(implementation, nullptr);
    EXPECT_EQ(static_cast<ProgressLabel*>(implementation->face())->text(), "implementation: \u2014");
    EXPECT_EQ(implementation->toolTip(), "How much of the feature is implemented: \u2014");
    auto* priority = named<MenuLabelButton>(header, "priorityMenu");
    ASSERT_NE(priority, nullptr);
    EXPECT_EQ(priority->accessibleName(), "Priority: none");

    // Choosing a status goes through the workspace into the document.
    statuses[1]->trigger();
    EXPECT_TRUE(document.text().contains("status: planned\n")) << document.text().toStdString();
    // The header shows the new status, and says it as priority and approval say theirs.
    status = named<MenuLabelButton>(header, "statusMenu");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->accessibleName(), "Status: planned");
}

TEST_F(ContentViewsTest, VerifiedToggleWritesYesAsOneUndoStep)
{
    Document& document = openDocument(bugPath);
    ItemHeaderView header(*workspace, *assistant, document);
    auto* verified = named<QCheckBox>(header, "verifiedToggle");
    ASSERT_NE(verified, nullptr);
    EXPECT_FALSE(verified->isChecked());
    EXPECT_EQ(verified->accessibleName(), "Verified");
    RecordingEditing edits(document);
    // One click sets the value and saves, with no further call from the test.
    verified->click();
    // The save's date joins the step.
    ASSERT_EQ(std::count_if(edits.steps.begin(), edits.steps.end(),
                            [](const RecordingEditing::Step& step) { return !step.joinsLastStep; }),
              1);
    // The named step comes first and the date follows it, joined. Undoing once thus takes back
    // both the value and the date.
    EXPECT_EQ(edits.steps[0].actionName, "Set Verified");
    EXPECT_TRUE(document.text().contains("verified: yes\n"));
    EXPECT_NE(read(bugPath).find("verified: yes\n"), std::string::npos) << "saved";
}

TEST_F(ContentViewsTest, InReviewEveryEditingControlIsDisabled)
{
    Document& document = openDocument(bugPath);
    ItemHeaderView header(*workspace, *assistant, document);
    // The header is built before the review starts, so it has to follow the change and not just
    // read the state when it is made. A bug is used because its header offers all the controls in
    // the list.
    document.setInReview(true);
    for (const char* name : {"statusMenu", "priorityMenu", "fixMenu", "verifiedToggle", "approvalButton", "attachFiles"}) {
        QWidget* control = named<QWidget>(header, name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_FALSE(control->isEnabled()) << name;
    }
}

TEST_F(ContentViewsTest, HeaderChipsFollowAttachments)
{
    Document& document = openDocument(bugPath);
    ItemHeaderView header(*workspace, *assistant, document);
    EXPECT_NE(named<QWidget>(header, "noAttachments"), nullptr);
    dialogs.answerAlert(0);  // the single-file bug becomes an item folder
    // The source lies outside the repo, so attaching has to copy it in.
    TempFolder sources;
    addAttachments(*workspace, {qPath(sources.put("crash log.txt", "boom"))}, document, false, true);
    EXPECT_EQ(named<QWidget>(header, "noAttachments"), nullptr);
    // A chip's object name is "attachment:" followed by the path as listed, with the space left as
    // it is and not percent-encoded.
    EXPECT_NE(named<QWidget>(header, QStringLiteral("attachment:attachments/crash log.txt")), nullptr);
}

// The chips are read from the front matter: a save of the body alone leaves them, one that
// changed the list by hand reads them again.
TEST_F(ContentViewsTest, HeaderChipsAreReadAgainWhenASaveChangedTheFrontMatter)
{
    Document& map = openDocument(folderItem);
    ItemHeaderView header(*workspace, *assistant, map);
    ASSERT_EQ(named<QWidget>(header, "noAttachments"), nullptr) << "the sketch is listed";
    // A save may write its date into the front matter, which would count as a change there. This
    // first save gets that over with, so the second one differs in the body alone.
    map.setText(map.text() + "A first line.\n");
    ASSERT_TRUE(map.save());
    // A QPointer turns null when its widget is deleted, so a new row that happened to get the old
    // address can't pass for the old row.
    const QPointer<QWidget> row = named<QWidget>(header, "attachmentRow");
    ASSERT_NE(row, nullptr);

    map.setText(map.text() + "A second line.\n");
    ASSERT_TRUE(map.save());
    EXPECT_EQ(named<QWidget>(header, "attachmentRow"), row.data());

    QString text = map.text();
    const qsizetype from = text.indexOf("attachments:");
    // The search for "---" starts at the list and so finds the closing fence, not the opening one.
    // All between goes, which works because the list is the last entry of the front matter.
    text.remove(from, text.indexOf("---", from) - from);
    map.setText(text);
    ASSERT_TRUE(map.save());
    EXPECT_NE(named<QWidget>(header, "noAttachments"), nullptr) << map.text().toStdString();
}

TEST_F(ContentViewsTest, HeaderFollowsReloadsTitlesAndNewPlansFolders)
{
    // Chips re-read after a reload from disk.
    const QString mapPath = QStringLiteral(".plans/features/FEAT-sunny-heron-4KQ2-trail-map/README.md");
    Document& map = openDocument(mapPath);
    ItemHeaderView mapHeader(*workspace, *assistant, map);
    ASSERT_EQ(named<QWidget>(mapHeader, "noAttachments"), nullptr) << "the sketch is listed";
    std::string text = read(mapPath);
    const std::size_t from = text.find("attachments:");
    text.erase(from, text.find("---", from) - from);
    // The same cut as a hand edit of the file on disk; the document learns of it only through the
    // reload that follows.
    put(mapPath, text);
    ASSERT_TRUE(map.reloadIfChangedOnDisk());
    EXPECT_NE(named<QWidget>(mapHeader, "noAttachments"), nullptr) << map.text().toStdString();

    // A spec's title follows its edits.
    put("component/spec.md", "# Engine\n\nParts.\n");
    // A refresh already running (the reload's) may end first, without the new spec.
    workspace->refresh();
    // Waits for the spec itself and not for the end of a refresh, since the first one to end may
    // have started before the file was written.
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->spec("component/spec.md") != nullptr; }, 10'000));
    Document& spec = openDocument("component/spec.md");
    ItemHeaderView specHeader(*workspace, *assistant, spec);
    ASSERT_NE(named<ElidedLabel>(specHeader, "itemTitle"), nullptr);
    EXPECT_EQ(named<ElidedLabel>(specHeader, "itemTitle")->text(), "Engine");
    spec.setText("# Engine room\n\nParts.\n");
    // The title follows the text after a delay measured on the test's clock. Moving the clock on
    // makes that delay pass without real waiting.
    clock_.advance(std::chrono::seconds(5));
    EXPECT_EQ(named<ElidedLabel>(specHeader, "itemTitle")->text(), "Engine room");

    // "Create Plans Folder Here" goes once the folder is made.
    QPushButton* create = named<QPushButton>(specHeader, "createPlansFolder");
    ASSERT_NE(create, nullptr);
    create->click();
    // The folder is made after the click returns, so the check is repeated. Each try goes through
    // named(), which also clears away the replaced button.
    EXPECT_TRUE(QTest::qWaitFor([&] { return named<QPushButton>(specHeader, "createPlansFolder") == nullptr; }, 10'000));
}

// The choice between text and attachments lives in the Document and not in the bar. A click writes
// it there, a change made there comes back to the bar, and two open documents don't affect each
// other.
TEST_F(ContentViewsTest, DocumentTabsKeepEachDocumentsChoice)
{
    Document& spec = openDocument("spec.md");
    Document& item = openDocument(folderItem);
    DocumentTabsBar specTabs(*workspace, spec);
    DocumentTabsBar itemTabs(*workspace, item);
    EXPECT_EQ(specTabs.textSegment().text(), "Spec");
    EXPECT_EQ(itemTabs.textSegment().text(), "Item");
    itemTabs.attachmentsSegment().click();
    EXPECT_TRUE(item.showAttachments());
    EXPECT_FALSE(spec.showAttachments());
    EXPECT_TRUE(itemTabs.attachmentsSegment().isChecked());
    item.setShowAttachments(false);
    EXPECT_TRUE(itemTabs.textSegment().isChecked());
}

// Adds a PDF to the feature's folder and only then builds the tab, so each test starts with two
// files listed: the repo's own images/trail-map.png and the PDF.
class AttachmentsTabTest : public ContentViewsTest {
protected:
    void SetUp() override
    {
        ContentViewsTest::SetUp();
        document = &openDocument(folderItem);
        addAttachments(*workspace, {qPath(sources.put("my notes.pdf", "%PDF-1.4"))}, *document, false, false);
        tab = std::make_unique<AttachmentsTabView>(*workspace, *document);
    }

    QString description(const QString& file) const
    {
        for (const AttachmentInfo& attachment : tab->list()) {
            if (attachment.file == file) return attachment.description;
        }
        // Differs from an empty string, so a test can tell a file without a description from one
        // that isn't in the list.
        return "(not listed)";
    }

    QStringList files() const
    {
        QStringList names;
        for (const AttachmentInfo& attachment : tab->list()) names.append(attachment.file);
        return names;
    }

    TempFolder sources;
    Document* document = nullptr;
    // Declared in the derived class, so the tab is destroyed before the workspace it refers to,
    // which belongs to the base.
    std::unique_ptr<AttachmentsTabView> tab;
    const QString notes = QStringLiteral("attachments/my notes.pdf");
};

TEST_F(AttachmentsTabTest, ListsAndLinksWithSpacesAsPercent20)
{
    EXPECT_EQ(files().size(), 2);
    EXPECT_TRUE(files().contains(notes));
    EXPECT_EQ(tab->location(), "Stored in the item's images/ and attachments/ folders");
    const auto* location = tab->findChild<QLabel*>(QStringLiteral("attachmentsLocation"));
    ASSERT_TRUE(location);
    EXPECT_LT(location->font().pointSizeF(), tab->font().pointSizeF()) << "the location is caption size";
    EXPECT_EQ(tab->table().objectName(), "attachmentsTable");
    const QList<MenuEntry> menu = tab->menu(notes);
    QStringList titles;
    // Separators are entries with an empty title, which is why "" appears twice in the expected
    // list.
    for (const MenuEntry& entry : menu) titles.append(entry.title);
    EXPECT_EQ(titles, (QStringList{"Open", "Quick Look", "Reveal in File Manager", "", "Insert Link",
                                   "Edit Description\u2026", "Rename\u2026", "", "Remove\u2026"}));

    document->setShowAttachments(true);
    // The tab doesn't change the text itself: it asks through this signal for an insertion at the
    // caret, so the test reads the link from the signal's argument.
    QSignalSpy inserts(document, &Document::insertAtCaretRequested);
    tab->insertLink(notes);
    ASSERT_EQ(inserts.size(), 1);
    EXPECT_EQ(inserts.first()[0].toString(), "[my notes.pdf](attachments/my%20notes.pdf)");
    // Inserting a link goes back to the text, where the link lands.
    EXPECT_FALSE(document->showAttachments());
    tab->insertLink("images/trail-map.png");
    EXPECT_EQ(inserts.last()[0].toString(), "![](images/trail-map.png)");

    // Set again because the insertions above switched it off. Only so can the test see that a
    // refused link leaves the attachments showing.
    document->setShowAttachments(true);
    tab->insertLink("../../outside.pdf");
    EXPECT_EQ(inserts.size(), 2) << "a link the core refuses inserts nothing";
    EXPECT_TRUE(document->showAttachments());
    EXPECT_FALSE(workspace->lastError().isEmpty()) << "and says why";
}

TEST_F(AttachmentsTabTest, DescribeAndRename)
{
    // The spaces around the answer are trimmed before it is stored.
    dialogs.answerTextPrompt(QString("  Meeting minutes "));
    tab->describe(notes);
    EXPECT_EQ(dialogs.shownTextPrompts().last().title, "Describe \u201Cmy notes.pdf\u201D");
    EXPECT_EQ(description(notes), "Meeting minutes");
    EXPECT_TRUE(document->text().contains("Meeting minutes")) << "the open document shows the new front matter";

    dialogs.answerTextPrompt(QString("my notes.pdf"));
    // The two answers are used up in order: the first rename gets the unchanged name, the second
    // gets no value, which stands for Cancel.
    dialogs.answerTextPrompt(std::nullopt);
    tab->rename(notes);
    tab->rename(notes);
    EXPECT_TRUE(files().contains(notes)) << "the same name or Cancel change nothing";

    dialogs.answerTextPrompt(QString("minutes.pdf"));
    tab->rename(notes);
    // The prompt names the item's own file, whose links change along with the attachment's name.
    EXPECT_EQ(dialogs.shownTextPrompts().last().message, "Links to it in README.md are updated.");
    EXPECT_TRUE(files().contains("attachments/minutes.pdf"));
    EXPECT_FALSE(files().contains(notes));
    EXPECT_TRUE(std::filesystem::exists(file(".plans/features/FEAT-sunny-heron-4KQ2-trail-map/attachments/minutes.pdf")));
}

TEST_F(AttachmentsTabTest, RemovingALinkedFileSaysSo)
{
    // The link is only in the edited text at first. The question looks for links in the saved
    // text, so it doesn't mention this one until the save further down.
    document->setText(document->text() + "\n[my notes.pdf](attachments/my%20notes.pdf)\n");
    // Answer 1 is Cancel and 0 is Remove, in the order of the alert's buttons.
    dialogs.answerAlert(1);
    tab->remove(notes);
    EXPECT_EQ(dialogs.shownAlerts().last().message, "Remove \u201Cmy notes.pdf\u201D?");
    EXPECT_EQ(dialogs.shownAlerts().last().informativeText,
              "The file is deleted. You can get it back from git if it was committed.")
        << "unsaved links don't count";
    EXPECT_EQ(files().size(), 2) << "Cancel";

    ASSERT_TRUE(document->save());
    dialogs.answerAlert(0);
    tab->remove(notes);
    EXPECT_EQ(dialogs.shownAlerts().last().informativeText,
              "The file is deleted. It is still linked from README.md; the link will show as missing. You can get "
              "it back from git if it was committed.");
    EXPECT_EQ(files(), QStringList{"images/trail-map.png"});
    EXPECT_FALSE(std::filesystem::exists(file(".plans/features/FEAT-sunny-heron-4KQ2-trail-map/attachments/my notes.pdf")));
}

// Chooses the last entry, "Remove…", of the menu about to open, by the keyboard as a user would.
void chooseLastEntryOfTheNextMenu()
{
    // Call this before opening the menu. The menu runs its own event loop and holds up the caller
    // until it closes, so the keys have to be queued in advance; the timer fires inside that loop.
    // Key Up with nothing selected wraps round to the last entry.
    QTimer::singleShot(0, [] {
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        QTest::keyClick(menu, Qt::Key_Up);
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

// "Remove…" asks first; in the question's nested event loop the header may be built anew
// (another document shown, a path handed over) and the chip go while its menu still runs.
TEST_F(ContentViewsTest, AChipThatGoesWhileItsMenuAsksTakesNoMenuWithIt)
{
    Document& map = openDocument(folderItem);
    auto header = std::make_unique<ItemHeaderView>(*workspace, *assistant, map);
    QWidget* chip = named<QWidget>(*header, QStringLiteral("attachment:images/trail-map.png"));
    ASSERT_NE(chip, nullptr);
    // Takes the header, and with it the chip, away while the chip's menu is still waiting for the
    // question to end.
    dialogs.whileAsking([&] { header.reset(); });
    dialogs.answerAlert(1);  // Cancel
    chooseLastEntryOfTheNextMenu();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), chip->mapToGlobal(QPoint(2, 2)));
    // sendEvent is synchronous: it returns once the menu and the question are both over, so the
    // results can be checked straight away.
    QCoreApplication::sendEvent(chip, &event);
    EXPECT_EQ(dialogs.shownAlerts().size(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Each question runs a nested event loop, where the window may come to show another document
// (a path handed over, a tab closed by the watcher) and this view go: the answer is carried out.
TEST_F(AttachmentsTabTest, AnAnswerGivenOnceTheViewHasGoneIsCarriedOut)
{
    const std::filesystem::path folder = file(".plans/features/FEAT-sunny-heron-4KQ2-trail-map");
    // Each round destroys its tab inside the question, so the next round builds a new one and sets
    // this hook again for it.
    dialogs.whileAsking([&] { tab.reset(); });
    dialogs.answerTextPrompt(QString("minutes.pdf"));
    tab->rename(notes);
    EXPECT_TRUE(std::filesystem::exists(folder / "attachments/minutes.pdf"));
    // The document belongs to the workspace's side and outlives the tab, so the rename must reach
    // it without the view.
    EXPECT_TRUE(document->text().contains("attachments/minutes.pdf")) << "the open document shows the new list";

    tab = std::make_unique<AttachmentsTabView>(*workspace, *document);
    dialogs.whileAsking([&] { tab.reset(); });
    dialogs.answerAlert(0);
    tab->remove("attachments/minutes.pdf");
    EXPECT_FALSE(std::filesystem::exists(folder / "attachments/minutes.pdf"));

    tab = std::make_unique<AttachmentsTabView>(*workspace, *document);
    dialogs.whileAsking([&] { tab.reset(); });
    // Here the nested loop is the file chooser's and not an alert's; the chosen file must still be
    // copied in.
    dialogs.answerOpenFiles({qPath(sources.put("plan.txt", "x"))});
    tab->add();
    EXPECT_TRUE(std::filesystem::exists(folder / "attachments/plan.txt"));

    // And from a row's menu, which goes on running while the question is open.
    tab = std::make_unique<AttachmentsTabView>(*workspace, *document);
    tab->resize(600, 400);
    // The table needs a size and has to be shown for a row to have a real rectangle to click in.
    tab->show();
    // An item view gets its mouse and menu events through its viewport, and visualRect is in the
    // viewport's coordinates, so the event is sent there and not to the table.
    QWidget* rows = tab->table().viewport();
    const QPoint row = tab->table().visualRect(tab->table().model()->index(0, 0)).center();
    dialogs.whileAsking([&] { tab.reset(); });
    dialogs.answerAlert(1);  // Cancel
    chooseLastEntryOfTheNextMenu();
    QContextMenuEvent event(QContextMenuEvent::Mouse, row, rows->mapToGlobal(row));
    QCoreApplication::sendEvent(rows, &event);
    // Only the start is compared, so the test doesn't depend on which file the table sorts into
    // its first row.
    EXPECT_EQ(dialogs.shownAlerts().last().message.left(7), "Remove ");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ContentViewsTest, StripNamesItsTargetsAndNarrowsToSymbols)
{
    Document& spec = openDocument("spec.md");
    EditorActionStrip specStrip(*workspace, spec, *assistant, {});
    // The tooltip names the place the copies will go. For a spec that is spec-assets/ with a
    // folder by kind; for the item below it is attachments/, with the item given by its ID and
    // without the "-trail-map" of its folder name.
    EXPECT_EQ(specStrip.attachButton(AttachKind::image).toolTip(),
              "Attach Image: images (PNG, JPEG, GIF, WebP, HEIC, SVG, \u2026). Copied to spec-assets/images/ so the "
              "assistant and coding agents can read them.");
    Document& item = openDocument(folderItem);
    EditorActionStrip strip(*workspace, item, *assistant, {});
    EXPECT_EQ(strip.attachButton(AttachKind::pdf).objectName(), "attachPDF");
    EXPECT_EQ(strip.attachButton(AttachKind::pdf).accessibleName(), "Attach PDF");
    EXPECT_EQ(strip.attachButton(AttachKind::pdf).toolTip(),
              "Attach PDF: PDF files. Copied to attachments/ in FEAT-sunny-heron-4KQ2 so the assistant and coding "
              "agents can read them.");
    EXPECT_EQ(strip.expandButton().objectName(), "expandSpec");
    strip.resize(1600, 40);
    strip.show();
    // Lets the layout and the resize take effect before the strip is asked whether it shows
    // titles. At 1600 pixels they fit; at 300 the buttons shrink to symbols.
    QCoreApplication::processEvents();
    EXPECT_TRUE(strip.titled());
    strip.resize(300, 40);
    QCoreApplication::processEvents();
    EXPECT_FALSE(strip.titled());
    item.setInReview(true);
    // The strip hides itself when the review starts, though it was shown explicitly before.
    EXPECT_TRUE(strip.isHidden());
}

}  // namespace
}  // namespace agendo::ui::test
