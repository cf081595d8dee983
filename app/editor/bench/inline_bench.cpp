// The inline display of a document with 200 pictures (100 local images in 10 files, 100 Mermaid
// diagrams) between 2,000 lines of prose, everything decoded or rendered already: a refresh, and
// scrolling by a page with the pictures drawn. The image cache's bytes are reported beside its bound.
#include "editor/editor_controller.h"
#include "editor/inline_display.h"
#include "editor/markdown_text_view.h"
#include "model/timer_clock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace agendo::ui {
namespace {

// Every key gets the same picture at once: cached() never misses, and render() calls `done` before
// it returns, so no diagram is left to finish later.
struct ReadyRenderer : InlineRenderer {
    QImage picture{400, 240, QImage::Format_ARGB32_Premultiplied};
    ReadyRenderer() { picture.fill(Qt::darkCyan); }
    std::optional<QImage> cached(const Key&) const override { return picture; }
    void render(const Key&, Done done) override { done(picture); }
};

// The lambda given to the controller captures `this`, so an InlineDocument has to stay at one
// address while its controller lives.
struct InlineDocument {
    QTemporaryDir folder;
    ReadyRenderer renderer;
    std::unique_ptr<EditorController> controller;

    InlineDocument()
    {
        for (int i = 0; i < 10; ++i) {
            QImage image(1600, 900, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 30, 200, 200));
            image.save(QDir(folder.path()).filePath(QStringLiteral("image%1.png").arg(i)));
        }
        QStringList lines;
        // Each section is 25 lines with two pictures, an image and a diagram, so 100 sections make
        // 2,500 lines and the 200 pictures waited for below.
        for (int i = 0; i < 100; ++i) {
            for (int p = 0; p < 10; ++p) lines << QStringLiteral("Prose line %1 of section %2 with some words.").arg(p).arg(i);
            // Ten figures share each file: figures 7, 17 and 97 all show image7.png.
            lines << QStringLiteral("![figure %1](image%2.png)").arg(i).arg(i % 10);
            for (int p = 0; p < 10; ++p) lines << QStringLiteral("More prose %1 after figure %2.").arg(p).arg(i);
            // The section number goes into both node names (A3-->B3 in section 3), so no two
            // diagrams have the same source.
            lines << QStringLiteral("```mermaid") << QStringLiteral("graph TD") << QStringLiteral("A%1-->B%1").arg(i)
                  << QStringLiteral("```");
        }
        InlineDisplay::setRenderer(&renderer);
        controller = std::make_unique<EditorController>(lines.join(u'\n'), EventLoopClock::instance());
        // The links in the text are bare file names; this turns them into paths in the temporary
        // folder and is in place before the display is enabled.
        controller->resolveLink = [this](const QString& path) -> std::optional<QString> {
            return QDir(folder.path()).filePath(path);
        };
        controller->textView().resize(900, 1000);
        controller->textView().show();
        controller->inlineDisplay().setEnabled(true);
        // Lets the decodes arrive and the refreshes they ask for run.
        QElapsedTimer waited;
        waited.start();
        // Gives up after 3 seconds without an error; the benchmark then runs with fewer pictures,
        // which its "lines with pictures" counter shows as a value below 200.
        while (waited.elapsed() < 3000 && controller->inlineDisplay().spacing().size() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ~InlineDocument()
    {
        // The controller goes first, while the renderer and the folder still exist; then the
        // static pointer is cleared, as it would otherwise outlive the renderer it points to.
        controller.reset();
        InlineDisplay::setRenderer(nullptr);
    }
};

void BM_InlineRefreshCached(benchmark::State& state)
{
    InlineDocument document;
    InlineDisplay& display = document.controller->inlineDisplay();
    for (auto _ : state) display.refresh();
    state.counters["lines with pictures"] = double(display.spacing().size());
    state.counters["image cache bytes"] = double(InlineDisplay::cachedImageBytes());
    state.counters["image cache bound"] = double(InlineDisplay::imageCacheBytes);
}
BENCHMARK(BM_InlineRefreshCached)->Unit(benchmark::kMillisecond);

void BM_InlineScrollOnePage(benchmark::State& state)
{
    InlineDocument document;
    MarkdownTextView& view = document.controller->textView();
    QScrollBar* bar = view.verticalScrollBar();
    int direction = 1;
    for (auto _ : state) {
        // The direction flips whenever less than a full page is left above or below; setValue()
        // keeps the result within the bar's range.
        if (bar->value() + bar->pageStep() > bar->maximum() || bar->value() - bar->pageStep() < 0) direction = -direction;
        bar->setValue(bar->value() + direction * bar->pageStep());
        document.controller->highlightVisible();
        // repaint() draws before it returns, where update() would only queue the drawing for an
        // event loop that doesn't run here.
        view.viewport()->repaint();
    }
    state.counters["lines with pictures"] = double(document.controller->inlineDisplay().spacing().size());
}
BENCHMARK(BM_InlineScrollOnePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace agendo::ui
