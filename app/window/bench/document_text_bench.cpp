// A 1 MB document open in source mode: reloading it from the disk with its
// editor shown, saving it after a keystroke, and the heap the open document holds (text, editor, saved
// state) after one keystroke and the pause in which the status counts it,
// measured as the allocator's bytes in use, mapped blocks included, before
// opening and after.
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/document.h"
#include "model/timer_clock.h"
#include "model/workspace.h"
#include "testing/scripted_dialogs.h"
#include "window/document_editor.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "bench_documents.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

using namespace agendo::ui;

namespace {

constexpr qsizetype documentSize = 1024 * 1024;

struct OpenRepo {
    OpenRepo()
    {
        const QString root = temp.filePath(QStringLiteral("demo"));
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), QStringLiteral(DEMO_REPO), root});
        QDir(root).mkdir(QStringLiteral(".git"));
        QFile large(root + QStringLiteral("/large.md"));
        large.open(QIODevice::WriteOnly);
        large.write(bench::realisticDocument(documentSize).toUtf8());
        large.close();
        workspace = Workspace::open(root, {settings, dialogs, EventLoopClock::instance()});
        workspace->stopWatching();
    }

    QTemporaryDir temp;
    DefaultsStore defaults{temp.filePath(QStringLiteral("defaults.json"))};
    AppSettings settings{defaults};
    ScriptedDialogs dialogs;
    std::unique_ptr<Workspace> workspace;
};

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_ReloadOneMegabyteWithEditor(benchmark::State& state)
{
    OpenRepo repo;
    std::unique_ptr<Document> document = Document::open(*repo.workspace, QStringLiteral("large.md"));
    DocumentEditor editor(*document, repo.settings, EventLoopClock::instance());
    const DiskText original{document->text(), false, std::nullopt};
    const DiskText changed{QStringLiteral("# Changed\n") + document->text(), false, std::nullopt};
    bool flip = false;
    for (auto _ : state) {
        document->reload((flip = !flip) ? changed : original);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_ReloadOneMegabyteWithEditor)->Unit(benchmark::kMillisecond)->Iterations(20);

// The autosave after a keystroke, its editor shown: the date check, the disk's text compared
// and the file written.
void BM_AutosaveOneMegabyteWithEditor(benchmark::State& state)
{
    OpenRepo repo;
    std::unique_ptr<Document> document = Document::open(*repo.workspace, QStringLiteral("large.md"));
    DocumentEditor editor(*document, repo.settings, EventLoopClock::instance());
    MarkdownTextView& view = editor.editor().textView();
    view.moveCursor(QTextCursor::End);
    for (auto _ : state) {
        state.PauseTiming();
        QTest::keyClick(&view, Qt::Key_X);
        (void)document->text();
        state.ResumeTiming();
        if (!document->save()) state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_AutosaveOneMegabyteWithEditor)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OneMegabyteOpenHeap(benchmark::State& state)
{
    OpenRepo repo;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        malloc_trim(0);
        const std::size_t before = heapInUse();
        std::unique_ptr<Document> document = Document::open(*repo.workspace, QStringLiteral("large.md"));
        auto editor = std::make_unique<DocumentEditor>(*document, repo.settings, EventLoopClock::instance());
        QTest::keyClick(&editor->editor().textView(), Qt::Key_X);
        QTest::qWait(600);
        state.counters["heap_mb"] = double(heapInUse() - before) / (1024.0 * 1024.0);
        editor.reset();
        document.reset();
    }
}
BENCHMARK(BM_OneMegabyteOpenHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
