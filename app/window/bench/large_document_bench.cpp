// Opening a 50 MB document in a window, written two ways: as ordinary lines
// (bench_documents.h) and as one single line (the same text with its line
// breaks turned into spaces); in source mode and in preview mode. Timed from
// the document opened to the window answering: shown on the display, its
// visible lines highlighted and, in preview mode, the page's "rendered"
// message in. Then two seconds of the window idle, in which a 10 ms timer
// measures the longest stall of the main thread (work left for later); the
// resident memory of the process and its web engine processes once done, the
// benchmark's own two copies of the text included (4 bytes per character).
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/repo_lists.h"
#include "model/timer_clock.h"
#include "model/workspace.h"
#include "preview/preview_controller.h"
#include "testing/scripted_dialogs.h"
#include "window/workspace_window_controller.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "bench_documents.h"
#include "event_loop_wait.h"
#include "process_memory.h"

#include <benchmark/benchmark.h>

using namespace agendo::ui;

namespace {

// 50 MB unless AGENDO_SCOUTRY_BENCH_MB names another size in megabytes (fractions too), for a quick look.
qsizetype documentSize()
{
    bool ok = false;
    const double megabytes = qEnvironmentVariable("AGENDO_SCOUTRY_BENCH_MB").toDouble(&ok);
    return qsizetype((ok && megabytes > 0 ? megabytes : 50) * 1024 * 1024);
}

const QString& largeDocument(bool oneLine)
{
    static const QString lines = bench::realisticDocument(documentSize());
    static const QString line = QString(lines).replace(u'\n', u' ');
    return oneLine ? line : lines;
}

// The longest gap between ticks of a 10 ms timer while the event loop runs for `ms`.
double longestStallMs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    tick.start(10);
    bench::spinFor(ms);
    return double(std::max(longest, clock.elapsed() - last));
}

void BM_OpenLargeDocument(benchmark::State& state)
{
    const bool oneLine = state.range(0);
    const bool previewMode = state.range(1);
    QTemporaryDir temp;
    const QString repo = temp.filePath(QStringLiteral("demo"));
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), QStringLiteral(DEMO_REPO), repo});
    QDir(repo).mkdir(QStringLiteral(".git"));
    {
        QFile large(repo + QStringLiteral("/large.md"));
        large.open(QIODevice::WriteOnly);
        large.write(largeDocument(oneLine).toUtf8());
    }
    DefaultsStore defaults(temp.filePath(QStringLiteral("defaults.json")));
    AppSettings settings(defaults);
    RepoLists repoLists(defaults);
    ScriptedDialogs dialogs;
    EventLoopClock& clock = EventLoopClock::instance();

    double stallMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<WorkspaceWindowController>(
            Workspace::open(repo, {settings, dialogs, clock}), WindowContext{settings, defaults, repoLists, dialogs, clock, std::nullopt});
        window->openDocument(QStringLiteral("spec.md"));
        if (previewMode) window->setMode(EditorMode::preview);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) state.SkipWithError("the window was never exposed");
        // The page loads before the document comes, as in a window opened a while ago.
        if (previewMode && !bench::spinUntil([&] { return window->preview()->isReady(); }, 60000))
            state.SkipWithError("the preview page never loaded");
        bool rendered = false;
        if (previewMode) QObject::connect(window->preview(), &PreviewController::rendered, [&] { rendered = true; });
        state.ResumeTiming();

        window->openDocument(QStringLiteral("large.md"));
        QCoreApplication::processEvents();
        if (previewMode && !bench::spinUntil([&] { return rendered; }, 600000)) state.SkipWithError("never rendered");

        state.PauseTiming();
        stallMs = longestStallMs(2000);
        state.counters["resident_mb"] = bench::familyResidentMegabytes();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["idle_stall_ms"] = stallMs;
}
BENCHMARK(BM_OpenLargeDocument)
    ->ArgNames({"one_line", "preview"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
