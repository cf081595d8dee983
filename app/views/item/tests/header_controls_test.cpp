// The item header's small controls: chip colours, the approval button, the
// progress label, the Complete with AI button, attachment chips and their
// menu, and the quick look window.
#include "assistant_fixtures.h"
#include "menu_description.h"

#include "kit/desktop_hooks.h"
#include "model/document.h"
#include "views/item/approval_button.h"
#include "views/item/attachment_chip.h"
#include "views/item/complete_with_ai_button.h"
#include "views/item/progress_label.h"
#include "views/item/quick_look.h"
#include "views/item/status_chip.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

namespace agendo::ui::test {
namespace {

TEST(StatusChipColor, ExactWordsOnly)
{
    // The last six words are near misses or unknown: another case, a leading space, a space for
    // the hyphen, an empty word. They must fall through to secondary, which keeps the lookup from
    // being loosened to trimming or folding case.
    const std::pair<const char*, PaletteRole> cases[] = {
        {"done", PaletteRole::green},       {"verified", PaletteRole::green},     {"fixed", PaletteRole::green},
        {"partial", PaletteRole::blue},     {"in-progress", PaletteRole::blue},   {"confirmed", PaletteRole::teal},
        {"planned", PaletteRole::teal},     {"dropped", PaletteRole::gray},       {"wont-fix", PaletteRole::gray},
        {"duplicate", PaletteRole::gray},   {"open", PaletteRole::orange},        {"proposed", PaletteRole::orange},
        {"Done", PaletteRole::secondary},   {"todo", PaletteRole::secondary},     {"no status", PaletteRole::secondary},
        {" done", PaletteRole::secondary},  {"", PaletteRole::secondary},         {"in progress", PaletteRole::secondary},
    };
    for (const auto& [word, role] : cases) EXPECT_EQ(statusColorRole(QString::fromUtf8(word)), role) << word;
}

TEST(StatusChipWidget, PaintsItsWordInTheStatusColour)
{
    StatusChip chip(QStringLiteral("open"));
    EXPECT_EQ(chip.accessibleName(), QStringLiteral("open"));
    EXPECT_EQ(chip.objectName(), QStringLiteral("statusChip"));
    // The chip is never shown, so no layout sizes it; this gives the image just the room the word
    // and its padding need.
    chip.resize(chip.sizeHint());
    const QImage image = chip.grab().toImage();
    const QColor orange = paletteColor(PaletteRole::orange, chip.palette());
    // Glyph edges are blended: a pixel close to the colour is the text.
    const auto near = [&](const QColor& pixel) {
        // The three channel differences are added up: 20 + 20 + 10 = 50 is near, 20 in each makes
        // 60 and is not. The capsule's own tint has only 18% of the colour, so it doesn't pass for
        // text on a background well away from orange.
        return std::abs(pixel.red() - orange.red()) + std::abs(pixel.green() - orange.green()) +
                   std::abs(pixel.blue() - orange.blue()) < 60;
    };
    bool sawText = false;
    for (int y = 0; y < image.height() && !sawText; ++y)
        for (int x = 0; x < image.width() && !sawText; ++x) sawText = near(image.pixelColor(x, y));
    EXPECT_TRUE(sawText) << "no pixel in the status colour";
}

TEST(ApprovalButtonStates, ContentNameAndHelp)
{
    struct Case {
        bool approved;
        bool compact;
        const char* text;
        const char* name;
        Qt::ToolButtonStyle style;
        const char* help;
    };
    // Compact changes only the button style: text, name and help are the same in both forms, so an
    // icon-only button still tells its state to assistive tools and in the tooltip.
    const Case cases[] = {
        {true, false, "approved", "Approved", Qt::ToolButtonTextBesideIcon,
         "Approved for implementation. Click to withdraw approval."},
        {true, true, "approved", "Approved", Qt::ToolButtonIconOnly,
         "Approved for implementation. Click to withdraw approval."},
        {false, false, "not approved", "Not approved", Qt::ToolButtonTextBesideIcon,
         "Not approved: agents won't implement it. Click to approve."},
        {false, true, "not approved", "Not approved", Qt::ToolButtonIconOnly,
         "Not approved: agents won't implement it. Click to approve."},
    };
    for (const Case& c : cases) {
        int toggles = 0;
        ApprovalButton button(c.approved, c.compact, [&] { ++toggles; });
        EXPECT_EQ(button.objectName(), QStringLiteral("approvalButton"));
        EXPECT_EQ(button.text(), QString::fromUtf8(c.text));
        EXPECT_EQ(button.accessibleName(), QString::fromUtf8(c.name));
        EXPECT_EQ(button.toolButtonStyle(), c.style);
        // Without a window command for it, the key hint is dropped.
        EXPECT_EQ(button.toolTip(), QString::fromUtf8(c.help));
        EXPECT_TRUE(button.shortcut().isEmpty());
        button.click();
        EXPECT_EQ(toggles, 1);
    }
    // With a key sequence, the hint goes in brackets before the closing full stop; the cases above
    // have the same sentence without it.
    EXPECT_EQ(ApprovalButton::helpText(true, QKeySequence(QStringLiteral("Ctrl+Alt+A"))),
              QStringLiteral("Approved for implementation. Click to withdraw approval (Ctrl+Alt+A)."));
    ApprovalButton button(false, false, {});
    button.setApproved(true);
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Approved"));
}

TEST(ProgressLabelStates, SymbolTextAndName)
{
    ProgressLabel label(QStringLiteral("implementation: done"), true, true);
    EXPECT_EQ(label.accessibleName(), QStringLiteral("implementation: done"));
    EXPECT_EQ(ProgressLabel::symbolName(true), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(ProgressLabel::symbolName(false), QStringLiteral("circle.dashed"));
    // isVisible() is false for a child while its window is hidden, so without this the second
    // textShown() check would fail.
    label.show();
    // Collected once: the check after set() needs set() to update these same labels, not replace
    // them.
    const QList<QLabel*> parts = label.findChildren<QLabel*>();
    // Finds the part by the label's current text, so it follows set(). It is also false when no
    // part holds the text, so the compact check passes whether the text is hidden or not put in a
    // part at all.
    const auto textShown = [&] {
        for (QLabel* part : parts)
            if (part->text() == label.text()) return part->isVisible();
        return false;
    };
    EXPECT_FALSE(textShown()) << "compact shows the symbol only";
    label.set(QStringLiteral("fix: none"), false, false);
    EXPECT_TRUE(textShown());
    EXPECT_EQ(label.accessibleName(), QStringLiteral("fix: none"));
}

using CompleteButtonTest = AssistantFixture;

TEST_F(CompleteButtonTest, DisabledWhileBusyOrNotEditable)
{
    open();
    Document* document = workspace->open(featurePath, true);
    ASSERT_TRUE(document);
    CompleteWithAIButton button(*assistant, *document, false);
    EXPECT_EQ(button.objectName(), QStringLiteral("completeWithAI"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Complete with AI"));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(button.toolTip().startsWith(QStringLiteral("The assistant asks clarifying questions")));
    // The fed events play a run: Started makes the assistant busy, Finished frees it. The two
    // reasons for being off are tried one after the other on the same button, each with a return
    // to enabled, so neither can hide the other.
    feed(AssistantEvent::Started{"chat"});
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(button.toolTip(), QStringLiteral("The assistant is busy with another request."));
    feed(AssistantEvent::Finished{false});
    EXPECT_TRUE(button.isEnabled());
    document->setInReview(true);
    EXPECT_FALSE(button.isEnabled());
    document->setInReview(false);
    EXPECT_TRUE(button.isEnabled());
}

TEST_F(CompleteButtonTest, SelectsItsDocumentFirst)
{
    open();
    Document* own = workspace->open(featurePath, true);
    Document* other = workspace->open(QStringLiteral(".plans/bugs/BUG-brave-otter-7K2M.md"), true);
    ASSERT_TRUE(own && other);
    // Opening the second document selects it. Without this precondition the later check on `own`
    // would prove nothing.
    ASSERT_EQ(workspace->selected(), other);
    CompleteWithAIButton button(*assistant, *own, true);
    button.click();
    EXPECT_EQ(workspace->selected(), own);
    EXPECT_TRUE(assistant->isRunning());
    // The click started a run; it is let finish while the button still exists.
    waitUntilIdle();
}

class AttachmentChipTest : public AssistantFixture {
protected:
    // The hooks outlive a test, and the ones set here capture the test's locals by reference. Left
    // in place, they could be called by a later test when those locals are gone.
    ~AttachmentChipTest() override { resetDesktopHooks(); }

    // Opens the workspace itself, so the tests put their extra files into the repo first.
    Document& openFeature()
    {
        open();
        Document* document = workspace->open(featureFolder + "README.md", true);
        EXPECT_TRUE(document);
        return *document;
    }
    // Attachments live in item folders.
    const QString featureFolder = QStringLiteral(".plans/features/FEAT-sunny-heron-4KQ2-trail-map/");
};

// `exists` is only what the listing claims and needn't match the disk. Size and day are the same
// for each attachment, and the description starts empty.
AttachmentInfo attachment(const QString& file, AttachmentKind kind, bool exists)
{
    return {file, kind, 1'200'000, QStringLiteral("2026-11-12"), QString(), exists};
}

TEST_F(AttachmentChipTest, MenuPerFileState)
{
    repo_.put((featureFolder + "attachments/log.txt").toStdString(), "hello\n");
    repo_.put("elsewhere/run.desktop", "[Desktop Entry]\n");
    Document& document = openFeature();
    struct Case {
        const char* name;
        AttachmentInfo info;
        bool inReview;
        QStringList expected;
    };
    const QString reveal = QStringLiteral("Reveal in File Manager");
    // The flag and the disk may disagree: gone.pdf is off even when listed as there. The path with
    // three `..` climbs from the item's folder to the repo root and names a file put there above,
    // so it is off for where it lies and not for being absent. Copy Link stays on throughout, and
    // review switches off only Describe and Remove.
    const Case cases[] = {
        {"a file on disk", attachment("attachments/log.txt", AttachmentKind::text, true), false,
         {"Open", "Quick Look", reveal, "Copy Link", "-", "Describe…", "Remove…"}},
        {"a missing file", attachment("attachments/gone.pdf", AttachmentKind::pdf, false), false,
         {"Open (off)", "Quick Look (off)", reveal + " (off)", "Copy Link", "-", "Describe…", "Remove…"}},
        {"listed as there, but gone", attachment("attachments/gone.pdf", AttachmentKind::pdf, true), false,
         {"Open (off)", "Quick Look (off)", reveal + " (off)", "Copy Link", "-", "Describe…", "Remove…"}},
        {"a path out of the item's folder", attachment("../../../elsewhere/run.desktop", AttachmentKind::other, true), false,
         {"Open (off)", "Quick Look (off)", reveal + " (off)", "Copy Link", "-", "Describe…", "Remove…"}},
        {"in review", attachment("attachments/log.txt", AttachmentKind::text, true), true,
         {"Open", "Quick Look", reveal, "Copy Link", "-", "Describe… (off)", "Remove… (off)"}},
    };
    for (const Case& c : cases) {
        document.setInReview(c.inReview);
        EXPECT_EQ(describe(attachmentMenu(*workspace, document, c.info)), c.expected) << c.name;
    }
    document.setInReview(false);
}

TEST_F(AttachmentChipTest, ChipOfAMissingFile)
{
    Document& document = openFeature();
    AttachmentInfo info = attachment("attachments/gone.pdf", AttachmentKind::pdf, false);
    info.description = QStringLiteral("The trail export");
    AttachmentChip chip(*workspace, document, info);
    EXPECT_EQ(chip.objectName(), QStringLiteral("attachment:attachments/gone.pdf"));
    EXPECT_EQ(chip.accessibleName(), QStringLiteral("gone.pdf"));
    // The tooltip has the path, then the description if there is one, then the note on a missing
    // file. `present` below has neither of the last two, so it shows the path alone.
    EXPECT_EQ(chip.toolTip(), QStringLiteral("attachments/gone.pdf\nThe trail export\nMissing on disk"));
    EXPECT_TRUE(chip.findChild<QLabel*>(QStringLiteral("symbol:exclamationmark.triangle")));
    AttachmentChip present(*workspace, document, attachment("images/a.png", AttachmentKind::image, true));
    EXPECT_TRUE(present.findChild<QLabel*>(QStringLiteral("symbol:photo")));
    EXPECT_EQ(present.toolTip(), QStringLiteral("images/a.png"));
}

TEST_F(AttachmentChipTest, OpensOnlyFilesInsideTheItemFolder)
{
    repo_.put((featureFolder + "attachments/log.txt").toStdString(), "hello\n");
    repo_.put("elsewhere/run.desktop", "[Desktop Entry]\n");
    Document& document = openFeature();
    QStringList opened;
    desktopHooks().openWithDefaultApplication = [&](const QString& path) {
        opened.append(path);
        return true;
    };
    const auto doubleClick = [&](const AttachmentInfo& info) {
        AttachmentChip chip(*workspace, document, info);
        QTest::mouseDClick(&chip, Qt::LeftButton);
    };
    // The refused files go first, so the list must still be empty when checked. run.desktop was
    // put on disk above, which leaves its place outside the folder as the reason.
    doubleClick(attachment("../../../elsewhere/run.desktop", AttachmentKind::other, true));
    doubleClick(attachment("attachments/gone.pdf", AttachmentKind::pdf, false));
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
    // A permitted file, clicked in the same way, shows that the double click does reach the hook,
    // so the empty list above means something.
    doubleClick(attachment("attachments/log.txt", AttachmentKind::text, true));
    EXPECT_EQ(opened, QStringList{qPath(file(featureFolder + "attachments/log.txt"))});
}

TEST_F(AttachmentChipTest, CopyLinkKeepsThePathAsStored)
{
    Document& document = openFeature();
    QStringList copied;
    desktopHooks().copyText = [&](const QString& text) { copied.append(text); };
    const auto copy = [&](const AttachmentInfo& info) {
        findEntry(attachmentMenu(*workspace, document, info), QStringLiteral("Copy Link"))->action();
    };
    copy(attachment("images/shot 1.png", AttachmentKind::image, true));
    copy(attachment("attachments/report (v2).pdf", AttachmentKind::pdf, false));
    // An image gets the leading `!`, another file a plain link. In the target the space becomes
    // %20 and the brackets stay; the shown name is left as it is. The report listed as missing is
    // copied too.
    EXPECT_EQ(copied, (QStringList{"![shot 1.png](images/shot%201.png)",
                                   "[report (v2).pdf](attachments/report%20(v2).pdf)"}));
}

TEST(QuickLook, FormsByKind)
{
    // Only the name decides, as the test creates none of these files. The upper-case PNG shows
    // that the extension's case doesn't matter.
    const std::pair<const char*, QuickLookWindow::Form> cases[] = {
        {"a/shot.PNG", QuickLookWindow::Form::image}, {"notes.md", QuickLookWindow::Form::text},
        {"run.log", QuickLookWindow::Form::text},     {"spec.pdf", QuickLookWindow::Form::external},
        {"data.zip", QuickLookWindow::Form::external}, {"x.desktop", QuickLookWindow::Form::external},
    };
    for (const auto& [path, form] : cases) EXPECT_EQ(QuickLookWindow::formFor(QString::fromUtf8(path)), form) << path;
}

TEST(QuickLook, ScalesImagesAndShowsTextReadOnly)
{
    TempFolder folder;
    const QString image = qPath(folder.path() / "wide.png");
    // 2000 x 1000 into 900 x 700: the factors are 0.45 and 0.7, the smaller wins, and the result
    // is 900 x 450.
    QImage wide(2000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(image));
    folder.put("notes.txt", "first line\n");

    // A JPEG under a .png name is read by its bytes.
    const QString photo = qPath(folder.path() / "photo.png");
    ASSERT_TRUE(wide.save(photo, "JPEG"));

    QuickLookWindow& window = QuickLookWindow::shared();
    // Connected before the first show(), so no signal is lost. Each wait() needs a new emission,
    // so every show() is waited for on its own.
    QSignalSpy loaded(&window, &QuickLookWindow::loaded);
    for (const QString& path : {image, photo}) {
        window.show(path);
        ASSERT_TRUE(loaded.wait(workerLimitMs));
        const QLabel* shown = window.findChild<QLabel*>();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->pixmap().size(), QSize(900, 450)) << path.toStdString();
    }

    window.show(qPath(folder.path() / "notes.txt"));
    ASSERT_TRUE(loaded.wait(workerLimitMs));
    const QPlainTextEdit* text = window.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("first line\n"));
    // The window is shared by the whole process, so it would otherwise stay open into the next
    // tests.
    window.close();
}

// Escape puts the look away, as it closes a dialog, whatever the look shows.
TEST(QuickLook, EscapeClosesIt)
{
    TempFolder folder;
    QImage small(20, 10, QImage::Format_RGB32);
    small.fill(Qt::blue);
    ASSERT_TRUE(small.save(qPath(folder.path() / "small.png")));
    folder.put("notes.txt", "a line\n");
    QuickLookWindow& window = QuickLookWindow::shared();
    QSignalSpy loaded(&window, &QuickLookWindow::loaded);
    for (const char* name : {"small.png", "notes.txt"}) {
        window.show(qPath(folder.path() / name));
        ASSERT_TRUE(loaded.wait(workerLimitMs)) << name;
        // Gives the check after Escape its meaning. In the second round it also shows that a
        // closed window comes back on show().
        ASSERT_TRUE(window.isVisible()) << name;
        // The key goes where a user's would: to the focused child if there is one, and from there
        // it has to reach the window.
        QTest::keyClick(window.focusWidget() ? window.focusWidget() : &window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible()) << name;
    }
}

}  // namespace
}  // namespace agendo::ui::test
