// Exporting a 1 MB document with 20 diagrams to a PDF, from the export's start
// to the file renamed into place, in a window whose preview already runs (the
// web engine's first start is not the export's cost): after an export with a
// diagram, whose diagram page is then warm, and as the window's first export
// with diagrams. Each PDF is read back with pdftotext; a run whose text lacks
// the document's is an error.
#include "export/pdf_exporter.h"
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/repo_lists.h"
#include "model/timer_clock.h"
#include "model/workspace.h"
#include "preview/image_schemes.h"
#include "testing/scripted_dialogs.h"
#include "window/workspace_window_controller.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "bench_documents.h"

#include "testing/bench_main.h"

#include <benchmark/benchmark.h>

using namespace agendo::ui;

namespace {

QString documentWithDiagrams(int diagrams)
{
    QString text = bench::realisticDocument(1024 * 1024);
    const qsizetype step = text.size() / (diagrams + 1);
    for (int i = diagrams; i >= 1; --i) {
        const qsizetype at = text.indexOf(QStringLiteral("\n\n"), i * step);
        text.insert(at + 2, QStringLiteral("```mermaid\nflowchart LR\n  Start%1 --> Check%1{Ready?}\n  Check%1 -->|yes| "
                                           "Ship%1\n  Check%1 -->|no| Fix%1 --> Check%1\n```\n\n").arg(i));
    }
    return text;
}

template <bool AfterAnExportWithADiagram>
void BM_ExportOneMegabyteWithTwentyDiagrams(benchmark::State& state)
{
    QTemporaryDir temp;
    QDir(temp.path()).mkpath(QStringLiteral("repo/.git"));
    const QString repo = temp.filePath(QStringLiteral("repo"));
    const QString text = documentWithDiagrams(20);
    // The last section's number ("Section 960"): the whole document was printed.
    const QString lastHeading = text.mid(text.lastIndexOf(QStringLiteral("\n## ")) + 4).section(u':', 0, 0);
    DefaultsStore defaults(temp.filePath(QStringLiteral("defaults.json")));
    AppSettings settings(defaults);
    RepoLists repoLists(defaults);
    ScriptedDialogs dialogs;
    WorkspaceWindowController window(Workspace::open(repo, {settings, dialogs, EventLoopClock::instance()}),
                                     WindowContext{settings, defaults, repoLists, dialogs, EventLoopClock::instance(), std::nullopt});
    PdfExporter& exporter = window.exporter();
    QSignalSpy finished(&exporter, &PdfExporter::finished);
    // Warm: one small export starts the engine's renderer and printing.
    const QString warm = AfterAnExportWithADiagram ? QStringLiteral("# Warm\n\n```mermaid\nflowchart LR\n  A --> B\n```\n")
                                                   : QStringLiteral("# Warm\n");
    exporter.write(warm, QStringLiteral("warm.md"), (temp.filePath(QStringLiteral("warm.pdf"))).toStdString());
    if (!finished.wait(60000)) return state.SkipWithError("the warm-up export never finished");

    int run = 0;
    for (auto _ : state) {
        finished.clear();
        const QString pdf = temp.filePath(QStringLiteral("out%1.pdf").arg(run++));
        exporter.write(text, QStringLiteral("large.md"), pdf.toStdString());
        if (!finished.wait(120000) || !finished.at(0).at(1).toBool()) return state.SkipWithError("the export failed");
        state.PauseTiming();
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        pdftotext.waitForFinished(60000);
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        state.counters["pages"] = double(printed.count(u'\f'));
        state.counters["MB"] = double(QFileInfo(pdf).size()) / 1e6;
        for (const QString& expected : {QStringLiteral("A large document"), QStringLiteral("Ship20"), lastHeading}) {
            if (!printed.contains(expected)) {
                const std::string error = "pdftotext doesn't find \"" + expected.toStdString() + "\" in " + pdf.toStdString();
                temp.setAutoRemove(false);
                return state.SkipWithError(error.c_str());
            }
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ExportOneMegabyteWithTwentyDiagrams<true>)
    ->Name("BM_ExportOneMegabyteWithTwentyDiagrams")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_ExportOneMegabyteWithTwentyDiagrams<false>)
    ->Name("BM_ExportOneMegabyteWithTwentyDiagramsFirstInWindow")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    ImageSchemes::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    return agendo::ui::runBenchmarks(argc, argv);
}
