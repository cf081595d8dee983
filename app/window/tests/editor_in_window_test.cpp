// The editor as the window shows it: every way of pasting into it with a clipboard that holds no
// text, and the narrower editor of Split after the caret went to the end of a long document.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/document.h"
#include "window/window_actions.h"
#include "window_fixtures.h"

#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <functional>

namespace agendo::ui::test {
namespace {

// The view of the window's document, holding the focus of the active window.
MarkdownTextView& focusedEditor(WorkspaceWindowController& window)
{
    // The window is made active before the view takes the focus, since a widget has the keyboard
    // focus only in the active window. Key presses and the focus-based edit actions in these tests
    // depend on it.
    MarkdownTextView& view = window.selectedEditor()->textView();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window, windowLimitMs));
    view.setFocus();
    EXPECT_TRUE(view.hasFocus());
    return view;
}

// Tries each clipboard content with each way of pasting, five by six, and expects the text to stay
// as it was. The exception is an image pasted other than as plain text, which may change it.
TEST(EditorInWindow, AClipboardWithoutTextPastesNothingWhicheverWayItIsAskedFor)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    ASSERT_TRUE(window && window->selectedEditor());
    MarkdownTextView& view = focusedEditor(*window);
    WindowActions* actions = WindowActions::of(window);
    ASSERT_TRUE(actions);

    // The content is given as a function because the clipboard takes ownership of the data it is
    // handed, so each paste needs a fresh object.
    struct Content {
        const char* what;
        std::function<QMimeData*()> make;
        // An image is pasted as a picture of its own, except as plain text.
        bool picture = false;
    };
    const Content contents[] = {
        {"nothing", [] { return nullptr; }},
        {"an empty offer", [] { return new QMimeData; }},
        {"an image alone", [] {
             auto* data = new QMimeData;
             QImage image(4, 4, QImage::Format_RGB32);
             image.fill(Qt::red);
             data->setImageData(image);
             return data;
         }, true},
        {"HTML alone", [] {
             auto* data = new QMimeData;
             data->setHtml(QStringLiteral("<p>rich</p>"));
             // Makes sure that no plain text is offered beside the HTML, which is the point of
             // this case.
             data->removeFormat(QStringLiteral("text/plain"));
             return data;
         }},
        {"a type the editor does not read", [] {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("application/x-unknown-kind"), "bytes");
             return data;
         }},
    };
    // The plain flag marks the ways that paste text only, for which even an image must change
    // nothing.
    struct Way {
        const char* what;
        std::function<void()> paste;
        bool plain = false;
    };
    const Way ways[] = {
        {"Ctrl+V", [&] { QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier); }},
        {"Ctrl+Shift+V", [&] { QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier); }, true},
        {"Shift+Insert", [&] { QTest::keyClick(&view, Qt::Key_Insert, Qt::ShiftModifier); }},
        {"the Edit menu's Paste", [&] { actions->action(QStringLiteral("paste"))->trigger(); }},
        {"the Edit menu's Paste as Plain Text", [&] { actions->action(QStringLiteral("pasteAsPlainText"))->trigger(); },
         true},
        {"the middle button", [&] { QTest::mouseClick(view.viewport(), Qt::MiddleButton, {}, QPoint(20, 10)); }},
    };
    // Each round is compared with this text, and the picture rounds restore it, so that no round
    // depends on the one before.
    const QString before = window->selectedEditor()->text();
    for (const Content& content : contents) {
        for (const Way& way : ways) {
            SCOPED_TRACE(testing::Message() << content.what << " by " << way.what);
            // Both clipboards are filled because the middle button pastes from the selection on
            // platforms that have one, while the keys and the menu use the ordinary clipboard.
            for (QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
                // Cleared first, since the case "nothing" sets no data and would otherwise paste
                // what the last round left.
                QGuiApplication::clipboard()->clear(mode);
                if (QMimeData* data = content.make()) QGuiApplication::clipboard()->setMimeData(data, mode);
            }
            // The caret is put back at the end for each way, as a click with the mouse may have
            // moved it.
            view.moveCursor(QTextCursor::End);
            way.paste();
            QCoreApplication::processEvents();
            EditorController& editor = *window->selectedEditor();
            if (content.picture && !way.plain) {
                // A picture is taken in after the paste call has returned, so the test waits until
                // the editor is no longer busy before putting the old text back; otherwise a late
                // insertion could land in the next round.
                EXPECT_TRUE(QTest::qWaitFor([&] { return editor.status().busyCount() == 0; }, windowLimitMs));
                editor.replaceAllText(before, false);
                continue;
            }
            EXPECT_EQ(editor.text(), before);
        }
    }
}

bool caretShows(const MarkdownTextView& view)
{
    // The whole caret rectangle has to lie inside the viewport; one cut off at the edge doesn't
    // count as shown.
    return view.viewport()->rect().contains(view.cursorRect());
}

// The pasted text holds a no-break space, a line separator, a tab, trailing spaces and a code
// fence, characters that a paste could easily alter. Comparing the whole text catches a change in
// any of them.
TEST(EditorInWindow, PasteAsPlainTextPutsTheTextAsItIsInOneUndoStep)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    ASSERT_TRUE(window && window->selectedEditor());
    MarkdownTextView& view = focusedEditor(*window);
    EditorController& editor = *window->selectedEditor();
    const QString before = editor.text();
    // Rich text beside it is left out; the plain text keeps every character, lines included.
    // Lines enough to pass the bottom of the view, which follows the caret down.
    const QString plain = QStringLiteral("line\n").repeated(200) +
                          QString::fromUtf8("a\u00A0b\u2028c\td  \n- [ ] task\u202Fone\n\n```\ncode\n```\n");
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<p><b>rich</b></p>"));
    data->setText(plain);
    // The clipboard owns the data from here on, so the test doesn't delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    view.moveCursor(QTextCursor::End);

    QAction* paste = WindowActions::of(window)->action(QStringLiteral("pasteAsPlainText"));
    // Triggering a disabled action does nothing, so the test waits for the action's state to catch
    // up with the focus and the clipboard.
    ASSERT_TRUE(QTest::qWaitFor([&] { return paste->isEnabled(); }, windowLimitMs));
    paste->trigger();
    EXPECT_EQ(editor.text(), before + plain);
    QCoreApplication::processEvents();
    EXPECT_TRUE(caretShows(view));
    // The text ends with a line break, so the last block is empty, the one before it is the
    // closing fence, and the third from the end is the line "code".
    EXPECT_TRUE(editor.scan().isInCodeOrFrontMatter(view.document()->blockCount() - 3)) << "the pasted fence is known";
    // One undo takes the whole paste away.
    view.undo();
    EXPECT_EQ(editor.text(), before);
}

// About a megabyte of Markdown: headings, prose, task lists, tables and fenced code.
std::string longDocument(const std::string& lineBreak)
{
    std::string text;
    // The size is tested before each section, so the text ends with a whole section and is a
    // little over a million bytes long.
    for (int i = 0; text.size() < 1'000'000; ++i) {
        const std::string n = std::to_string(i);
        // Sections 0, 50, 100 and so on also hold a line of over 3000 characters, which wraps into
        // many rows and changes height with the width of the view.
        const std::string lines[] = {
            "## Section " + n, "", "Prose of section " + n + " with **bold** and a [link](https://example.org/" + n + ").",
            "", "- [ ] an open task " + n, "- [x] a done task", "", "| a | b |", "| --- | --- |", "| " + n + " | x |", "",
            "```python", "print(" + n + ")", "```", "", i % 50 == 0 ? std::string(3000, 'w') + " a long line" : "", ""};
        for (const std::string& line : lines) text += line + lineBreak;
    }
    return text;
}

// Narrowing the view wraps lines anew and makes the text above the caret taller, so a scroll
// position kept from the wide view could leave the caret out of sight.
TEST(EditorInWindow, TheFirstSplitAtTheEndOfALongDocumentShowsTheCaret)
{
    // Run with both kinds of line break, each with its own window and repo, so the second run also
    // gets a first split.
    for (const char* lineBreak : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineBreak[0] == '\r' ? "CR LF" : "LF");
        WindowFixture fixture;
        TestRepo repo;
        repo.folder.put("long.md", longDocument(lineBreak));
        WorkspaceWindowController* window = fixture.open(repo.root(), "long.md");
        ASSERT_TRUE(window && window->selectedEditor());
        MarkdownTextView& view = focusedEditor(*window);
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        // Checks that the key really reached the end of the text, since the rest of the test means
        // nothing from another position.
        ASSERT_EQ(view.textCursor().position(), view.document()->characterCount() - 1);
        ASSERT_TRUE(caretShows(view));
        const int wide = view.viewport()->width();

        window->setMode(EditorMode::split);
        QCoreApplication::processEvents();
        // A narrower view shows that the split has taken effect; without this the caret check
        // could pass with nothing changed.
        EXPECT_LT(view.viewport()->width(), wide);
        EXPECT_TRUE(caretShows(view)) << "the caret at " << view.cursorRect().y() << " in a view of "
                                      << view.viewport()->height();
        // Going back to the full width wraps the lines again, and the caret has to stay in view
        // that way too.
        window->setMode(EditorMode::source);
        QCoreApplication::processEvents();
        EXPECT_TRUE(caretShows(view));
    }
}

}  // namespace
}  // namespace agendo::ui::test
