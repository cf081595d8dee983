// The find bar on a 1 MB document holding 50,000 matches, offscreen: a search delivered (all
// of it, and the part spent on the main thread), a keystroke with the bar open, Replace All;
// and "(a+)+$" over a line of 100 KB of "a": the longest main-thread stretch over all runs, and
// the time until the matches of the next keystroke arrive.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "testing/bench_workspace.h"
#include "views/find/find_bar_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <benchmark/benchmark.h>

#include <ctime>

namespace agendo::ui {
namespace {

// About 1 MB: 50,000 lines of 20 characters, each with one "needle".
QString largeText()
{
    QString text;
    for (int line = 0; line < 50'000; ++line) text += QStringLiteral("some needle text %1\n").arg(line % 100, 2, 10, QChar(u'0'));
    return text;
}

struct Window : BenchWorkspace {
    explicit Window(const QString& text)
    {
        QFile readme(folder.filePath(QStringLiteral("README.md")));
        readme.open(QIODevice::WriteOnly);
        open(folder.path());
        editor = std::make_unique<EditorController>(text, clock);
        editor->textView().resize(800, 600);
        editor->textView().show();
        model = std::make_unique<FindBarModel>(*workspace, [this] { return editor.get(); });
        model->setShown(true);
    }

    // Runs the event loop until the model delivers; the longest single turn of the loop and the
    // turn that delivered, in milliseconds of the wall clock and of the main thread's processor
    // time (which a busy machine's preemption does not inflate).
    struct Turns {
        double longest = 0;
        double longestCpu = 0;
        double delivering = 0;
        double deliveringCpu = 0;
    };
    Turns waitForMatches()
    {
        Turns turns;
        bool delivered = false;
        auto connection = QObject::connect(model.get(), &FindBarModel::matchesDelivered, [&] { delivered = true; });
        while (!delivered) {
            QElapsedTimer turn;
            turn.start();
            const double cpu = threadCpuMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            double spent = turn.nsecsElapsed() / 1e6;
            turns.longest = std::max(turns.longest, spent);
            turns.longestCpu = std::max(turns.longestCpu, threadCpuMs() - cpu);
            if (delivered) {
                turns.delivering = spent;
                turns.deliveringCpu = threadCpuMs() - cpu;
            }
        }
        QObject::disconnect(connection);
        return turns;
    }

    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    std::unique_ptr<EditorController> editor;
    std::unique_ptr<FindBarModel> model;
};

void BM_SearchDelivered(benchmark::State& state)
{
    Window window(largeText());
    window.model->setQuery(QStringLiteral("needle"));
    window.waitForMatches();
    double mainThread = 0;
    double mainThreadCpu = 0;
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer all;
        all.start();
        const double cpu = Window::threadCpuMs();
        window.model->refreshMatches(false, false);
        double started = all.nsecsElapsed() / 1e6;
        double startedCpu = Window::threadCpuMs() - cpu;
        Window::Turns turns = window.waitForMatches();
        // The loop's idle turns in between only poll: the main thread's part is the start and the delivery.
        mainThread += started + turns.delivering;
        mainThreadCpu += startedCpu + turns.deliveringCpu;
        slowest = std::max(slowest, started + turns.delivering);
        state.SetIterationTime(all.nsecsElapsed() / 1e9);
    }
    state.counters["matches"] = window.model->matchCount();
    state.counters["main_thread_ms"] = benchmark::Counter(mainThread, benchmark::Counter::kAvgIterations);
    state.counters["main_thread_cpu_ms"] = benchmark::Counter(mainThreadCpu, benchmark::Counter::kAvgIterations);
    state.counters["main_thread_max_ms"] = slowest;
}
BENCHMARK(BM_SearchDelivered)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_KeystrokeWithBarOpen(benchmark::State& state)
{
    Window window(largeText());
    window.model->setQuery(QStringLiteral("needle"));
    window.waitForMatches();
    qsizetype at = 500'000;
    for (auto _ : state) {
        // What typing a letter does on the main thread: the edit, then the re-search it starts.
        window.editor->apply({{at, 0}, QStringLiteral("x"), {at + 1, 0}});
        window.model->refreshMatches(true, false);
        state.PauseTiming();
        window.waitForMatches();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeystrokeWithBarOpen)->Unit(benchmark::kMillisecond);

void BM_ReplaceAll(benchmark::State& state)
{
    Window window(largeText());
    window.model->setQuery(QStringLiteral("needle"));
    window.model->setReplacement(QStringLiteral("pin"));
    window.waitForMatches();
    for (auto _ : state) {
        window.model->replaceAll();
        state.PauseTiming();
        window.editor->textView().undo();
        window.model->finishSearch();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);

void BM_SlowPatternThenKeystroke(benchmark::State& state)
{
    Window window(QString(100'000, u'a'));
    window.model->setUseRegex(true);
    // The first paint belongs to opening the file, not to the search.
    QCoreApplication::processEvents();
    Window::Turns longest;
    // The keystroke in the text and the one in the find field are main-thread turns as well.
    const auto turn = [&longest](const auto& work) {
        QElapsedTimer wall;
        wall.start();
        const double cpu = Window::threadCpuMs();
        work();
        longest.longest = std::max(longest.longest, wall.nsecsElapsed() / 1e6);
        longest.longestCpu = std::max(longest.longestCpu, Window::threadCpuMs() - cpu);
    };
    for (auto _ : state) {
        window.model->setQuery(QStringLiteral("(a+)+$"));
        QElapsedTimer next;
        next.start();
        turn([&] { window.editor->apply({{0, 0}, QStringLiteral("b"), {1, 0}}); });
        turn([&] { window.model->setQuery(QStringLiteral("ba")); });
        Window::Turns turns = window.waitForMatches();
        longest.longest = std::max(longest.longest, turns.longest);
        longest.longestCpu = std::max(longest.longestCpu, turns.longestCpu);
        state.SetIterationTime(next.nsecsElapsed() / 1e9);
        window.editor->textView().undo();
    }
    state.counters["longest_turn_ms"] = longest.longest;
    state.counters["longest_turn_cpu_ms"] = longest.longestCpu;
}
BENCHMARK(BM_SlowPatternThenKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace agendo::ui
