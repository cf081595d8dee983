// Table editing on a shown editor: an operation on a table of 1,000 body rows (format, insert a
// row), the table check that runs on every caret move, outside tables in a 1 MB document, and
// placing the table toolbar on each scroll step with the caret deep in the 1,000-row table.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "editor/table_assist.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace agendo::ui {
namespace {

// Unaligned: formatting has every line to rewrite.
QString largeTable()
{
    QStringList lines{QStringLiteral("| id | name | amount |"), QStringLiteral("|---|---|--:|")};
    for (int i = 0; i < 1'000; ++i) lines << QStringLiteral("| %1 | item number %1 | %2 |").arg(i).arg(i * 7 % 1000);
    return QStringLiteral("# Ledger\n\n") + lines.join(u'\n') + QStringLiteral("\n\nAfter the table.\n");
}

// About 1 MB of prose, list items and small tables.
QString largeDocument()
{
    const char* pattern[] = {"## Section %1", "Prose with **bold** and a [link](https://example.org/%1) in it.",
                             "- a list item %1", "", "| a | b |", "|---|---|", "| %1 | x |", ""};
    QStringList lines;
    qsizetype size = 0;
    for (int i = 0; size < 1'000'000; ++i)
        for (const char* line : pattern) {
            lines << QString::fromUtf8(line).replace(QLatin1String("%1"), QString::number(i));
            size += lines.back().size() + 1;
        }
    return lines.join(u'\n');
}

struct ShownEditor {
    std::unique_ptr<EditorController> controller;
    explicit ShownEditor(const QString& text)
        : controller(std::make_unique<EditorController>(text, EventLoopClock::instance()))
    {
        controller->textView().resize(900, 700);
        controller->textView().show();
        QCoreApplication::processEvents();
    }
    void placeCaret(qsizetype at) const
    {
        QTextCursor caret(controller->textView().document());
        caret.setPosition(int(at));
        controller->textView().setTextCursor(caret);
    }
};

// Arg: the operation's place in TableOps::all().
void BM_TableOpOn1000Rows(benchmark::State& state)
{
    const TableOp op = TableOps::all()[std::size_t(state.range(0))];
    state.SetLabel(TableOps::rawValue(op).toStdString());
    const QString text = largeTable();
    ShownEditor editor(text);
    // The table is searched 400 lines around the caret: from row 399 that reaches the header and
    // 800 of the table's lines.
    const qsizetype cell = text.indexOf(QStringLiteral("| 399 |")) + 2;
    for (auto _ : state) {
        state.PauseTiming();
        editor.placeCaret(cell);
        state.ResumeTiming();
        editor.controller->tables().performTableOp(op);
        state.PauseTiming();
        if (editor.controller->undoActionName() != TableOps::title(op)) state.SkipWithError("the table was not changed");
        editor.controller->textView().undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TableOpOn1000Rows)
    ->Arg(int(TableOp::format))
    ->Arg(int(TableOp::rowBelow))
    ->Unit(benchmark::kMillisecond);

void BM_CaretMoveOutsideTables(benchmark::State& state)
{
    const QString text = largeDocument();
    ShownEditor editor(text);
    const qsizetype middle = text.indexOf(QStringLiteral("Prose"), text.size() / 2);
    const qsizetype lines[] = {middle, text.indexOf(u'\n', middle) + 1};
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor.placeCaret(lines[next ^= 1]);
        state.ResumeTiming();
        editor.controller->tables().checkLeftTable();
    }
}
BENCHMARK(BM_CaretMoveOutsideTables)->Unit(benchmark::kMicrosecond);

void BM_ToolbarPlacementPerScrollStep(benchmark::State& state)
{
    const QString text = largeTable();
    ShownEditor editor(text);
    MarkdownTextView& view = editor.controller->textView();
    view.setFocus();
    editor.placeCaret(text.indexOf(QStringLiteral("| 399 |")) + 2);
    QCoreApplication::processEvents();
    QScrollBar* scroll = view.verticalScrollBar();
    const int start = scroll->value();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scroll->setValue(start + (++step % 20) - 10);
        state.ResumeTiming();
        editor.controller->tables().updateToolbar();
    }
    if (!editor.controller->tables().toolbar() || !editor.controller->tables().toolbar()->isVisible())
        state.SkipWithError("the toolbar was not shown");
}
BENCHMARK(BM_ToolbarPlacementPerScrollStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace agendo::ui
