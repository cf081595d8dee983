// Opening the demo repo's window warm (the application object and the web
// engine already started, as for a second window or a launch after the first
// page): from opening the repo to the window exposed with the spec in its
// editor. Counters split the time: the repo opened (`Workspace::open`), the
// window built (panes, editor container, web preview), the spec read into
// its editor, and the window shown until the display exposed it; and, apart,
// the first window of the process, web engine start included. And a shown
// window's first switch to split mode, from the key to the page drawn on the
// display (read back from the X server, as a screenshot sees it), on the demo
// spec and on a 1 MB document.
// And what one keystroke in the editor costs the whole window, sidebar and
// assistant panel shown, on the demo spec and on a 1 MB document: the key
// handled until its repaint is done, and what it repainted (widgets, the
// share of the window's area) and re-laid out, counting the work the key
// sets off within the next 300 ms as well.
// Apart, validating every action of a window's catalogue, as after each
// change the actions read and before a menu opens, over a generated repo of
// 10,000 items in one agendo folder (core/bench/generated_repo.h, folder
// work-00, of which the core lists its limit of 5,000), with an item open in
// the editor and none, or 500, of the listed items selected in the sidebar.
#include "generated_repo.h"

#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/repo_lists.h"
#include "model/timer_clock.h"
#include "model/workspace.h"
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "preview/preview_controller.h"
#include "preview/image_schemes.h"
#include "testing/scripted_dialogs.h"
#include "testing/shared_fixture.h"
#include "window/window_menu.h"
#include "window/workspace_window_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QWebEngineView>

#include "bench_documents.h"
#include "testing/bench_line_breaks.h"
#include "bench_window.h"
#include "event_loop_wait.h"

#include "testing/bench_main.h"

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
    RepoLists repoLists(defaults);
    ScriptedDialogs dialogs;
    EventLoopClock& clock = EventLoopClock::instance();

    QElapsedTimer cold;
    cold.start();
    {
        // Warm: the web engine's first start is not part of a window's cost; it is counted apart.
        WorkspaceWindowController first(Workspace::open(repo, {settings, dialogs, clock}),
                                        WindowContext{settings, defaults, repoLists, dialogs, clock, std::nullopt});
        first.show();
        if (!QTest::qWaitForWindowExposed(&first)) {
            state.SkipWithError("the first window was never exposed");
            return;
        }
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
            std::move(workspace), WindowContext{settings, defaults, repoLists, dialogs, clock, std::nullopt});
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

// The window, or an area of it, as the display shows it (read back from the X server).
QImage onDisplay(WorkspaceWindowController& window, QRect area = {})
{
    const QPixmap shot = area.isNull() ? window.screen()->grabWindow(window.winId())
                                       : window.screen()->grabWindow(window.winId(), area.x(), area.y(),
                                                                     area.width(), area.height());
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether the display shows a page where the window's preview is: dark pixels
// (text) on a mostly light background, and not what was there before the
// switch (the editor, until the view's first frame). A view without its first
// frame shows grey or black, whole.
bool previewDrawn(WorkspaceWindowController& window, const QImage& before)
{
    const PreviewController* preview = window.preview();
    if (!preview || !preview->webView()->isVisible()) return false;
    const QWidget* view = preview->webView();
    const QRect area(view->mapTo(&window, QPoint(0, 0)), view->size());
    // Only the view's area: reading back the whole window this often would hold up the thread that draws it.
    const QImage shot = onDisplay(window, area);
    qint64 dark = 0, light = 0, changed = 0, all = 0;
    for (int y = 0; y < shot.height(); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        const int beforeY = area.top() + y;
        const auto* old = beforeY < before.height() ? reinterpret_cast<const QRgb*>(before.constScanLine(beforeY)) : nullptr;
        for (int x = 0; x < shot.width(); ++x, ++all) {
            const int gray = qGray(line[x]);
            if (gray < 96) ++dark;
            else if (gray > 240) ++light;
            if (old && area.left() + x < before.width() && old[area.left() + x] != line[x]) ++changed;
        }
    }
    return dark > 0 && light > all / 2 && changed > all / 100;
}

// A copy of the demo repo whose spec is, with `megabytes` > 0, a realistic document of that size,
// its lines ending in `breaks`.
struct DemoCopy {
    explicit DemoCopy(int megabytes, BenchLineBreaks breaks = BenchLineBreaks::lineFeed)
    {
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), QStringLiteral(DEMO_REPO), repo});
        QDir(repo).mkdir(QStringLiteral(".git"));
        if (megabytes > 0) {
            QFile large(repo + QStringLiteral("/spec.md"));
            large.open(QIODevice::WriteOnly);
            large.write(spelledWith(bench::realisticDocument(megabytes * 1024 * 1024), breaks).toUtf8());
        }
    }

    std::unique_ptr<WorkspaceWindowController> window()
    {
        return std::make_unique<WorkspaceWindowController>(Workspace::open(repo, {settings, dialogs, clock}),
                                                           WindowContext{settings, defaults, repoLists, dialogs, clock, std::nullopt});
    }

    QTemporaryDir temp;
    const QString repo = temp.filePath(QStringLiteral("demo"));
    DefaultsStore defaults{temp.filePath(QStringLiteral("defaults.json"))};
    AppSettings settings{defaults};
    RepoLists repoLists{defaults};
    ScriptedDialogs dialogs;
    EventLoopClock& clock = EventLoopClock::instance();
};

void BM_FirstSwitchToSplit(benchmark::State& state)
{
    DemoCopy demo(int(state.range(0)));

    double worstMs = 0, renderedMs = 0, switchedMs = 0;
    int unreadyPages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = demo.window();
        window->openDocument(QStringLiteral("spec.md"));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) state.SkipWithError("the window was never exposed");
        // A window is up a while before the first switch: its preview loads meanwhile.
        bench::spinFor(3000);
        const QImage before = onDisplay(*window);
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        if (!window->preview() || !window->preview()->isReady()) ++unreadyPages;
        window->setMode(EditorMode::split);
        switchedMs += double(timer.nsecsElapsed()) / 1e6;
        double renderedAt = 0;
        QObject::connect(window->preview(), &PreviewController::rendered, [&] {
            if (!renderedAt) renderedAt = double(timer.nsecsElapsed()) / 1e6;
        });
        if (!bench::spinUntil([&] { return renderedAt && previewDrawn(*window, before); }, 20000, 20)) {
            state.SkipWithError("the page was never drawn");
            break;
        }
        worstMs = std::max(worstMs, double(timer.nsecsElapsed()) / 1e6);
        renderedMs += renderedAt;

        state.PauseTiming();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worstMs;
    // The switch's own work, then the page's "rendered" message.
    state.counters["switched_ms"] = switchedMs / double(state.iterations());
    state.counters["rendered_ms"] = renderedMs / double(state.iterations());
    // Switches that found the page still loading (the web engine's first start is slow).
    state.counters["unready_pages"] = unreadyPages;
}
BENCHMARK(BM_FirstSwitchToSplit)->ArgName("megabyte")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every paint and layout request the application delivers while it is installed.
class RepaintCounter : public QObject {
public:
    RepaintCounter() { qApp->installEventFilter(this); }
    ~RepaintCounter() override { qApp->removeEventFilter(this); }

    qint64 paints = 0;
    qint64 paintedPixels = 0;
    qint64 relayouts = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region()) paintedPixels += qint64(rect.width()) * rect.height();
        } else if (event->type() == QEvent::LayoutRequest) {
            ++relayouts;
        }
        return false;
    }
};

// `range(1)` is the spec's line breaks (BenchLineBreaks).
void BM_Keystroke(benchmark::State& state)
{
    DemoCopy demo(int(state.range(0)), BenchLineBreaks(state.range(1)));
    std::unique_ptr<WorkspaceWindowController> window = demo.window();
    window->setSidebarVisible(true);
    window->setChatVisible(true);
    window->openDocument(QStringLiteral("spec.md"));
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()) || !window->selectedEditor()) {
        state.SkipWithError("the window was never exposed with the document");
        return;
    }
    MarkdownTextView& view = window->selectedEditor()->textView();
    view.moveCursor(QTextCursor::End);
    QTest::keyClick(&view, Qt::Key_Return);
    // The window's own start (first refresh, the preview's page) is not the key's.
    bench::spinFor(3000);

    RepaintCounter counter;
    for (auto _ : state) {
        QTest::keyClick(&view, Qt::Key_X);
        QCoreApplication::processEvents();
        state.PauseTiming();
        bench::spinFor(300);
        state.ResumeTiming();
    }
    const double keys = double(state.iterations());
    const double windowPixels = double(window->width()) * window->height();
    state.counters["painted_widgets"] = double(counter.paints) / keys;
    state.counters["painted_window_share"] = double(counter.paintedPixels) / windowPixels / keys;
    state.counters["relayouts"] = double(counter.relayouts) / keys;
}
BENCHMARK(BM_Keystroke)
    ->ArgNames({"megabyte", "breaks"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);

const agendo::bench::GeneratedRepo& validationRepo()
{
    static const agendo::bench::GeneratedRepo repo("validation-bench", 10000, 10000);
    return repo;
}

struct ValidationWindow : BenchWindow {
    ValidationWindow()
        : BenchWindow(QString::fromStdString(validationRepo().root().string()))
    {
        actions = &installWindowMenu(*controller, {});
        // The first refresh, then the folder's own read: each runs on a worker and is applied here.
        bench::spinUntil([this] { return !workspace->isRefreshing(); }, 120'000);
        workspace->setSelectedFolder(QStringLiteral("work-00"));
        bench::spinUntil([this] { return !workspace->isRefreshing() && workspace->items().size() >= 5000; }, 120'000);
        if (!workspace->items().isEmpty()) workspace->open(workspace->items().first().mdPath, true);
    }

    WindowActions* actions = nullptr;
};

void BM_ValidateEveryAction(benchmark::State& state)
{
    ValidationWindow& w = sharedFixture<ValidationWindow>();
    const qsizetype listed = w.workspace->items().size();
    if (listed < 5000 || !w.workspace->selected()) {
        state.SkipWithError("the folder's items were never listed");
        return;
    }
    QSet<QString> selected;
    for (qsizetype i = 0; i < state.range(0) && i < listed; ++i) selected.insert(w.workspace->items().at(i).mdPath);
    w.workspace->setSelectedItemPaths(selected);
    for (auto _ : state) w.actions->validate();
    state.counters["listed_items"] = double(listed);
    state.counters["selected_paths"] = double(w.workspace->selectedItemPaths().size());
    state.counters["actions"] = double(w.actions->all().size());
    state.counters["bulk"] = w.actions->state().bulk ? 1 : 0;
}
BENCHMARK(BM_ValidateEveryAction)->ArgName("selected")->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Runnable without a display and as root, as the benchmark pass of the test script runs it.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("AGENDO_SCOUTRY_KEYRING", "off");
    ImageSchemes::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int failed = agendo::ui::runBenchmarks(argc, argv);
    dropSharedFixtures();
    return failed;
}
