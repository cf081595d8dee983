// The completion popup while a slash command is typed, offscreen, in an empty document and in a
// generated Markdown document of about 1 MB in 25,000 lines (the query stands on a line in the
// middle, on screen): a refresh of the list as one keystroke causes it, the same with the rows
// painted, and a whole keystroke into the query (text change, highlighting, refresh).
#include "editor/completion_popup.h"
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/timer_clock.h"

#include <QCoreApplication>
#include <QFrame>

#include <benchmark/benchmark.h>

namespace agendo::ui {
namespace {

QString largeDocument()
{
    QStringList lines;
    for (int i = 0; lines.size() < 25'000; ++i) {
        lines << QStringLiteral("## Section %1").arg(i)
              << QStringLiteral("Prose with **bold**, *italic*, `code` and a [link](https://example.org/%1).").arg(i)
              << QStringLiteral("- a list item %1").arg(i) << QString();
    }
    return lines.join(u'\n');
}

// An editor on screen with "/h" typed at the start of a line in its middle and the popup open.
struct TypingSlash {
    std::unique_ptr<EditorController> controller;
    qsizetype queryEnd = 0;

    explicit TypingSlash(bool large)
        : controller(std::make_unique<EditorController>(large ? largeDocument() : QString(), EventLoopClock::instance()))
    {
        MarkdownTextView& view = controller->textView();
        view.resize(900, 700);
        view.show();
        qsizetype line = large ? 12'003 : 0;
        controller->scrollToLine(line, false, true);
        qsizetype at = controller->lineRange(line).location;
        controller->apply({{at, 0}, QStringLiteral("/h"), {at + 2, 0}});
        controller->completion().openSlash(at);
        queryEnd = at + 2;
        QCoreApplication::processEvents();
        if (!controller->completion().isVisible()) throw std::runtime_error("the popup did not open");
    }
};

void BM_CompletionRefresh(benchmark::State& state)
{
    TypingSlash editor(state.range(0));
    for (auto _ : state) editor.controller->completion().refresh();
}
BENCHMARK(BM_CompletionRefresh)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_CompletionRefreshAndPaint(benchmark::State& state)
{
    TypingSlash editor(state.range(0));
    CompletionPopup& popup = editor.controller->completion();
    for (auto _ : state) {
        popup.refresh();
        popup.frame()->repaint();
    }
}
BENCHMARK(BM_CompletionRefreshAndPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The query alternates between "h" and "he": 33 → 6 → 33 rows is the widest change typing makes.
void BM_TypeLetterIntoQuery(benchmark::State& state)
{
    TypingSlash editor(state.range(0));
    CompletionPopup& popup = editor.controller->completion();
    const qsizetype at = editor.queryEnd;
    bool insert = true;
    for (auto _ : state) {
        if (insert)
            editor.controller->apply({{at, 0}, QStringLiteral("e"), {at + 1, 0}});
        else
            editor.controller->apply({{at, 1}, QString(), {at, 0}});
        popup.frame()->repaint();
        insert = !insert;
    }
    if (!popup.isVisible()) state.SkipWithError("the popup closed");
}
BENCHMARK(BM_TypeLetterIntoQuery)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace agendo::ui
