// Preview figures on generated inputs: a 1 MB Markdown document (headings,
// paragraphs, lists, tables and code, repeated) re-rendered in split mode from
// a keystroke to the page's "rendered" message, 0.2 s debounce included; and a 20 MB
// BMP served through the asset scheme, with the longest main-thread stall seen
// meanwhile (a 1 ms timer measures the gaps).
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/timer_clock.h"
#include "preview/editor_preview_container.h"
#include "preview/image_schemes.h"
#include "preview/preview_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

using namespace agendo::ui;

namespace {

constexpr int pageTimeout = 60000;

QString megabyteDocument()
{
    const QString section = QStringLiteral(
        "## Section\n\nSome *emphasised* text with `code` and a [link](other.md).\n\n"
        "- [ ] an open task\n- [x] a done task\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
        "```cpp\nint main() { return 0; }\n```\n\n");
    QString text;
    while (text.size() < 1024 * 1024) text += section;
    return text;
}

struct Fixture {
    QTemporaryDir dir;
    DefaultsStore defaults{dir.filePath("defaults.json")};
    AppSettings settings{defaults};
    PreviewController preview{settings};

    Fixture()
    {
        preview.setDocument({std::filesystem::canonical(dir.path().toStdString()), {}, {}});
        QTest::qWaitFor([&] { return preview.isReady(); }, pageTimeout);
    }
};

void BM_SplitRenderOfOneMegabyte(benchmark::State& state)
{
    Fixture fixture;
    auto* editor = new QPlainTextEdit;
    EditorPreviewContainer container(fixture.preview, fixture.defaults, EventLoopClock::instance());
    container.resize(1200, 800);
    container.setEditor(editor);
    editor->setPlainText(megabyteDocument());
    container.show();
    QSignalSpy rendered(&fixture.preview, &PreviewController::rendered);
    container.setMode(EditorMode::split);
    if (!rendered.wait(pageTimeout)) state.SkipWithError("the page did not render");
    // The first edit after the whole document is shown pays for its settling (layout, collection).
    rendered.clear();
    editor->textCursor().insertText(QStringLiteral("x"));
    if (!rendered.wait(pageTimeout)) state.SkipWithError("the page did not render");
    for (auto _ : state) {
        rendered.clear();
        editor->textCursor().insertText(QStringLiteral("x"));
        if (!rendered.wait(pageTimeout)) state.SkipWithError("the page did not render");
    }
}
BENCHMARK(BM_SplitRenderOfOneMegabyte)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_AssetRequestOfTwentyMegabytes(benchmark::State& state)
{
    Fixture fixture;
    QImage image(2560, 2048, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    image.save(fixture.dir.filePath("big.bmp"), "BMP");
    fixture.preview.webView()->resize(800, 600);
    fixture.preview.webView()->show();

    qint64 longestStall = 0;
    int round = 0;
    for (auto _ : state) {
        QSignalSpy rendered(&fixture.preview, &PreviewController::rendered);
        // A new alt each round keeps the engine from answering from its memory cache.
        const QString alt = QStringLiteral("r%1").arg(++round);
        fixture.preview.render(QStringLiteral("<img alt=\"%1\" src=\"big.bmp\">").arg(alt), std::nullopt);
        rendered.wait(pageTimeout);
        QElapsedTimer gap;
        gap.start();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { longestStall = std::max(longestStall, gap.restart()); });
        ticker.start(1);
        std::optional<bool> done;
        QTest::qWaitFor(
            [&] {
                fixture.preview.webView()->page()->runJavaScript(
                    QStringLiteral("document.querySelector('img').complete && document.querySelector('img').naturalWidth"),
                    [&](const QVariant& v) { done = v.toInt() == 2560; });
                return done.value_or(false);
            },
            pageTimeout);
        if (!done.value_or(false)) state.SkipWithError("the image did not load");
    }
    state.counters["longest_stall_ms"] = double(longestStall);
}
BENCHMARK(BM_AssetRequestOfTwentyMegabytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    ImageSchemes::registerSchemes();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
