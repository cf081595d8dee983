// Preview figures on generated inputs: a page's load, from its controller
// made to the page ready; a 1 MB Markdown document of the usual
// blocks (bench_documents.h) re-rendered in split mode over 50 edits, each
// timed from the keystroke to the page's "rendered" message, 0.2 s debounce
// included, with the median, the worst and the resident memory of the app and
// its web engine processes once they are done; and a 20 MB
// BMP (and a 20 KB one to compare) served through the asset scheme, with the longest main-thread stall seen
// meanwhile (a 1 ms timer measures the gaps; the most CPU time this thread
// spent inside one gap tells its own work from the machine's scheduling).
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/timer_clock.h"
#include "preview/editor_preview_container.h"
#include "preview/image_schemes.h"
#include "preview/preview_controller.h"

#include "bench_documents.h"
#include "event_loop_wait.h"
#include "process_memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <ctime>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QWebEngineView>

#include "testing/bench_main.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace agendo::ui;

namespace {

constexpr int pageTimeout = 60000;

struct Fixture {
    QTemporaryDir dir;
    DefaultsStore defaults{dir.filePath("defaults.json")};
    AppSettings settings{defaults};
    PreviewController preview{settings};

    Fixture()
    {
        preview.setDocument({std::filesystem::canonical(dir.path().toStdString()), {}, {}});
        if (!bench::spinUntil([&] { return preview.isReady(); }, pageTimeout)) qFatal("the preview page did not load");
    }
};

void BM_SplitRenderOfOneMegabyte(benchmark::State& state)
{
    Fixture fixture;
    EditorController controller(QString(), EventLoopClock::instance());
    QPlainTextEdit* editor = &controller.textView();
    EditorPreviewContainer container(fixture.preview, fixture.defaults, EventLoopClock::instance());
    container.resize(1200, 800);
    container.setEditor(&controller);
    controller.replaceAllText(bench::realisticDocument(1024 * 1024), false);
    container.show();
    QSignalSpy rendered(&fixture.preview, &PreviewController::rendered);
    container.setMode(EditorMode::split);
    if (!rendered.wait(pageTimeout)) state.SkipWithError("the page did not render");
    // Edits spread over the document, as a writer moves about in it.
    QRandomGenerator random(3);
    const auto edit = [&] {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(random.bounded(int(editor->document()->characterCount() - 1)));
        rendered.clear();
        QElapsedTimer timer;
        timer.start();
        cursor.insertText(QStringLiteral("x"));
        if (!rendered.wait(pageTimeout)) state.SkipWithError("the page did not render");
        return double(timer.nsecsElapsed()) / 1e6;
    };
    // The first edit meets the page still settling from the whole render (collection, parking): apart.
    state.counters["first_edit_ms"] = edit();
    std::vector<double> times;
    for (auto _ : state) times.push_back(edit());
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["worst_ms"] = times.back();
    state.counters["worst_to_median"] = times.back() / times[times.size() / 2];
    state.counters["resident_mb"] = bench::familyResidentMegabytes();
    // Where the page's share goes: its script heap and the nodes it keeps, on the page or parked.
    std::optional<QVariant> heap;
    fixture.preview.webView()->page()->runJavaScript(
        QStringLiteral("[performance.memory.usedJSHeapSize / 1048576, performance.memory.totalJSHeapSize / 1048576,"
                       " document.getElementsByTagName('*').length]"),
        [&](const QVariant& value) { heap = value; });
    bench::spinUntil([&] { return heap.has_value(); }, pageTimeout);
    const QVariantList figures = heap.value_or(QVariant()).toList();
    if (figures.size() == 3) {
        state.counters["js_heap_used_mb"] = figures[0].toDouble();
        state.counters["js_heap_total_mb"] = figures[1].toDouble();
        state.counters["elements_on_page"] = figures[2].toDouble();
    }
}
BENCHMARK(BM_SplitRenderOfOneMegabyte)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

// A window's preview from its controller made to its page ready for calls,
// the web engine already started (its first start is counted apart): what a
// first switch to a preview mode waits for when the page is made then.
void BM_PageLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    DefaultsStore defaults(dir.filePath("defaults.json"));
    AppSettings settings(defaults);
    QElapsedTimer cold;
    cold.start();
    {
        PreviewController first(settings);
        if (!bench::spinUntil([&] { return first.isReady(); }, pageTimeout)) state.SkipWithError("the page did not load");
    }
    state.counters["first_ms"] = double(cold.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        PreviewController preview(settings);
        if (!bench::spinUntil([&] { return preview.isReady(); }, pageTimeout)) state.SkipWithError("the page did not load");
    }
}
BENCHMARK(BM_PageLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// This thread's CPU time: a gap between ticks in which it ran is work, one in
// which it did not is the machine's scheduling (a busy shared machine shows gaps of 100 ms when idle).
qint64 threadCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void BM_AssetImageRequest(benchmark::State& state)
{
    Fixture fixture;
    // 2048 rows make 20 MB; a few rows show what a round costs this thread without the size.
    QImage image(2560, int(state.range(0)), QImage::Format_ARGB32);
    image.fill(Qt::blue);
    fixture.preview.webView()->resize(800, 600);
    fixture.preview.webView()->show();
    // The view's first paint is not the image's doing.
    QSignalSpy rendered(&fixture.preview, &PreviewController::rendered);
    fixture.preview.render(QStringLiteral("# Images"), std::nullopt);
    if (!rendered.wait(pageTimeout)) state.SkipWithError("the page did not render");

    qint64 longestGap = 0;
    qint64 longestBusy = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A file of its own each round: the engine would answer a known URL from its memory cache.
        const QString name = QStringLiteral("big%1.bmp").arg(++round);
        image.save(fixture.dir.filePath(name), "BMP");
        state.ResumeTiming();

        // Polled from the ticker: waiting helpers sleep between polls, which would read as stalls.
        QEventLoop loop;
        QElapsedTimer wall;
        wall.start();
        qint64 cpu = threadCpuMicroseconds();
        int ticks = 0;
        bool loaded = false;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, wall.restart());
            const qint64 now = threadCpuMicroseconds();
            longestBusy = std::max(longestBusy, now - std::exchange(cpu, now));
            if (++ticks % 20) return;
            fixture.preview.webView()->page()->runJavaScript(
                QStringLiteral("document.querySelector('img').complete && document.querySelector('img').naturalWidth"),
                [&](const QVariant& width) {
                    if (width.toInt() != 2560) return;
                    loaded = true;
                    loop.quit();
                });
        });
        QTimer::singleShot(pageTimeout, &loop, &QEventLoop::quit);
        ticker.start(1);
        fixture.preview.render(QStringLiteral("<img src=\"%1\">").arg(name), std::nullopt);
        loop.exec();
        if (!loaded) state.SkipWithError("the image did not load");
    }
    state.counters["longest_gap_ms"] = double(longestGap);
    state.counters["longest_busy_ms"] = double(longestBusy) / 1000;
}
BENCHMARK(BM_AssetImageRequest)->ArgName("rows")->Arg(2048)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

}  // namespace

int main(int argc, char** argv)
{
    ImageSchemes::registerSchemes();
    QApplication app(argc, argv);
    return agendo::ui::runBenchmarks(argc, argv);
}
