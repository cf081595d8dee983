// Image references under a position, width and removal, whole-text replacement, the image
// existence cache, and the paste rules that need no repo.
#include "editor/editor_controller.h"
#include "editor/editor_media.h"
#include "editor/image_hover_preview.h"
#include "editor/inline_image_store.h"
#include "editor/markdown_text_view.h"
#include "image_fixtures.h"
#include "marked_editor.h"

#include <QFile>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

using std::chrono::milliseconds;

// Index 0 to 10 covers the first reference, 11 is the space between the two, 12 opens the second
// and 29 is the "<" of the tag. Any index from the first character to the last counts, not just
// those on the path.
TEST(ImageReference, FindsTheReferenceHoldingTheIndex)
{
    //                                  0         1         2         3
    //                                  0123456789012345678901234567890123456789
    const MarkedEditor editor(QStringLiteral("![a](x.png) ![b](<my y.png>)\n<img alt=\"c\" src=\"z.png\" width=\"9\">\n"));
    const QString text = editor.text();
    struct Case {
        qsizetype index;
        const char* raw;  // nullptr: none
    };
    for (const Case& c : std::vector<Case>{{0, "x.png"}, {10, "x.png"}, {11, nullptr}, {12, "<my y.png>"},
                                           {29, "z.png"}, {-1, nullptr}, {text.size() + 1, nullptr}}) {
        // An index of -1, or one past the end of the text, has to give no reference instead of
        // failing.
        const auto ref = editor.controller->imageReference(c.index);
        if (!c.raw) {
            EXPECT_FALSE(ref) << c.index;
            continue;
        }
        ASSERT_TRUE(ref) << c.index;
        EXPECT_EQ(ref->raw, QString::fromUtf8(c.raw)) << c.index;
        // The range covers the raw spelling in the text, angle brackets included. For index 12 it
        // starts at 17 and is 10 long, so replacing it swaps the whole destination.
        EXPECT_EQ(text.mid(ref->pathRange.location, ref->pathRange.length), ref->raw);
    }
    const auto tag = editor.controller->imageReference(29);
    EXPECT_TRUE(tag->isTag);
    EXPECT_EQ(tag->alt, "c");
    // The path drops the angle brackets that the raw spelling keeps: "<my y.png>" becomes "my
    // y.png".
    EXPECT_EQ(editor.controller->imageReference(12)->path, "my y.png");
}

// Answers the window-modal width prompt the editor opened.
QString answerWidthPrompt(MarkedEditor& editor, const std::optional<QString>& answer)
{
    // Without a prompt the function returns a text that no case expects as a proposal, so the
    // caller's comparison fails rather than a null pointer being used.
    auto* prompt = editor.view().findChild<QInputDialog*>();
    if (!prompt) return QStringLiteral("no prompt");
    // Read before answering, because setTextValue replaces the proposed text.
    const QString proposed = prompt->textValue();
    if (answer) {
        prompt->setTextValue(*answer);
        prompt->accept();
    } else {
        // A missing answer stands for cancelling, which differs from accepting an empty text: that
        // one takes the width away.
        prompt->reject();
    }
    // Runs what the closing prompt left in the event queue before the caller looks at the text.
    QCoreApplication::processEvents();
    return proposed;
}

// Setting a width turns Markdown into an img tag, and a blank answer turns the tag back. On the
// way quotes in the alternative text become &quot;, a path with a space gains or loses its angle
// brackets, and "64px" is taken as 64. Cancelling leaves the text as it was.
TEST(ImageReference, WidthRoundTrips)
{
    struct Case {
        const char* before;
        std::optional<QString> answer;
        // What the prompt offers first: the tag's own width, or 300 where the reference has none.
        const char* proposed;
        const char* after;
    };
    const std::vector<Case> cases = {
        {"![Logo](images/logo.png)", "480", "300", "<img src=\"images/logo.png\" alt=\"Logo\" width=\"480\">"},
        {"<img src=\"images/logo.png\" alt=\"Logo\" width=\"120\">", " ", "120", "![Logo](images/logo.png)"},
        {"![say \"hi\"](<a b.png>)", "64px", "300", "<img src=\"a b.png\" alt=\"say &quot;hi&quot;\" width=\"64\">"},
        {"<img src=\"a b.png\" width=\"5\">", "", "5", "![](<a b.png>)"},
        {"![x](x.png)", std::nullopt, "300", "![x](x.png)"},
    };
    for (const Case& c : cases) {
        MarkedEditor editor(QString::fromUtf8(c.before));
        // Index 2 lies inside the reference in each of the cases, whether it begins with "![" or
        // "<img".
        editor.controller->media().setImageWidth(2);
        EXPECT_EQ(answerWidthPrompt(editor, c.answer), QString::fromUtf8(c.proposed)) << c.before;
        EXPECT_EQ(editor.text(), QString::fromUtf8(c.after)) << c.before;
        // A cancelled prompt makes no edit, so there is no action name to expect.
        if (c.answer) {
            EXPECT_EQ(editor.controller->undoActionName(), "Set Image Width");
        }
    }
}

// The prompt doesn't block the editor, so the text can change while it is open. An ordinary edit
// moves the target along with it, while a replaced text makes the answer void.
TEST(ImageReference, WidthFollowsEditsMadeWhileAskingAndDropsAfterAReload)
{
    MarkedEditor editor(QStringLiteral("![Logo](logo.png)"));
    editor.controller->media().setImageWidth(1);
    // The empty range at 0 makes this an insertion of six characters, which moves the reference
    // from 0 to 6. An answer applied at the old place would overwrite the intro.
    editor.controller->apply({{0, 0}, QStringLiteral("Intro\n"), {0, 0}});
    answerWidthPrompt(editor, QStringLiteral("10"));
    EXPECT_EQ(editor.text(), "Intro\n<img src=\"logo.png\" alt=\"Logo\" width=\"10\">");

    // The tag now starts at 6, so 8 is within it.
    editor.controller->media().setImageWidth(8);
    // The new text holds a reference to the same file, yet the answer must not be applied to it:
    // the place asked about went with the old text.
    editor.controller->replaceAllText(QStringLiteral("![Logo](logo.png)"), false);
    answerWidthPrompt(editor, QStringLiteral("20"));
    EXPECT_EQ(editor.text(), "![Logo](logo.png)");
    // One beep in total: the dropped answer is signalled, and the answer that followed the edit
    // made no sound.
    EXPECT_EQ(editor.beeps, 1);
}

// The file is named in three spellings, as Markdown, as a tag and in angle brackets, and all three
// go in one action. The text around them stays, which leaves two spaces after "A", an empty line
// and a space before the image of the other file.
TEST(ImageReference, RemovingOneRemovesEveryReferenceToThatFile)
{
    MarkedEditor editor(QStringLiteral("A ![a](p.png) B\n<img src=\"p.png\">\n![c](<p.png>) ![d](q.png)\n"));
    editor.controller->media().removeImage(3);
    EXPECT_EQ(editor.text(), "A  B\n\n ![d](q.png)\n");
    EXPECT_EQ(editor.controller->undoActionName(), "Remove Image");
}

// The bytes tell the format, whatever the name says: a JPEG saved as .png, a PNG as .jpg, and
// a photo turned by its orientation, in the inline display and the hover preview alike.
TEST(ImageFiles, AreReadByTheirContentNotTheirSuffix)
{
    QTemporaryDir folder;
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;
    };
    // The third case is stored as 40 by 20 and expected as 20 by 40, so a reader that ignores the
    // orientation fails on swapped sides.
    const Case cases[] = {{"photo.png", scrivlet::fixtures::jpeg(40, 20), {40, 20}},
                          {"shot.jpg", scrivlet::fixtures::png(40, 20), {40, 20}},
                          {"turned.gif", scrivlet::fixtures::jpegWithOrientation(40, 20, 6), {20, 40}},
                          {"plain.png", scrivlet::fixtures::png(40, 20), {40, 20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(folder.filePath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        // Closing writes out buffered bytes. Both readers open the file by its name and could
        // otherwise find it incomplete.
        file.close();
        const std::optional<QImage> inline_ = InlineImageStore::decode(file.fileName());
        ASSERT_TRUE(inline_);
        EXPECT_EQ(inline_->size(), c.size);
        EXPECT_EQ(ImageHoverPreview::load(file.fileName()).size(), c.size);
    }
}

// The two emoji share their first UTF-16 unit and differ only in the second. A comparison unit by
// unit would put the edit in the middle of a pair, so the replaced middle has to be widened to the
// whole character. The caret at 2 lies before the change and stays there.
TEST(ReplaceText, OneUndoStepChangesOnlyTheMiddleAndKeepsAnEarlierCaret)
{
    MarkedEditor editor(QStringLiteral("ab‸c \U0001F600 tail"));
    editor.controller->replaceText(QStringLiteral("abc \U0001F603 tail"), QStringLiteral("Update Attachments"));
    EXPECT_EQ(editor.marked(), QStringLiteral("ab‸c \U0001F603 tail"));
    EXPECT_EQ(editor.controller->undoActionName(), "Update Attachments");
    // The caret now sits at 11, the very place where "!" goes in, and has to end up behind it at
    // 12.
    editor.select({editor.text().size(), 0});
    editor.controller->replaceText(QStringLiteral("abc \U0001F603 tail!"), QStringLiteral("Again"));
    EXPECT_EQ(editor.marked(), QStringLiteral("abc \U0001F603 tail!‸")) << "a caret after the change moves with it";
    // Each replacement is an undo step of its own, so it takes two steps to get back to the first
    // emoji.
    editor.view().undo();
    editor.view().undo();
    EXPECT_EQ(editor.text(), QStringLiteral("abc \U0001F600 tail")) << "undo restores the whole surrogate pair";
}

TEST(ImageExists, MissingFilesAreAskedAgainAfterThreeSeconds)
{
    MarkedEditor editor(QStringLiteral(""));
    // Asked before this test sets its resolver.
    EXPECT_TRUE(editor.controller->media().imageExists(QStringLiteral("rel.png"))) << "nothing is missing without a document";
    int asked = 0;
    // The counter tells cached answers from fresh ones: a check answered from the cache doesn't
    // reach the resolver.
    editor.controller->resolveLink = [&](const QString& path) -> std::optional<QString> {
        ++asked;
        if (path.startsWith(u"../")) return std::nullopt;
        return editor.folder.filePath(path);
    };
    // Web addresses, data URLs and an empty path count as existing without being resolved, hence
    // the count of 0 below.
    for (const char* remote : {"https://x.y/a.png", "http://x", "data:image/png;base64,AA", ""})
        EXPECT_TRUE(editor.controller->media().imageExists(QString::fromUtf8(remote))) << remote;
    EXPECT_EQ(asked, 0);

    // The first miss is resolved, making the count 1, and is remembered.
    EXPECT_FALSE(editor.controller->media().imageExists(QStringLiteral("<new shot.png>")));
    // Opening for writing creates an empty file, and that is enough for the check.
    QFile(editor.folder.filePath(QStringLiteral("new shot.png"))).open(QIODevice::WriteOnly);
    // The percent-encoded spelling leads to the same cache entry as the one in angle brackets, so
    // the old answer holds although the file is there now.
    EXPECT_FALSE(editor.controller->media().imageExists(QStringLiteral("new%20shot.png"))) << "the same path, cached";
    // Once the delay has passed the path is resolved a second time, and the new file is found.
    editor.clock.advance(EditorMedia::imageRecheckDelay);
    EXPECT_TRUE(editor.controller->media().imageExists(QStringLiteral("new shot.png")));
    EXPECT_EQ(asked, 2);

    EXPECT_FALSE(editor.controller->media().imageExists(QStringLiteral("../outside.png")));
    EXPECT_FALSE(editor.controller->media().imageExists(QStringLiteral("../outside.png")));
    // Both checks of the outside path reached the resolver, taking the count from 2 to 4.
    EXPECT_EQ(asked, 4) << "an unresolvable path is not cached";
}

std::unique_ptr<QMimeData> mime(const QString& text, const QString& html = {})
{
    // A null string leaves its format out altogether, while an empty but non-null one would add it
    // with no content.
    auto data = std::make_unique<QMimeData>();
    if (!text.isNull()) data->setText(text);
    if (!html.isNull()) data->setHtml(html);
    return data;
}

// Clicks a button of the window-modal question the editor asked; its kind of content, or "none".
QString answerTableQuestion(MarkedEditor& editor, const QString& button)
{
    auto* box = editor.view().findChild<QMessageBox*>();
    if (!box) return QStringLiteral("none");
    // Read before the click, which answers the question and closes the box.
    const QString informative = box->informativeText();
    for (QAbstractButton* candidate : box->buttons()) {
        if (candidate->text() == button) {
            EXPECT_EQ(candidate->accessibleName(), button);
            candidate->click();
        }
    }
    QCoreApplication::processEvents();
    return informative;
}

// A handled paste is either done at once or waits for an answer about a table. An unhandled one
// must leave the text alone, since handlePaste only reports that the paste isn't its own.
TEST(Paste, TextRules)
{
    struct Case {
        const char* marked;
        QString text;
        QString html;
        bool handled;
        const char* question;  // asked, or nullptr
        const char* answer;
        const char* after;
    };
    const QString csv = QStringLiteral("a,b\n1,2\n");
    const QString tsv = QStringLiteral("a\tb\n1\t2");
    const QString htmlTable = QStringLiteral("<table><tr><th>a</th><th>b</th></tr><tr><td>1</td></tr></table>");
    // An address becomes a link only over a selection within one line, and blanks around it are
    // trimmed. Comma or tab data needs at least two rows of equal length, so "a,b" alone and
    // "a,b\n1,2,3" are left out. An HTML table wins over the plain text beside it, and its missing
    // cell is filled with blanks. Fenced code and front matter take neither tables nor lists from
    // the clipboard.
    const std::vector<Case> cases = {
        {"see «docs» here", "https://x.y/z", {}, true, nullptr, nullptr, "see [docs](https://x.y/z)‸ here"},
        {"«a@b»", " mailto:a@b ", {}, true, nullptr, nullptr, "[a@b](mailto:a@b)‸"},
        {"«two\nlines»", "https://x.y", {}, false, nullptr, nullptr, "«two\nlines»"},
        {"‸", "https://x.y", {}, false, nullptr, nullptr, "‸"},
        {"x\n‸", csv, {}, true, "The clipboard holds CSV data.", "Convert to Table",
         "x\n\n| a   | b   |\n| --- | --- |\n| 1   | 2   |‸\n"},
        {"‸", tsv, {}, true, "The clipboard holds tab-separated data.", "Paste as Text", "a\tb\n1\t2‸"},
        {"‸", QStringLiteral("a,b"), {}, false, nullptr, nullptr, "‸"},
        {"‸", QStringLiteral("a,b\n1,2,3"), {}, false, nullptr, nullptr, "‸"},
        {"‸", QStringLiteral("a,b\n1"), htmlTable, true, "The clipboard holds an HTML table.", "Convert to Table",
         "| a   | b   |\n| --- | --- |\n| 1   |     |‸\n"},
        {"```\n‸\n```", csv, {}, false, nullptr, nullptr, "```\n‸\n```"},
        {"---\ntitle: x\n‸\n---\n", csv, {}, false, nullptr, nullptr, "---\ntitle: x\n‸\n---\n"},
        {"```\n‸\n```", QStringLiteral("- a"), QStringLiteral("<ul><li>a</li></ul>"), false, nullptr, nullptr,
         "```\n‸\n```"},
    };
    for (const Case& c : cases) {
        MarkedEditor editor(QString::fromUtf8(c.marked));
        const auto data = mime(c.text, c.html);
        EXPECT_EQ(editor.controller->media().handlePaste(*data), c.handled) << c.marked;
        // An unexpected question fails here as well, because its text is compared with "none".
        EXPECT_EQ(answerTableQuestion(editor, QString::fromUtf8(c.answer ? c.answer : "")),
                  QString::fromUtf8(c.question ? c.question : "none"))
            << c.marked;
        EXPECT_EQ(editor.marked(), QString::fromUtf8(c.after)) << c.marked;
    }
}

// As with the width prompt, the place to paste is kept up to date while the question is open, and
// is given up when the whole text is replaced.
TEST(Paste, TheTableQuestionFollowsEditsAndDropsAfterAReload)
{
    MarkedEditor editor(QStringLiteral("end‸"));
    // The clipboard data is destroyed at the end of this statement, so the open question has to
    // hold what it needs by itself.
    ASSERT_TRUE(editor.controller->media().handlePaste(*mime(QStringLiteral("a,b\n1,2"))));
    // Six characters in front move the caret from 3 to 9, and the pasted text must land at 9.
    editor.controller->apply({{0, 0}, QStringLiteral("start "), {0, 0}});
    answerTableQuestion(editor, QStringLiteral("Paste as Text"));
    EXPECT_EQ(editor.text(), "start enda,b\n1,2");

    ASSERT_TRUE(editor.controller->media().handlePaste(*mime(QStringLiteral("a,b\n1,2"))));
    editor.controller->replaceAllText(QStringLiteral("reloaded"), false);
    answerTableQuestion(editor, QStringLiteral("Convert to Table"));
    EXPECT_EQ(editor.text(), "reloaded");
    EXPECT_EQ(editor.beeps, 1);
}

// Rich text often comes with a picture of itself. When text and HTML are present the image data is
// passed over, and only data that is nothing but an image is read as one.
TEST(Paste, ImagesNeedAPlaceAndRichTextIsNoImage)
{
    MarkedEditor editor(QStringLiteral("‸"));
    QMimeData rich;
    rich.setText(QStringLiteral("caption"));
    rich.setHtml(QStringLiteral("<b>caption</b>"));
    rich.setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_FALSE(ImageInput::canRead(rich));
    EXPECT_FALSE(ImageInput::read(rich));

    QMimeData image;
    image.setData(QStringLiteral("image/png"), scrivlet::fixtures::png(3, 2));
    EXPECT_TRUE(ImageInput::canRead(image));
    // The paste counts as handled although no image can be stored: the user gets a message, and
    // nothing else is tried with the data.
    EXPECT_TRUE(editor.controller->media().handlePaste(image));
    EXPECT_EQ(editor.controller->status().message(), "No repo is open.");
    // The refusal must not leave a busy mark behind.
    EXPECT_EQ(editor.controller->status().busyCount(), 0);
    // The message lasts exactly 8000 milliseconds: still there at 7999, gone one later.
    editor.clock.advance(milliseconds(7999));
    EXPECT_TRUE(editor.controller->status().hasMessage());
    editor.clock.advance(milliseconds(1));
    EXPECT_FALSE(editor.controller->status().hasMessage());
}

}  // namespace
}  // namespace agendo::ui
