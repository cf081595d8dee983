// A 1 MB document open in source mode: reloading it from the disk with its
// editor shown, saving it after a keystroke, and the heap the open document
// holds (text, editor, saved state) after one keystroke and the pause in which
// the status counts it, and once it has stood idle, measured as the
// allocator's bytes in use over every arena, mapped blocks included, before
// opening and after.
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/document.h"
#include "model/document_text.h"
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
#include "testing/bench_line_breaks.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

using namespace agendo::ui;
using namespace std::chrono_literals;

namespace {

constexpr qsizetype documentSize = 1024 * 1024;

struct OpenRepo {
    explicit OpenRepo(BenchLineBreaks breaks = BenchLineBreaks::lineFeed)
    {
        const QString root = temp.filePath(QStringLiteral("demo"));
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), QStringLiteral(DEMO_REPO), root});
        QDir(root).mkdir(QStringLiteral(".git"));
        QFile large(root + QStringLiteral("/large.md"));
        large.open(QIODevice::WriteOnly);
        large.write(spelledWith(bench::realisticDocument(documentSize), breaks).toUtf8());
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

// malloc_info's closing totals: mallinfo2() counts the main arena only, and
// a count on a worker allocates in another.
std::size_t heapInUse()
{
    char* buffer = nullptr;
    std::size_t length = 0;
    FILE* stream = open_memstream(&buffer, &length);
    malloc_info(0, stream);
    std::fclose(stream);
    const std::string xml(buffer, length);
    std::free(buffer);
    const std::size_t tail = xml.rfind("</heap>");
    const std::string totals = xml.substr(tail);
    auto value = [&](const char* pattern) {
        std::smatch m;
        std::regex_search(totals, m, std::regex(pattern));
        return std::stoull(m[1]);
    };
    return value(R"re(<system type="current" size="(\d+)")re") - value(R"re(<total type="fast" count="\d+" size="(\d+)")re")
        - value(R"re(<total type="rest" count="\d+" size="(\d+)")re") + value(R"re(<total type="mmap" count="\d+" size="(\d+)")re");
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
// and the file written. `range(0)` is the file's line breaks (BenchLineBreaks).
void BM_AutosaveOneMegabyteWithEditor(benchmark::State& state)
{
    OpenRepo repo(BenchLineBreaks(state.range(0)));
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
BENCHMARK(BM_AutosaveOneMegabyteWithEditor)
    ->ArgName("breaks")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_OneMegabyteOpenHeap(benchmark::State& state)
{
    OpenRepo repo;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        malloc_trim(0);
        const std::size_t before = heapInUse();
        std::unique_ptr<Document> document = Document::open(*repo.workspace, QStringLiteral("large.md"));
        auto editor = std::make_unique<DocumentEditor>(*document, repo.settings, EventLoopClock::instance());
        // Shown at a window's size, so its layout is what the app keeps.
        QWidget& view = editor->editor().textView();
        view.resize(1000, 800);
        view.show();
        QTest::keyClick(&view, Qt::Key_X);
        QTest::qWait(600);
        state.counters["heap_mb"] = double(heapInUse() - before) / (1024.0 * 1024.0);
        QTest::qWait(int((Document::autosaveDelay + savedFormIdleDrop + 100ms).count()));
        state.counters["idle_heap_mb"] = double(heapInUse() - before) / (1024.0 * 1024.0);
        editor.reset();
        document.reset();
    }
}
BENCHMARK(BM_OneMegabyteOpenHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
