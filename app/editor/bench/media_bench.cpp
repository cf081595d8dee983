// How long the UI thread stalls while images are taken in: a 100 MB BMP file converted to PNG,
// and 50 small PNG files pasted at once, each into an item folder of a fresh repo in a temporary
// folder. The figures, from the paste until the references are in the text: the longest time the
// UI thread worked without returning to its event loop (max_busy_ms, its own CPU time), and the
// longest gap between turns of the loop by the wall clock (max_stall_ms), which on a machine with
// more runnable threads than cores also counts the time the thread waited for one; a frame at
// 60 Hz is 16 ms.
#include "editor/editor_controller.h"
#include "editor/editor_media.h"
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"
#include "model/defaults_store.h"

#include "agendo_core_wrappers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <time.h>

namespace agendo::ui {
namespace {

const QString itemPath = QStringLiteral(".plans/features/FEAT-bench/README.md");

struct BenchRepo {
    QTemporaryDir folder;
    std::shared_ptr<AgendoRepo> repo;

    BenchRepo()
    {
        QDir(folder.path()).mkpath(QStringLiteral(".git"));
        QDir(folder.path()).mkpath(QStringLiteral(".plans/features/FEAT-bench"));
        QFile readme(folder.filePath(itemPath));
        readme.open(QIODevice::WriteOnly);
        readme.write("---\nid: FEAT-bench-7K2M\ntype: feature\ntitle: Bench\nstatus: open\n---\n# Bench\n");
        readme.close();
        repo = AgendoRepo::open(folder.path());
    }
};

// CPU time of the calling thread.
qint64 threadNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct Stall {
    double busyMs = 0;
    double wallMs = 0;
};

// Runs `paste` on a new editor over the item, then the event loop until the images are in.
Stall longestStall(const std::function<void(EditorController&)>& paste, bool convert)
{
    TimerClock& clock = EventLoopClock::instance();
    BenchRepo bench;
    QTemporaryDir defaults;
    DefaultsStore store(defaults.filePath(QStringLiteral("defaults.json")));
    AppSettings settings(store);
    settings.setSpellCheck(false);
    settings.setConvertImagesToPNG(convert);
    EditorController editor(QStringLiteral("# Bench\n"), clock);
    editor.observeSettings(settings);
    editor.media().hooks.imageDestination = [&] { return ImageDestination{bench.repo, itemPath, false}; };

    QElapsedTimer sinceTurn;
    qint64 cpuAtTurn = 0;
    qint64 longest = 0, busiest = 0;
    const auto turn = [&] {
        longest = std::max(longest, sinceTurn.nsecsElapsed());
        busiest = std::max(busiest, threadNanoseconds() - cpuAtTurn);
        sinceTurn.restart();
        cpuAtTurn = threadNanoseconds();
    };
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, turn);
    ticker.start();
    sinceTurn.start();
    cpuAtTurn = threadNanoseconds();
    paste(editor);
    turn();
    while (editor.status().busyCount() > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    turn();
    return {double(busiest) / 1e6, double(longest) / 1e6};
}

// About 100 MB: 5,770 × 5,770 pixels of 24 bits, written once per run.
const QString& hundredMegabyteImage()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("large.bmp"));
        QImage image(5770, 5770, QImage::Format_RGB888);
        for (int y = 0; y < image.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < image.width() * 3; ++x) line[x] = uchar((x * 7 + y * 13) & 0xFF);
        }
        image.save(file, "BMP");
        return file;
    }();
    return path;
}

void BM_IngestLargeImageWithConversion(benchmark::State& state)
{
    const QString file = hundredMegabyteImage();
    Stall worst;
    for (auto _ : state) {
        const Stall stall = longestStall([&](EditorController& editor) { editor.media().insertImageFiles({file}); }, true);
        worst = {std::max(worst.busyMs, stall.busyMs), std::max(worst.wallMs, stall.wallMs)};
    }
    state.counters["input_mb"] = double(QFileInfo(file).size()) / 1e6;
    state.counters["max_busy_ms"] = worst.busyMs;
    state.counters["max_stall_ms"] = worst.wallMs;
}
BENCHMARK(BM_IngestLargeImageWithConversion)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PasteFiftyFiles(benchmark::State& state)
{
    QTemporaryDir source;
    QList<QUrl> urls;
    for (int i = 0; i < 50; ++i) {
        const QString file = source.filePath(QStringLiteral("shot-%1.png").arg(i));
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(qRgb(i * 5, 80, 160));
        image.save(file, "PNG");
        urls.append(QUrl::fromLocalFile(file));
    }
    Stall worst;
    for (auto _ : state) {
        const Stall stall = longestStall(
            [&](EditorController& editor) {
                QMimeData data;
                data.setUrls(urls);
                editor.media().handlePaste(data);
            },
            true);
        worst = {std::max(worst.busyMs, stall.busyMs), std::max(worst.wallMs, stall.wallMs)};
    }
    state.counters["max_busy_ms"] = worst.busyMs;
    state.counters["max_stall_ms"] = worst.wallMs;
}
BENCHMARK(BM_PasteFiftyFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace agendo::ui
