// Opening the demo repo's window warm (the application object and the web
// engine already started, as for a second window or a launch after the first
// page): from opening the repo to the window exposed with the spec in its
// editor. Counters split the time: the repo opened (`Workspace::open`), the
// window built (panes, editor container, web preview), the spec read into
// its editor, and the window shown until the display exposed it; and, apart,
// the first window of the process, web engine start included.
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/timer_clock.h"
#include "model/workspace.h"
#include "preview/image_schemes.h"
#include "testing/scripted_dialogs.h"
#include "window/workspace_window_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace agendo::ui;

namespace {

double elapsedMs(QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_OpenDemoWindow(benchmark::State& state)
{
    QTemporaryDir temp;
    const QString repo = temp.filePath(QStringLiteral("demo"));
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), QStringLiteral(DEMO_REPO), repo});
    QDir(repo).mkdir(QStringLiteral(".git"));
    DefaultsStore defaults(temp.filePath(QStringLiteral("defaults.json")));
    AppSettings settings(defaults);
    ScriptedDialogs dialogs;
    EventLoopClock& clock = EventLoopClock::instance();

    QElapsedTimer cold;
    cold.start();
    {
        // Warm: the web engine's first start is not part of a window's cost; it is counted apart.
        WorkspaceWindowController first(Workspace::open(repo, {settings, dialogs, clock}),
                                        WindowContext{settings, defaults, dialogs, clock, std::nullopt});
        first.show();
        QTest::qWaitForWindowExposed(&first);
    }
    const double firstWindowMs = elapsedMs(cold);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    double openMs = 0, buildMs = 0, documentMs = 0, showMs = 0;
    for (auto _ : state) {
        QElapsedTimer phase;
        phase.start();
        std::unique_ptr<Workspace> workspace = Workspace::open(repo, {settings, dialogs, clock});
        openMs += elapsedMs(phase);
        phase.restart();
        auto window = std::make_unique<WorkspaceWindowController>(
            std::move(workspace), WindowContext{settings, defaults, dialogs, clock, std::nullopt});
        buildMs += elapsedMs(phase);
        phase.restart();
        window->openDocument(QStringLiteral("spec.md"));
        documentMs += elapsedMs(phase);
        phase.restart();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) state.SkipWithError("the window was never exposed");
        showMs += elapsedMs(phase);

        state.PauseTiming();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["open_ms"] = openMs / n;
    state.counters["build_ms"] = buildMs / n;
    state.counters["document_ms"] = documentMs / n;
    state.counters["show_ms"] = showMs / n;
    state.counters["first_window_ms"] = firstWindowMs;
}
BENCHMARK(BM_OpenDemoWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    // Runnable without xvfb-run and as root, as the benchmark pass of the test script runs it.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("AGENDO_SCOUTRY_KEYRING", "off");
    ImageSchemes::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
