/*
 * Checks what the controller does after a text change: which lines it highlights again, which it
 * remembers as highlighted, and whether its block scan still equals a fresh scan of the whole
 * text. An Editor builds the controller around a RecordingHighlighter, which notes each span of
 * lines it is given. The tests edit through keys, apply or the document itself and then compare
 * the recorded spans, the highlighted lines or the scan. Random edits and the fresh scan together
 * cover the cases that fixed examples would miss.
 */
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "editor/pending_edit.h"
#include "testing/manual_clock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <functional>

namespace agendo::ui {
namespace {

using scrivlet::LineSpan;
using scrivlet::Range;

// Notes each requested span and then highlights as usual, so recording does not change the
// outcome. The pointer is used without a check, so calls must be set before the first highlight.
class RecordingHighlighter : public SyntaxHighlighter {
public:
    std::vector<LineSpan>* calls = nullptr;
    void highlight(QTextDocument& document, const scrivlet::BlockScanner& scan, LineSpan lines) override
    {
        calls->push_back(lines);
        SyntaxHighlighter::highlight(document, scan, lines);
    }
};

QString paragraphs(int lines)
{
    QStringList text;
    for (int i = 0; i < lines; ++i) text << QStringLiteral("Line %1 of plain prose").arg(i);
    return text.join(u'\n');
}

// Both ends are included, as in LineSpan; a last line before the first gives an empty set.
std::set<qsizetype> linesFromTo(qsizetype first, qsizetype last)
{
    std::set<qsizetype> lines;
    for (qsizetype line = first; line <= last; ++line) lines.insert(line);
    return lines;
}

// An editor that is not shown, with a record of its highlighting. The clock and the record are
// declared before the controller and so outlive it.
struct Editor {
    ManualClock clock;
    std::vector<LineSpan> calls;
    std::unique_ptr<EditorController> controller;

    explicit Editor(const QString& text)
    {
        auto highlighter = std::make_unique<RecordingHighlighter>();
        highlighter->calls = &calls;
        controller = std::make_unique<EditorController>(text, clock, std::move(highlighter));
        // Building the controller already highlights the first lines. Dropping those calls leaves
        // only the ones a test's own edit causes.
        calls.clear();
    }
    ~Editor() { controller.reset(); }

    // The column is reached by single steps to the right, so one beyond the end of the line runs
    // on into the next line.
    void placeCaret(int line, int column)
    {
        QTextCursor cursor(controller->textView().document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, column);
        controller->textView().setTextCursor(cursor);
    }
};

TEST(TextChangePipeline, HiddenEditorHighlightsTheFirst81Lines)
{
    Editor editor(paragraphs(300));
    EXPECT_EQ(editor.controller->highlightedLines(), linesFromTo(0, 80));
}

TEST(TextChangePipeline, ALetterMidParagraphRehighlightsItsLineAndNeighboursOnly)
{
    Editor editor(paragraphs(300));
    editor.placeCaret(40, 5);
    QTest::keyClick(&editor.controller->textView(), Qt::Key_A);
    EXPECT_EQ(editor.calls, (std::vector<LineSpan>{{39, 41}}));
    EXPECT_EQ(editor.controller->highlightedLines(), linesFromTo(0, 80));
    EXPECT_EQ(editor.controller->scan(), scrivlet::BlockScanner::scan(editor.controller->textView().toPlainText()));
}

TEST(TextChangePipeline, ALetterOnAListLineKeepsTheScanOfTheWholeText)
{
    Editor editor(QStringLiteral("- item\n- next"));
    editor.placeCaret(0, 6);
    QTest::keyClick(&editor.controller->textView(), Qt::Key_S);
    EXPECT_EQ(editor.controller->scan(), scrivlet::BlockScanner::scan(editor.controller->textView().toPlainText()));
}

// Fences, front matter marks and math marks can change the meaning of every line after them.
// Adding or removing them at random places tests whether the updated scan still sees the same
// blocks as a fresh one.
TEST(TextChangePipeline, EditsThatAddOrRemoveLinesKeepTheScanOfTheWholeText)
{
    const char* lines[] = {"---", "a: 1", "---", "```", "code", "```", "$$", "x", "$$", "- item", "", "plain"};
    const char* insertions[] = {"\n", "\n- ", "a\nb", "\n```\n", "\n---\n", "", "\n$$"};
    QRandomGenerator random(82);
    for (int round = 0; round < 200; ++round) {
        QStringList text;
        for (int i = random.bounded(2, 12); i > 0; --i) text << QString::fromUtf8(lines[random.bounded(int(std::size(lines)))]);
        Editor editor(text.join(u'\n'));
        for (int edit = 0; edit < 4; ++edit) {
            const qsizetype length = editor.controller->textLength();
            const qsizetype at = random.bounded(int(length) + 1);
            // Removes at most eight characters and never more than are left after the chosen
            // place. At the very end of the text that leaves zero, a plain insertion.
            const qsizetype removed = random.bounded(int(std::min<qsizetype>(length - at, 8)) + 1);
            const QString inserted = QString::fromUtf8(insertions[random.bounded(int(std::size(insertions)))]);
            editor.controller->apply({{at, removed}, inserted, {at + inserted.size(), 0}});
            ASSERT_EQ(editor.controller->scan(), scrivlet::BlockScanner::scan(editor.controller->text()))
                << editor.controller->text().toStdString();
        }
    }
}

// Keys and pastes at random places of documents made of the lines that open, close or sit in
// blocks, against the slow and plainly right answer: a fresh scan of the whole text.
TEST(TextChangePipeline, KeysAndPastesKeepTheScanOfTheWholeText)
{
    const char* lines[] = {"---", "a: 1", "...", "```", "```python", "~~~", "~~~~ js", "   ```", "    ```", "``` a`b",
                           "$$", "x $$", "$$ y $$", "- item", "- [ ] task", "1. first", "  indented", "    code",
                           "| a | b |", "|---|---|", "", "plain prose", "--- no"};
    // A character typed, or else a key pressed.
    struct Key {
        char typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Key keys[] = {{'a', {}, {}},
                        {'`', {}, {}},
                        {'~', {}, {}},
                        {'-', {}, {}},
                        {'.', {}, {}},
                        {'$', {}, {}},
                        {' ', {}, {}},
                        {0, Qt::Key_Backspace, Qt::NoModifier},
                        {0, Qt::Key_Delete, Qt::NoModifier},
                        {0, Qt::Key_Return, Qt::NoModifier},
                        {0, Qt::Key_Return, Qt::ShiftModifier},
                        {0, Qt::Key_Tab, Qt::NoModifier},
                        {0, Qt::Key_Z, Qt::ControlModifier},
                        {0, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
                        {0, Qt::Key_V, Qt::ControlModifier},
                        {0, Qt::Key_X, Qt::ControlModifier}};
    // Several pastes bring line breaks other than a plain newline, such as a carriage return or a
    // paragraph separator, which must end up as the same lines in the text and in the scan.
    const char* pastes[] = {"```\n", "- pasted\n- items\n", "\n~~~\n", "$$\n", "word", "---\r\nb\rc",
                            "x\u2029```"};
    QRandomGenerator random(87);
    for (int round = 0; round < 150; ++round) {
        QStringList text;
        for (int i = random.bounded(2, 14); i > 0; --i) text << QString::fromUtf8(lines[random.bounded(int(std::size(lines)))]);
        Editor editor(text.join(u'\n'));
        MarkdownTextView& view = editor.controller->textView();
        for (int edit = 0; edit < 12; ++edit) {
            QTextCursor cursor(view.document());
            // Often at a line's start or end, where Backspace and Delete join lines.
            const QTextBlock block = view.document()->findBlockByNumber(random.bounded(view.document()->blockCount()));
            // One time in three each: the start of a random line, its end, or any place in the
            // text. The block's length counts the line break, so its end is one less.
            const int place = random.bounded(3);
            cursor.setPosition(place == 0 ? block.position()
                               : place == 1 ? block.position() + block.length() - 1
                                            : random.bounded(int(editor.controller->textLength()) + 1));
            // One time in six the position moves on while the anchor stays, so the key acts on a
            // selection, which may run backwards.
            if (random.bounded(6) == 0)
                cursor.setPosition(random.bounded(int(editor.controller->textLength()) + 1), QTextCursor::KeepAnchor);
            view.setTextCursor(cursor);
            const Key key = keys[random.bounded(int(std::size(keys)))];
            // The clipboard is filled just before each paste, so the pasted text doesn't depend on
            // an earlier cut.
            if (key.key == Qt::Key_V)
                QGuiApplication::clipboard()->setText(QString::fromUtf8(pastes[random.bounded(int(std::size(pastes)))]));
            if (key.typed) QTest::keyClick(&view, key.typed);
            else QTest::keyClick(&view, key.key, key.modifiers);
            ASSERT_EQ(editor.controller->scan(), scrivlet::BlockScanner::scan(editor.controller->text()))
                << QString(editor.controller->text()).replace(u'\n', QStringLiteral("\\n")).toStdString();
        }
    }
}

TEST(TextChangePipeline, ReturnShiftsTheHighlightedLinesBelow)
{
    Editor editor(paragraphs(300));
    editor.placeCaret(40, 5);
    QTest::keyClick(&editor.controller->textView(), Qt::Key_Return);
    EXPECT_EQ(editor.calls, (std::vector<LineSpan>{{39, 42}}));
    EXPECT_EQ(editor.controller->highlightedLines(), linesFromTo(0, 81));
    EXPECT_EQ(editor.controller->scan().lineStarts.size(), 301u);
}

TEST(TextChangePipeline, AnEditAcrossHundredsOfLinesHighlightsOnlyWhatShows)
{
    Editor editor(paragraphs(600));
    editor.controller->apply({{0, 0}, paragraphs(300) + u'\n', {0, 0}});
    // The hidden editor shows lines 0...80; the other edited lines (up to 301, the one after the
    // insertion included) wait to scroll into view, and the lines that moved down stay highlighted.
    EXPECT_EQ(editor.calls, (std::vector<LineSpan>{{0, 80}}));
    std::set<qsizetype> expected = linesFromTo(0, 80);
    expected.merge(linesFromTo(302, 380));
    EXPECT_EQ(editor.controller->highlightedLines(), expected);
}

TEST(TextChangePipeline, ClosingAFenceDropsAllAndRehighlightsTheVisibleLines)
{
    Editor editor(QStringLiteral("```\n") + paragraphs(200));
    editor.controller->apply({{editor.controller->lineRange(10).location, 0}, QStringLiteral("```\n"), {}});
    ASSERT_EQ(editor.controller->scan().codeBlocks.size(), 1u);
    EXPECT_EQ(editor.controller->scan().codeBlocks[0].last, 10);
    EXPECT_EQ(editor.calls, (std::vector<LineSpan>{{0, 80}, {9, 12}}));
    EXPECT_EQ(editor.controller->highlightedLines(), linesFromTo(0, 80));
}

TEST(TextChangePipeline, TwoStorageEditsBeforeOnePassMerge)
{
    Editor editor(paragraphs(300));
    QTextDocument& document = *editor.controller->textView().document();
    qsizetype first = editor.controller->lineRange(20).location + 3;
    qsizetype second = editor.controller->lineRange(30).location + 3;
    {
        // With the document's signals blocked the edits don't set off passes of their own, so the
        // test reports each one by hand. The blocker must be gone before textDidChange runs.
        QSignalBlocker quiet(&document);
        QTextCursor cursor(&document);
        // The later place in the text is edited first, so the second report has to shift the range
        // of the first one.
        cursor.setPosition(int(second));
        cursor.insertText(QStringLiteral("yy"));
        editor.controller->didProcessEditing({second, 2}, 2);
        cursor.setPosition(int(first));
        cursor.insertText(QStringLiteral("x"));
        editor.controller->didProcessEditing({first, 1}, 1);
    }
    editor.controller->textDidChange();
    EXPECT_EQ(editor.calls, (std::vector<LineSpan>{{19, 31}}));
}

// Each range counts in the text as it was just after its own edit, so a later edit before an
// earlier one must shift the earlier range. The merged range covers both, and the deltas add up.
TEST(TextChangePipeline, PendingEditMergesInPostEditOffsets)
{
    struct Case {
        Range earlier;
        qsizetype earlierDelta;
        Range later;
        qsizetype laterDelta;
        Range merged;
    };
    // In the first case the insertion at 10 moves {30, 2} to {31, 2}, and 10 to 33 is {10, 23}. In
    // the third the loss of five characters pulls it to {25, 2}, giving {10, 17}. In the last the
    // deletion swallows the earlier edit whole, and an empty range at 10 remains.
    const Case cases[] = {
        // The later edit before the earlier one moves it.
        {{30, 2}, 2, {10, 1}, 1, {10, 23}},
        // The later edit after it leaves it where it was.
        {{10, 1}, 1, {30, 2}, 2, {10, 22}},
        // A deletion before the earlier edit pulls it back.
        {{30, 2}, 2, {10, 0}, -5, {10, 17}},
        {{10, 3}, 3, {10, 0}, -3, {10, 0}},
    };
    for (const Case& c : cases) {
        PendingEdit pending;
        pending.add(c.earlier, c.earlierDelta);
        pending.add(c.later, c.laterDelta);
        EXPECT_EQ(pending.range, c.merged) << c.earlier.location << "," << c.later.location;
        EXPECT_EQ(pending.delta, c.earlierDelta + c.laterDelta);
    }
}

// Undo and redo change the text without going through apply, yet the scan must follow them too.
// The inserted character comes before the fence, so every offset after it shifts back and forth.
TEST(TextChangePipeline, UndoAndRedoKeepTheScanOfTheWholeText)
{
    Editor editor(QStringLiteral("a\n```\ncode\n```\nb"));
    editor.controller->apply({{0, 0}, QStringLiteral("x"), {1, 0}});
    editor.controller->textView().undo();
    EXPECT_EQ(editor.controller->scan(), scrivlet::BlockScanner::scan(editor.controller->textView().toPlainText()));
    QTest::keyClick(&editor.controller->textView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor.controller->scan(), scrivlet::BlockScanner::scan(editor.controller->textView().toPlainText()));
}

TEST(TextChangePipeline, LinesScrolledIntoViewAreHighlighted)
{
    // The caret's moves scroll the view without a word from its scroll bar.
    const std::function<void(MarkdownTextView&)> scrolls[] = {
        [](MarkdownTextView& view) { view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum()); },
        [](MarkdownTextView& view) { view.moveCursor(QTextCursor::End); },
        [](MarkdownTextView& view) {
            // Forty pages are more than 300 lines fill at this height, so the last presses find
            // the view at its end already.
            for (int page = 0; page < 40; ++page) QTest::keyClick(&view, Qt::Key_PageDown);
        },
    };
    for (const auto& scroll : scrolls) {
        Editor editor(paragraphs(300));
        MarkdownTextView& view = editor.controller->textView();
        view.resize(600, 400);
        view.show();
        scroll(view);
        // Highlighting after a scroll waits on the controller's clock, and a manual clock moves
        // only when told to, so the test steps it forward.
        editor.clock.advance(std::chrono::milliseconds(100));
        // The last line must be highlighted now; on failure the message shows the furthest line
        // that was reached.
        EXPECT_TRUE(editor.controller->highlightedLines().contains(299)) << *editor.controller->highlightedLines().rbegin();
    }
}

}  // namespace
}  // namespace agendo::ui
