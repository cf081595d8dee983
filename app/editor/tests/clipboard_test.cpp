// What the editor hands on through the clipboard and a drag, and what it takes in: its text as it
// is saved, every character as it is, and nothing from a clipboard without text.
#include "marked_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace agendo::ui {
namespace {

void press(MarkdownTextView& view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&view, &event);
}

// The data a drag of the selection carries; the view makes it as the drag starts.
struct DragSource : MarkdownTextView {
    static std::unique_ptr<QMimeData> of(const MarkdownTextView& view)
    {
        return std::unique_ptr<QMimeData>((view.*&DragSource::createMimeDataFromSelection)());
    }
};

QString characters(const char* text)
{
    return QString::fromUtf8(text);
}

TEST(EditorClipboard, CutCopyAndPasteKeepEveryCharacter)
{
    // No-break spaces, a line separator, tabs and trailing spaces; the whole text or a part.
    const char* cases[] = {
        "«a\u00A0b»\nnext",
        "x«\u202F»y",
        "«one\u2028two\nthree»",
        "«\tindented  \ntrailing  »\n",
        "- [ ] task\u00A0«one\n- [x] task\u202Ftwo»",
    };
    for (const char* marked : cases) {
        SCOPED_TRACE(marked);
        MarkedEditor editor(characters(marked));
        const Marked fixture = Marked::parse(characters(marked));
        const QString selected = fixture.text.mid(fixture.selection.location, fixture.selection.length);
        press(editor.view(), Qt::Key_C);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);
        press(editor.view(), Qt::Key_X);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);
        // Put back where it was cut from, the text is what it was.
        press(editor.view(), Qt::Key_V);
        EXPECT_EQ(editor.controller->text(), fixture.text);
    }
}

TEST(EditorClipboard, ACopyIsTheSavedTextOfTheSelection)
{
    // Generated texts of the characters plain text would change and the breaks the document
    // keeps as blocks, each copied in some random part.
    const char16_t alphabet[] = {u'a', u' ', u'\t', u'\n', u'\r', 0x00A0, 0x202F, 0x2028, 0x2029, 0x3000, u'-'};
    QRandomGenerator random(81);
    MarkedEditor editor(QString{});
    for (int round = 0; round < 200; ++round) {
        QString text;
        const int length = random.bounded(1, 40);
        for (int i = 0; i < length; ++i) text += QChar(alphabet[random.bounded(int(std::size(alphabet)))]);
        editor.controller->replaceAllText(text, false);
        const QString saved = editor.controller->text();
        const qsizetype start = random.bounded(int(saved.size()) + 1);
        const qsizetype end = random.bounded(int(start), int(saved.size()) + 1);
        editor.select({start, end - start});
        press(editor.view(), Qt::Key_C);
        if (start == end) continue;  // nothing selected copies nothing
        ASSERT_EQ(QGuiApplication::clipboard()->text(), saved.mid(start, end - start)) << round;
    }
}

TEST(EditorClipboard, ADragCarriesTheSelectedTextAndDropsItAsItIs)
{
    MarkedEditor editor(characters("«a\u00A0b\u2028c\td  \ne»\n"));
    editor.show();
    const std::unique_ptr<QMimeData> dragged = DragSource::of(editor.view());
    EXPECT_EQ(dragged->formats(), QStringList{QStringLiteral("text/plain")});
    EXPECT_EQ(dragged->text(), characters("a\u00A0b\u2028c\td  \ne"));

    const QPoint end = editor.view().cursorRect(QTextCursor(editor.view().document()->lastBlock())).center();
    QDragEnterEvent enter(end, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.view().viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(end, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.view().viewport(), &drop);
    EXPECT_EQ(editor.controller->text(), characters("a\u00A0b\u2028c\td  \ne\na\u00A0b\u2028c\td  \ne"));
}

TEST(EditorClipboard, TextFromOtherProgramsIsPastedAsItIs)
{
    const QString text = characters("a\u00A0b\u202Fc\u2028d\te  ");
    struct Offer {
        const char* what;
        QStringList formats;
    };
    // Markdown comes as its source: rendered, its markers would be lost.
    const Offer offers[] = {{"text alone", {}}, {"Markdown first", {QStringLiteral("text/markdown")}}};
    for (const Offer& offer : offers) {
        SCOPED_TRACE(offer.what);
        MarkedEditor editor(QStringLiteral("x‸"));
        auto* data = new QMimeData;
        for (const QString& format : offer.formats) data->setData(format, "**bold** " + text.toUtf8());
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
        press(editor.view(), Qt::Key_V);
        EXPECT_EQ(editor.controller->text(), u'x' + text);
    }
}

// Every way of pasting, and clipboards holding other kinds, are tried in the window's tests.
TEST(EditorClipboard, AClipboardWithoutTextPastesNothing)
{
    for (bool offersNothing : {false, true}) {
        MarkedEditor editor(QStringLiteral("keep‸ this"));
        QGuiApplication::clipboard()->clear();
        if (offersNothing) QGuiApplication::clipboard()->setMimeData(new QMimeData);
        press(editor.view(), Qt::Key_V);
        EXPECT_EQ(editor.controller->text(), QStringLiteral("keep this"));
        EXPECT_FALSE(editor.view().document()->isUndoAvailable());
    }
}

}  // namespace
}  // namespace agendo::ui
