/*
 * Sends keys, clicks and pointer moves to the Markdown view and checks what they do to the text,
 * the selection and the signals. Most cases are strings in which "‸" marks the caret and "«»" the
 * selection: a MarkedEditor is built from one, a single event is sent straight to the view, and
 * the text is read back with the same marks. Pointer tests first turn a character index into a
 * point, which needs the editor to be shown. Timed behaviour runs on the editor's manual clock,
 * while work on other threads is waited for.
 */
#include "editor/image_hover_preview.h"
#include "marked_editor.h"

#include <scrivlet/markdown_editing.h>

#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

using namespace std::chrono_literals;

QString marked(const char* text)
{
    return QString::fromUtf8(text);
}

// The key and the text it types are given separately, as one doesn't follow from the other: Return
// types "\r", and the format keys mostly type nothing.
struct KeyCase {
    const char* before;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* typed;
    const char* after;
};

// The event goes to the view directly and is handled before sendEvent returns. No shortcut is
// looked up on this path. Only the key, the modifiers and the typed text of the case are used.
void press(MarkedEditor& editor, const KeyCase& c)
{
    QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.typed));
    QApplication::sendEvent(&editor.view(), &event);
}

template <std::size_t n>
void expectAfterPress(const KeyCase (&cases)[n])
{
    for (const KeyCase& c : cases) {
        // A new editor for each case, so no undo step or selection carries over.
        MarkedEditor editor(marked(c.before));
        press(editor, c);
        EXPECT_EQ(editor.marked(), marked(c.after)) << c.before;
    }
}

TEST(MarkdownTextView, ReturnTabAndShiftTab)
{
    // Return in a list starts the next item and renumbers those after it: with "2. b" below, the
    // new item is 2 and b becomes 3. Shift+Return only breaks the line. Tab indents a list item or
    // a selection over several lines by four spaces, but replaces a selection inside a plain line
    // with them. Shift+Tab takes away four spaces or one tab.
    const KeyCase cases[] = {
        {"- a‸", Qt::Key_Return, Qt::NoModifier, "\r", "- a\n- ‸"},
        {"1. a‸\n2. b", Qt::Key_Return, Qt::NoModifier, "\r", "1. a\n2. ‸\n3. b"},
        // A selection, fenced code and the front matter take a plain line break.
        {"- «a»", Qt::Key_Return, Qt::NoModifier, "\r", "- \n‸"},
        {"```\n- a‸\n```", Qt::Key_Return, Qt::NoModifier, "\r", "```\n- a\n‸\n```"},
        {"---\n- a‸\n---\n", Qt::Key_Return, Qt::NoModifier, "\r", "---\n- a\n‸\n---\n"},
        {"- a‸", Qt::Key_Return, Qt::ShiftModifier, "\r", "- a\n‸"},
        {"- a‸", Qt::Key_Tab, Qt::NoModifier, "\t", "    - a‸"},
        {"x «ab» y", Qt::Key_Tab, Qt::NoModifier, "\t", "x     ‸ y"},
        {"«a\nb»", Qt::Key_Tab, Qt::NoModifier, "\t", "«    a\n    b»"},
        // Only the selection's line decides, wherever it lies in the text.
        {"x\n- «a»\ny", Qt::Key_Tab, Qt::NoModifier, "\t", "x\n«    - a»\ny"},
        {"- x\na«b»\n- y", Qt::Key_Tab, Qt::NoModifier, "\t", "- x\na    ‸\n- y"},
        {"    - a‸", Qt::Key_Backtab, Qt::ShiftModifier, "", "- a‸"},
        {"\tplain‸", Qt::Key_Backtab, Qt::ShiftModifier, "", "plain‸"},
    };
    expectAfterPress(cases);
}

TEST(MarkdownTextView, ReturnContinuesAListAsTheWholeTextWouldHaveIt)
{
    // Generated lists, ordered ones nested and interrupted, with Return at random places; the
    // key reads only the lines around the caret, the reference the whole text.
    const char* pool[] = {"1. one", "2. two", "7) seven", "   3. nested", "\t4. tabbed", "  continued", "",
                          "- item", "- [ ] task", "prose", "> quote", "12. twelve", "1.", "  ", "\u00A01. spaced"};
    // The fixed seed gives the same texts on each run, so a failing round can be repeated.
    QRandomGenerator random(79);
    MarkedEditor editor(QString{});
    for (int round = 0; round < 300; ++round) {
        QStringList lines;
        // The upper bound is excluded, so there are 1 to 11 lines.
        const int count = random.bounded(1, 12);
        for (int i = 0; i < count; ++i) lines << QString::fromUtf8(pool[random.bounded(int(std::size(pool)))]);
        const QString text = lines.join(u'\n');
        // With one added, the caret can also fall at the very end of the text.
        const qsizetype caret = random.bounded(int(text.size()) + 1);
        editor.controller->replaceAllText(text, false);
        editor.select({caret, 0});
        // The expectation if no list continues here: a plain line break with the caret behind it.
        QString expected = QString(text).insert(caret, u'\n');
        qsizetype expectedCaret = caret + 1;
        // The reference function sees the whole text. If it returns an edit, that edit replaces
        // the plain line break, both in the text and in the caret position.
        if (const auto edit = scrivlet::MarkdownEditing::listContinuation(text, caret)) {
            expected = QString(text).replace(edit->range.location, edit->range.length, edit->replacement);
            expectedCaret = edit->selection.location;
        }
        // Only the key part of the case matters here, the text is in the editor already.
        press(editor, {"", Qt::Key_Return, Qt::NoModifier, "\r", ""});
        // Stops at the first difference, and the message holds the text and caret needed to repeat
        // it.
        ASSERT_EQ(editor.controller->text(), expected) << round << ": " << text.toStdString() << " at " << caret;
        ASSERT_EQ(editor.view().textCursor().position(), expectedCaret) << round;
    }
}

// Wrapping keeps the same text selected between the two signs, so a second key can wrap it again.
// With no selection only the typed sign goes in, and a sign that isn't paired, such as "{",
// replaces the selection as usual.
TEST(MarkdownTextView, AutoPairWrapsOnlyASelection)
{
    const KeyCase cases[] = {
        {"a «word» b", Qt::Key_Asterisk, Qt::NoModifier, "*", "a *«word»* b"},
        {"«word»", Qt::Key_ParenLeft, Qt::NoModifier, "(", "(«word»)"},
        {"«x»", Qt::Key_QuoteDbl, Qt::ShiftModifier, "\"", "\"«x»\""},
        {"«x»", Qt::Key_QuoteLeft, Qt::NoModifier, "`", "`«x»`"},
        {"a‸", Qt::Key_ParenLeft, Qt::NoModifier, "(", "a(‸"},
        {"«word»", Qt::Key_BraceLeft, Qt::NoModifier, "{", "{‸"},
    };
    expectAfterPress(cases);
    MarkedEditor off(QStringLiteral("«word»"));
    // With the setting off, a bracket replaces the selected word like any other character.
    off.settings.setAutoPair(false);
    press(off, {"", Qt::Key_BracketLeft, Qt::NoModifier, "[", ""});
    EXPECT_EQ(off.marked(), QStringLiteral("[‸"));

    MarkedEditor undone(QStringLiteral("«word»"));
    press(undone, {"", Qt::Key_Underscore, Qt::ShiftModifier, "_", ""});
    // A single undo takes away both signs, so the wrap is one step.
    undone.view().undo();
    EXPECT_EQ(undone.text(), QStringLiteral("word"));
}

// Each press closes one thing at most. The view offers the key to the hook first, then asks for
// the find bar to be closed, and only if both decline does it leave the key alone.
TEST(MarkdownTextView, EscapeGoesToThePopupThenTheFindBarThenTheView)
{
    MarkedEditor editor(QStringLiteral("text‸"));
    bool popupShown = true;
    bool findBarShown = true;
    int findBarAsked = 0;
    // Returning true means that the key was used up. Once the popup is gone the hook declines, and
    // Escape moves on.
    editor.view().keyOfferedFirst = [&](QKeyEvent& event) {
        if (event.key() != Qt::Key_Escape || !popupShown) return false;
        popupShown = false;
        return true;
    };
    editor.controller->closeFindBar = [&] {
        ++findBarAsked;
        // Returns whether the bar was open and marks it closed in the same step, so the next call
        // answers false.
        return std::exchange(findBarShown, false);
    };
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    escape.setAccepted(false);
    QApplication::sendEvent(&editor.view(), &escape);
    EXPECT_FALSE(popupShown);
    // The popup took the key, so the find bar must not even have been asked.
    EXPECT_EQ(findBarAsked, 0);
    QApplication::sendEvent(&editor.view(), &escape);
    EXPECT_FALSE(findBarShown);
    EXPECT_EQ(findBarAsked, 1);
    // Nothing left to close: the view leaves Escape to its parents.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&editor.view(), &again);
    EXPECT_EQ(findBarAsked, 2);
    // A key event starts out accepted, so false here means that the view turned it down.
    EXPECT_FALSE(again.isAccepted());
    EXPECT_EQ(editor.text(), QStringLiteral("text"));
}

// Before a key can trigger a window shortcut, Qt sends a ShortcutOverride to the widget in focus.
// If the widget accepts it, the key comes as an ordinary press instead. Both halves are checked:
// the view claims the key, and the press then does the formatting.
TEST(MarkdownTextView, FormatKeysWinOverWindowShortcuts)
{
    const KeyCase cases[] = {
        {"«word»", Qt::Key_B, Qt::ControlModifier, "", "**«word»**"},
        // Shift turns 8 into an asterisk on the key event.
        {"item‸", Qt::Key_Asterisk, Qt::ControlModifier | Qt::ShiftModifier, "*", "- item‸"},
        {"a\nb‸", Qt::Key_Up, Qt::AltModifier, "", "b‸\na"},
        {"- [ ] a‸", Qt::Key_Return, Qt::ControlModifier, "", "- [x] a‸"},
    };
    for (const KeyCase& c : cases) {
        MarkedEditor editor(marked(c.before));
        QKeyEvent override(QEvent::ShortcutOverride, c.key, c.modifiers, QString::fromUtf8(c.typed));
        // Cleared so that an accepted event afterwards can only be the view's doing.
        override.setAccepted(false);
        QApplication::sendEvent(&editor.view(), &override);
        EXPECT_TRUE(override.isAccepted()) << c.before;
        press(editor, c);
        EXPECT_EQ(editor.marked(), marked(c.after)) << c.before;
    }
}

// The point in the viewport over the middle of character `index`.
QPoint pointAt(MarkdownTextView& view, qsizetype index)
{
    // Takes the middle between the caret positions before and after the character. Both must be on
    // the same visible line, otherwise the two left edges don't belong together.
    QTextCursor cursor(view.document());
    cursor.setPosition(int(index));
    const QRect left = view.cursorRect(cursor);
    cursor.setPosition(int(index + 1));
    return QPoint((left.left() + view.cursorRect(cursor).left()) / 2, left.center().y());
}

struct BoxCase {
    const char* text;
    qsizetype index;
    const char* after;  // nullptr: unchanged
    // Empty where the click does nothing, since no undo step may appear then.
    const char* undoName;
};

// In "- [ ] task" the box takes up 2 to 4, and position 5 right behind it still counts, while 1
// and 6 don't. Lines in fences or front matter, and brackets without a list marker, aren't tasks.
TEST(Checklist, ClickTogglesOnlyTheBoxOfATaskOutsideCode)
{
    const BoxCase cases[] = {
        {"- [ ] task", 2, "- [x] task", "Check Item"},
        {"- [ ] task", 4, "- [x] task", "Check Item"},
        {"- [ ] task", 5, "- [x] task", "Check Item"},
        {"- [ ] task", 1, nullptr, ""},
        {"- [ ] task", 6, nullptr, ""},
        // Carriage returns are gone from the editor's text; the box is found all the same.
        {"a\r\n1) [X] done\r\nb", 5, "a\n1) [ ] done\nb", "Uncheck Item"},
        {"```\n* [ ] code\n```", 7, nullptr, ""},
        {"---\n- [ ] x\n---\n", 7, nullptr, ""},
        {"[ ] no marker", 1, nullptr, ""},
    };
    for (const BoxCase& c : cases) {
        // The mark in front puts the caret at 0. It isn't part of the text, so the indexes of the
        // cases stay valid. They count without carriage returns: the "[" of the second line is at
        // 5.
        MarkedEditor editor(QStringLiteral("‸") + QString::fromUtf8(c.text));
        // Taken from the editor and not from the case, because the editor's text may differ in its
        // line ends.
        const QString before = editor.text();
        // The return value tells whether the click was used for a box.
        EXPECT_EQ(editor.controller->handleTodoClick(c.index), c.after != nullptr) << c.text;
        EXPECT_EQ(editor.text(), c.after ? QString::fromUtf8(c.after) : before) << c.text;
        EXPECT_EQ(editor.controller->undoActionName(), QString::fromUtf8(c.undoName)) << c.text;
    }
}

// Without a break between them, the check could join the typing before it and a single undo would
// take back both.
TEST(Checklist, AClickOnTheBoxIsAnUndoStepApartFromTheTyping)
{
    MarkedEditor editor(QStringLiteral("- [ ] task‸"));
    editor.show();
    QTest::keyClicks(&editor.view(), QStringLiteral(" ab"));
    QTest::mouseClick(editor.view().viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(editor.view(), 3));
    EXPECT_EQ(editor.text(), QStringLiteral("- [x] task ab"));
    // The caret stays at the end, where the typing left it, and doesn't jump to the clicked box.
    EXPECT_EQ(editor.marked(), QStringLiteral("- [x] task ab‸"));
    editor.view().undo();
    EXPECT_EQ(editor.text(), QStringLiteral("- [ ] task ab"));
}

TEST(MarkdownTextView, ControlClickOpensTheLinkUnderThePointer)
{
    MarkedEditor editor(QStringLiteral("see [docs](notes/a.md) and https://x.y‸"));
    editor.show();
    QSignalSpy opened(editor.controller.get(), &EditorController::openLinkRequested);
    // Index 6 is inside "docs" and 30 inside the bare address. Both open with Control held, while
    // the plain click on the same link below must not, which leaves two signals.
    QTest::mouseClick(editor.view().viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(editor.view(), 6));
    QTest::mouseClick(editor.view().viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(editor.view(), 30));
    QTest::mouseClick(editor.view().viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(editor.view(), 6));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0][0].toString(), QStringLiteral("notes/a.md"));
    EXPECT_EQ(opened[1][0].toString(), QStringLiteral("https://x.y"));
}

TEST(MarkdownTextView, PointerIsAHandOverLinksWhileControlIsHeld)
{
    MarkedEditor editor(QStringLiteral("see [docs](notes/a.md) or this‸"));
    editor.show();
    editor.view().activateWindow();
    // The key changes the pointer only in an active window, so the test can't go on without it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor.view()));
    QWidget* viewport = editor.view().viewport();
    const auto holdControlOver = [&](qsizetype index) {
        // The pointer is moved before the key goes down, so it is already over the character when
        // the press is handled.
        QCursor::setPos(viewport->mapToGlobal(pointAt(editor.view(), index)));
        QTest::keyPress(&editor.view(), Qt::Key_Control, Qt::ControlModifier);
        return viewport->cursor().shape();
    };
    EXPECT_EQ(holdControlOver(6), Qt::PointingHandCursor);
    QTest::keyRelease(&editor.view(), Qt::Key_Control);
    EXPECT_EQ(viewport->cursor().shape(), Qt::IBeamCursor);
    // Index 27 is in the word "this", outside the link, so Control alone changes nothing.
    EXPECT_EQ(holdControlOver(27), Qt::IBeamCursor);
}

// A point just after a link's last character, or past a bare URL that ends its line, still finds
// the link, for the click and for the pointer alike; the start of the next line does not.
TEST(MarkdownTextView, ALinkIsFoundJustAfterItsLastCharacter)
{
    //                                    0         1         2         3
    //                                    0123456789012345678901234567890123456789
    MarkedEditor editor(QStringLiteral("see [docs](notes/a.md) and https://x.y\nnext‸"));
    editor.show();
    editor.view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor.view()));
    QWidget* viewport = editor.view().viewport();
    // The right edge of the character before `index`.
    const auto justBefore = [&](qsizetype index) {
        // One pixel left of the caret position is still over the character before it, but so near
        // its right edge that the closest position is `index` itself.
        QTextCursor cursor(editor.view().document());
        cursor.setPosition(int(index));
        const QRect caret = editor.view().cursorRect(cursor);
        return QPoint(caret.left() - 1, caret.center().y());
    };
    struct Case {
        const char* where;
        QPoint point;
        const char* target;  // nullptr: none
    };
    // The link covers 4 to 21, so position 22 is just behind it and 23 is one character further.
    // The address ends its line at 37, and "next" begins at 39. The last point is moved three
    // pixels right to lie inside the "n".
    const Case cases[] = {
        {"just after the link", justBefore(22), "notes/a.md"},
        {"past the bare URL ending the line", QPoint(viewport->width() - 4, justBefore(22).y()), "https://x.y"},
        {"on the link's first character", pointAt(editor.view(), 4), "notes/a.md"},
        {"a character after the link", justBefore(23), nullptr},
        {"at the next line's start", justBefore(39) + QPoint(3, 0), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // A new spy for each case, so its count belongs to this click alone.
        QSignalSpy opened(editor.controller.get(), &EditorController::openLinkRequested);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, c.point);
        ASSERT_EQ(opened.size(), c.target ? 1 : 0);
        if (c.target) {
            EXPECT_EQ(opened[0][0].toString(), QString::fromUtf8(c.target));
        }
        QCursor::setPos(viewport->mapToGlobal(c.point));
        QTest::keyPress(&editor.view(), Qt::Key_Control, Qt::ControlModifier);
        // The pointer has to agree with the click: a hand exactly where a click opens something.
        EXPECT_EQ(viewport->cursor().shape(), c.target ? Qt::PointingHandCursor : Qt::IBeamCursor);
        QTest::keyRelease(&editor.view(), Qt::Key_Control);
    }
}

TEST(MarkdownTextView, ImageUnderTheRestingPointerShowsAPreview)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("cat.png"));
    QImage image(480, 240, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file));

    MarkedEditor editor(QStringLiteral("![a cat](cat.png) text‸"));
    // Holds the folder by reference, which works because the folder is declared before the editor
    // and so outlives it.
    editor.controller->resolveLink = [&](const QString& path) { return std::optional<QString>(folder.filePath(path)); };
    editor.show();
    const auto rest = [&](qsizetype index) {
        // A move sent by hand, with no button held. Resting then only means that the clock
        // advances with no further move.
        QMouseEvent move(QEvent::MouseMove, pointAt(editor.view(), index), editor.view().viewport()->mapToGlobal(pointAt(editor.view(), index)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(editor.view().viewport(), &move);
    };
    ImageHoverPreview* preview = editor.view().imageHover();
    rest(3);
    // The pause is 500 milliseconds: nothing at 499, and the preview is started by the one that
    // follows.
    editor.clock.advance(499ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(preview->isVisible());
    editor.clock.advance(1ms);
    // The file is read on another thread, so the preview needs real time and the event loop as
    // well as the clock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->isVisible(); }));
    // The 480 by 240 pixels are shown at half size.
    EXPECT_EQ(preview->pixmap().size(), QSize(240, 120));
    EXPECT_EQ(preview->accessibleName(), QStringLiteral("a cat"));
    // The preview goes away by itself after at most three seconds, though the pointer hasn't
    // moved.
    editor.clock.advance(3000ms);
    EXPECT_FALSE(preview->isVisible());

    // Moving on before the pause cancels it; with inline rendering nothing is previewed.
    rest(3);
    editor.clock.advance(400ms);
    // Index 20 is in the plain text behind the image. The move comes at 400 milliseconds, so the
    // first pause never completes, even when the clock passes 500.
    rest(20);
    editor.clock.advance(500ms);
    editor.settings.setInlineRendering(true);
    rest(3);
    editor.clock.advance(500ms);
    // Any image would be read on the shared pool and shown through the event queue.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(preview->isVisible());
}

// The two extra entries depend on a selection and come first, with a separator between them and
// the rest of the menu.
TEST(MarkdownTextView, ContextMenuOffersConversionAndTheAssistantForASelection)
{
    MarkedEditor editor(QStringLiteral("some «words»"));
    QSignalSpy asked(editor.controller.get(), &EditorController::askAssistantAboutSelection);
    std::unique_ptr<QMenu> menu = editor.view().contextMenuAt(7);
    // Checked first, because the lines below take the actions at fixed places.
    ASSERT_GE(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions().at(0)->text(), QStringLiteral("Convert CSV/TSV to Table"));
    QAction* ask = menu->actions().at(1);
    EXPECT_EQ(ask->text(), QStringLiteral("Ask Assistant About Selection"));
    EXPECT_TRUE(menu->actions().value(2)->isSeparator());
    ask->trigger();
    EXPECT_EQ(asked.size(), 1);

    // With nothing selected the menu must begin with some other entry.
    editor.select({0, 0});
    menu = editor.view().contextMenuAt(0);
    EXPECT_NE(menu->actions().first()->text(), QStringLiteral("Ask Assistant About Selection"));
    EXPECT_NE(menu->actions().first()->text(), QStringLiteral("Convert CSV/TSV to Table"));
}

}  // namespace
}  // namespace agendo::ui
