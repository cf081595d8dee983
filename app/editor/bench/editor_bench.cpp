// Editing, highlighting, opening and scrolling in the editor, offscreen, on a generated Markdown
// document of about 1 MB in 25,000 lines (headings, prose with emphasis and links, lists, task
// items, tables, fenced code, quotes) and on an empty document. The editor runs as the
// preferences set it up by default: rows 1.35 times their height, spelling checked (US English).
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "editor/spell_checker.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

#include <benchmark/benchmark.h>

namespace agendo::ui {
namespace {

QString largeDocument()
{
    static const QString text = [] {
        const char* pattern[] = {
            "## Section heading number %1",
            "Prose with **bold**, *italic*, `code` and a [link](https://example.org/%1) in it.",
            "- a list item with a FEAT-%1 reference",
            "- [x] a finished task item",
            "| cell %1 | another cell | third |",
            "```python",
            "print(%1)",
            "```",
            "> quoted line %1 with $x+1$",
            "",
        };
        QStringList lines;
        for (int i = 0; lines.size() < 25'000; ++i)
            for (const char* line : pattern)
                lines << QString::fromUtf8(line).replace(QLatin1String("%1"), QString::number(i));
        QString joined = lines.join(u'\n');
        joined += QString(1'000'000 - std::min<qsizetype>(joined.size(), 1'000'000), u' ');
        return joined;
    }();
    return text;
}

QString documentFor(const benchmark::State& state)
{
    return state.range(0) ? largeDocument() : QString();
}

SpellChecker& loadedChecker()
{
    static SpellChecker checker({QStringLiteral("en_US")});
    checker.waitUntilLoaded();
    return checker;
}

// Set up as the default preferences set up the editor.
void configure(EditorController& controller, SpellChecker& checker)
{
    controller.setLineHeightMultiple(1.35);
    controller.setSpellChecker(&checker);
}

struct ShownEditor {
    std::unique_ptr<EditorController> controller;
    explicit ShownEditor(const QString& text, SpellChecker& checker = loadedChecker())
        : controller(std::make_unique<EditorController>(text, EventLoopClock::instance()))
    {
        configure(*controller, checker);
        MarkdownTextView& view = controller->textView();
        view.resize(900, 700);
        view.show();
        controller->scrollToLine(12'000, true, true);
        QCoreApplication::processEvents();
    }
    // The start of a prose line on screen (pattern line 1), or 0 in an empty document.
    qsizetype proseLine() const
    {
        if (controller->scan().lineStarts.size() < 2) return 0;
        return 12'001;
    }
};

void BM_TypeLetterMidLine(benchmark::State& state)
{
    ShownEditor editor(documentFor(state));
    qsizetype at = editor.controller->lineRange(editor.proseLine()).location + (state.range(0) ? 10 : 0);
    bool insert = true;
    for (auto _ : state) {
        if (insert)
            editor.controller->apply({{at, 0}, QStringLiteral("a"), {at + 1, 0}});
        else
            editor.controller->apply({{at, 1}, QString(), {at, 0}});
        insert = !insert;
    }
}
BENCHMARK(BM_TypeLetterMidLine)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_ReturnInList(benchmark::State& state)
{
    ShownEditor editor(documentFor(state));
    qsizetype line = state.range(0) ? editor.proseLine() + 1 : 0;
    scrivlet::Range item = editor.controller->lineRange(line);
    qsizetype at = item.location + std::max<qsizetype>(item.length - 1, 0);
    for (auto _ : state) {
        editor.controller->apply({{at, 0}, QStringLiteral("\n- "), {at + 3, 0}});
        state.PauseTiming();
        editor.controller->apply({{at, 3}, QString(), {at, 0}});
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReturnInList)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void pressKey(MarkdownTextView& view, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&view, &event);
}

// The caret put `column` units into line `line` of the shown document.
MarkdownTextView& caretAt(ShownEditor& editor, qsizetype line, qsizetype column)
{
    MarkdownTextView& view = editor.controller->textView();
    QTextCursor caret(view.document());
    caret.setPosition(int(editor.controller->lineRange(line).location + column));
    view.setTextCursor(caret);
    return view;
}

// A letter typed through the text view `linesAfterProse` lines below the prose line, each taken
// back untimed: the popup's and the format commands' keys looked up, the Markdown key rules
// asked, the letter inserted and the text-change pass run.
void typeLetterOnLine(benchmark::State& state, qsizetype linesAfterProse)
{
    ShownEditor editor(largeDocument());
    MarkdownTextView& view = caretAt(editor, editor.proseLine() + linesAfterProse, 10);
    for (auto _ : state) {
        pressKey(view, Qt::Key_A, QStringLiteral("a"));
        state.PauseTiming();
        pressKey(view, Qt::Key_Backspace, QString());
        state.ResumeTiming();
    }
}

// On a prose line.
void BM_TypeLetterKey(benchmark::State& state)
{
    typeLetterOnLine(state, 0);
}
BENCHMARK(BM_TypeLetterKey)->Unit(benchmark::kMicrosecond);

// Inside the text of a list item ("- a list item with…"), where most lines of a plan are.
void BM_TypeLetterInListItem(benchmark::State& state)
{
    typeLetterOnLine(state, 1);
}
BENCHMARK(BM_TypeLetterInListItem)->Unit(benchmark::kMicrosecond);

// On the line between the fences of a fenced code block.
void BM_TypeLetterInCodeBlock(benchmark::State& state)
{
    typeLetterOnLine(state, 5);
}
BENCHMARK(BM_TypeLetterInCodeBlock)->Unit(benchmark::kMicrosecond);

// Backspace inside the text of a list item, the letter it took typed back untimed.
void BM_BackspaceInListItem(benchmark::State& state)
{
    ShownEditor editor(largeDocument());
    MarkdownTextView& view = caretAt(editor, editor.proseLine() + 1, 10);
    for (auto _ : state) {
        pressKey(view, Qt::Key_Backspace, QString());
        state.PauseTiming();
        pressKey(view, Qt::Key_I, QStringLiteral("i"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackspaceInListItem)->Unit(benchmark::kMicrosecond);

// Ctrl+V of a whole list item with its line break at the start of a list item, each paste undone
// untimed.
void BM_PasteLine(benchmark::State& state)
{
    ShownEditor editor(largeDocument());
    QApplication::clipboard()->setText(QStringLiteral("- a pasted list item\n"));
    MarkdownTextView& view = caretAt(editor, editor.proseLine() + 1, 0);
    for (auto _ : state) {
        pressKey(view, Qt::Key_V, QStringLiteral("\x16"), Qt::ControlModifier);
        state.PauseTiming();
        view.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PasteLine)->Unit(benchmark::kMicrosecond);

// Return pressed with the caret at `at` after typing there, each press undone untimed. Typing
// leaves the text's shared copy out of date, as it is when Return follows a word.
void pressReturnAt(benchmark::State& state, MarkdownTextView& view, qsizetype at)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTextCursor caret(view.document());
        caret.setPosition(int(at));
        view.setTextCursor(caret);
        pressKey(view, Qt::Key_A, QStringLiteral("a"));
        pressKey(view, Qt::Key_Backspace, QString());
        state.ResumeTiming();
        pressKey(view, Qt::Key_Return, QStringLiteral("\r"));
        state.PauseTiming();
        view.undo();
        state.ResumeTiming();
    }
}

// Return at the end of a list item through the text view, beside the letter: the list continues
// on a new line, which the text-change pass takes as a change of the document's lines.
void BM_ReturnKey(benchmark::State& state)
{
    ShownEditor editor(largeDocument());
    MarkdownTextView& view = editor.controller->textView();
    const scrivlet::Range item = editor.controller->lineRange(editor.proseLine() + 1);
    pressReturnAt(state, view, item.end() - 1);
}
BENCHMARK(BM_ReturnKey)->Unit(benchmark::kMicrosecond);

// Return at the end of an item of a 10,000-item numbered list: the list continues and every item
// after it is renumbered. Arg: the item, 1 (9,999 renumbered) or 10,000 (none).
void BM_ReturnInNumberedList(benchmark::State& state)
{
    QStringList items;
    for (int i = 1; i <= 10'000; ++i) items << QStringLiteral("%1. item number %1").arg(i);
    ShownEditor editor(items.join(u'\n'));
    MarkdownTextView& view = editor.controller->textView();
    const scrivlet::Range item = editor.controller->lineRange(state.range(0) - 1);
    const qsizetype at = item.location + (state.range(0) < 10'000 ? item.length - 1 : item.length);
    pressReturnAt(state, view, at);
}
BENCHMARK(BM_ReturnInNumberedList)->Arg(1)->Arg(10'000)->Unit(benchmark::kMillisecond);

void BM_HighlightViewport(benchmark::State& state)
{
    ShownEditor editor(documentFor(state));
    for (auto _ : state) editor.controller->rehighlight();
}
BENCHMARK(BM_HighlightViewport)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same with a checker that has not seen any word of the viewport yet.
void BM_HighlightViewportFreshSpelling(benchmark::State& state)
{
    ShownEditor editor(documentFor(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto fresh = std::make_unique<SpellChecker>(QStringList{QStringLiteral("en_US")});
        fresh->waitUntilLoaded();
        state.ResumeTiming();
        editor.controller->setSpellChecker(fresh.get());
        state.PauseTiming();
        editor.controller->setSpellChecker(&loadedChecker());
        fresh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HighlightViewportFreshSpelling)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMicrosecond);

void BM_OpenToFirstPaint(benchmark::State& state)
{
    QString text = documentFor(state);
    SpellChecker& checker = loadedChecker();
    for (auto _ : state) {
        EditorController controller(text, EventLoopClock::instance());
        configure(controller, checker);
        MarkdownTextView& view = controller.textView();
        view.resize(900, 700);
        view.show();
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_OpenToFirstPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State& state)
{
    ShownEditor editor(documentFor(state));
    QScrollBar* bar = editor.controller->textView().verticalScrollBar();
    int direction = 1;
    for (auto _ : state) {
        if (bar->value() + bar->pageStep() > bar->maximum() || bar->value() - bar->pageStep() < 0) direction = -direction;
        bar->setValue(bar->value() + direction * bar->pageStep());
        editor.controller->highlightVisible();
        editor.controller->textView().viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollOnePage)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace agendo::ui
