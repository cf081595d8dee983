// Corpus: the generated 10,000-item repo of core/bench/generated_repo.h (20
// agendo folders of 500 items), made once per run; the file system's cache is
// warm. The workspace reads the repo on a worker thread; "main_ms" is the time
// the main thread spends handling events for one refresh (every event timed in
// QCoreApplication::notify), which is what a watcher notice costs the window.
#include "agendo_core_wrappers.h"
#include "generated_repo.h"
#include "model/app_settings.h"
#include "model/document.h"
#include "model/item_text_filter.h"
#include "model/repo_reading.h"
#include "model/workspace.h"
#include "testing/manual_clock.h"
#include "testing/scripted_dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "testing/bench_line_breaks.h"
#include "testing/bench_main.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace agendo::ui {
namespace {

class TimedApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        QElapsedTimer timer;
        timer.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        busyNanoseconds += timer.nsecsElapsed();
        return handled;
    }

    qint64 busyNanoseconds = 0;
};

TimedApplication& application()
{
    return *static_cast<TimedApplication*>(QCoreApplication::instance());
}

const bench::GeneratedRepo& generated()
{
    static const bench::GeneratedRepo repo("model-bench");
    return repo;
}

std::shared_ptr<AgendoRepo> openGenerated()
{
    return AgendoRepo::open(QString::fromStdString(generated().root().string()));
}

// The workspace's seams over a throw-away defaults file and settings folder.
struct Seams {
    QTemporaryDir folder;
    std::unique_ptr<DefaultsStore> store = std::make_unique<DefaultsStore>(folder.filePath("defaults.json"));
    AppSettings settings{*store};
    ScriptedDialogs dialogs;
    ManualClock clock;
};

void waitForRefresh(Workspace& workspace)
{
    QEventLoop loop;
    QObject::connect(&workspace, &Workspace::refreshed, &loop, &QEventLoop::quit);
    loop.exec();
}

// The workspace over the generated repo, first refresh applied, not watching.
std::unique_ptr<Workspace> openGeneratedWorkspace(Seams& seams)
{
    qputenv("AGENDO_SCOUTRY_CONFIG_DIR", seams.folder.path().toUtf8());
    auto workspace = Workspace::open(QString::fromStdString(generated().root().string()),
                                     {seams.settings, seams.dialogs, seams.clock});
    workspace->stopWatching();
    waitForRefresh(*workspace);
    return workspace;
}

// The worker's part of a refresh: scan, instruction check, the selected
// folder's 500 items, duplicate ids.
void BM_RepoSnapshot(benchmark::State& state)
{
    const auto repo = openGenerated();
    for (auto _ : state) benchmark::DoNotOptimize(readRepoSnapshot(*repo, QString("work-07")));
}
BENCHMARK(BM_RepoSnapshot)->Unit(benchmark::kMillisecond);

// Item load: one agendo folder of 500 items.
void BM_FolderItems(benchmark::State& state)
{
    const auto repo = openGenerated();
    for (auto _ : state) benchmark::DoNotOptimize(readFolderItems(*repo, "work-07"));
}
BENCHMARK(BM_FolderItems)->Unit(benchmark::kMillisecond);

// A watcher notice that changed nothing: wall time to the applied refresh,
// and the main thread's share of it.
void BM_WorkspaceRefresh(benchmark::State& state)
{
    Seams seams;
    const auto workspace = openGeneratedWorkspace(seams);
    qint64 mainNanoseconds = 0;
    for (auto _ : state) {
        const qint64 before = application().busyNanoseconds;
        workspace->repoChanged();
        waitForRefresh(*workspace);
        mainNanoseconds += application().busyNanoseconds - before;
    }
    state.counters["main_ms"] = double(mainNanoseconds) / double(state.iterations()) / 1e6;
    state.counters["items"] = double(workspace->items().size());
}
BENCHMARK(BM_WorkspaceRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

// The sidebar filter with a query only the item bodies contain, so every one
// of the 10,000 files is read.
void BM_FilterBodyOnly(benchmark::State& state)
{
    const auto repo = openGenerated();
    const QList<ItemSummary> items = repo->allItems(ItemFilter::all);
    QList<ItemSummary> kept;
    for (auto _ : state) {
        kept = filterItemsByText(items, "third step", generated().root());
        benchmark::DoNotOptimize(kept);
    }
    state.counters["items"] = double(items.size());
    state.counters["kept"] = double(kept.size());
}
BENCHMARK(BM_FilterBodyOnly)->Unit(benchmark::kMillisecond);

// A change notice after one of 50 open items was renamed (its item folder,
// as `git mv` would): the tabs are checked on the main thread, the id index of
// all 10,000 items is built on a worker, and the tab follows the rename.
// "main_ms" is the main thread's share; the wall time includes the worker.
void BM_ReconcileTabs(benchmark::State& state)
{
    Seams seams;
    const auto workspace = openGeneratedWorkspace(seams);
    QSet<QString> duplicated;
    for (const DuplicateId& duplicate : workspace->repo()->duplicateIds()) duplicated.insert(duplicate.id);
    for (const ItemSummary& item : workspace->repo()->listItems("work-03")) {
        if (workspace->tabs().size() == 50) break;
        if (item.id && !duplicated.contains(*item.id)) workspace->open(item.mdPath, false);
    }
    Document& moving = *workspace->tabs()[25];
    const std::filesystem::path root = generated().root();
    const std::filesystem::path originalDir = std::filesystem::path(moving.path().toStdString()).parent_path();
    const std::filesystem::path movedDir = originalDir.string() + "-renamed";

    qint64 mainNanoseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool atOriginal = moving.path().startsWith(QString::fromStdString(originalDir.string() + "/"));
        std::filesystem::rename(root / (atOriginal ? originalDir : movedDir), root / (atOriginal ? movedDir : originalDir));
        state.ResumeTiming();

        const qint64 before = application().busyNanoseconds;
        QEventLoop loop;
        QObject::connect(workspace.get(), &Workspace::tabsReconciled, &loop, &QEventLoop::quit);
        QElapsedTimer direct;
        direct.start();
        workspace->reconcileTabs();
        mainNanoseconds += direct.nsecsElapsed();
        loop.exec();
        mainNanoseconds += application().busyNanoseconds - before;
    }
    if (!moving.path().startsWith(QString::fromStdString(originalDir.string() + "/"))) {
        std::filesystem::rename(root / movedDir, root / originalDir);
    }
    state.counters["main_ms"] = double(mainNanoseconds) / double(state.iterations()) / 1e6;
    state.counters["tabs"] = double(workspace->tabs().size());
}
BENCHMARK(BM_ReconcileTabs)->Unit(benchmark::kMillisecond)->UseRealTime();

// A save of an edited document of `range(0)` KB, its date updated, the file
// unchanged by anyone else: the disk check, the atomic write and the refresh
// of the front matter and checklist counts. `range(1)` is the file's line
// breaks (BenchLineBreaks: LF, CR LF or mixed), which the save spells again.
void BM_SaveDocument(benchmark::State& state)
{
    Seams seams;
    qputenv("AGENDO_SCOUTRY_CONFIG_DIR", seams.folder.path().toUtf8());
    QTemporaryDir repo;
    const QString line = QStringLiteral("- [ ] A step of the plan, written out as a sentence or two of prose.\n");
    QString text = QStringLiteral("---\nid: TASK-0001\ntype: task\ntitle: Big\nupdated: 2024-01-01\n---\n# Big\n\n");
    while (text.size() < state.range(0) * 1024) text += line;
    QFile file(repo.filePath("notes.md"));
    const QByteArray bytes = spelledWith(text, BenchLineBreaks(state.range(1))).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0) return state.SkipWithError("no file");
    file.close();
    const auto workspace = Workspace::open(repo.path(), {seams.settings, seams.dialogs, seams.clock});
    workspace->stopWatching();
    waitForRefresh(*workspace);
    Document& document = *workspace->open(QStringLiteral("notes.md"), false);
    qint64 index = 0;
    for (auto _ : state) {
        state.PauseTiming();
        document.setText(text + QString::number(++index));
        state.ResumeTiming();
        if (!document.save()) return state.SkipWithError("the save failed");
    }
}
BENCHMARK(BM_SaveDocument)
    ->ArgNames({"KB", "breaks"})
    ->Args({8, 0})
    ->Args({1024, 0})
    ->Args({1024, 1})
    ->Args({1024, 2})
    ->Unit(benchmark::kMillisecond);

// The dirty check in the pause after an edit that brought back the saved text of a 1 MB
// document, its text already built for the editor: only the comparison with the saved text.
// `range(0)` is the file's line breaks (BenchLineBreaks), which the editor shows as line feeds.
void BM_DirtyCheck(benchmark::State& state)
{
    using namespace std::chrono_literals;
    Seams seams;
    QTemporaryDir repo;
    const QString line = QStringLiteral("- [ ] A step of the plan, written out as a sentence or two of prose.\n");
    QString text = QStringLiteral("# Big\n\n");
    while (text.size() < 1024 * 1024) text += line;
    QFile file(repo.filePath("notes.md"));
    const QByteArray bytes = spelledWith(text, BenchLineBreaks(state.range(0))).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0) return state.SkipWithError("no file");
    file.close();
    const auto workspace = Workspace::open(repo.path(), {seams.settings, seams.dialogs, seams.clock});
    workspace->stopWatching();
    waitForRefresh(*workspace);
    const std::unique_ptr<Document> document = Document::open(*workspace, QStringLiteral("notes.md"));
    for (auto _ : state) {
        state.PauseTiming();
        document->setText(text);
        (void)document->text();
        seams.clock.advance(Document::dirtyCheckDelay - 1ms);
        state.ResumeTiming();
        seams.clock.advance(1ms);
        if (document->isDirty()) return state.SkipWithError("the saved text was not recognised");
    }
}
// Few iterations: each one keeps two 1 MB undo steps.
BENCHMARK(BM_DirtyCheck)->ArgNames({"breaks"})->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace agendo::ui

int main(int argc, char** argv)
{
    qputenv("AGENDO_SCOUTRY_KEYRING", "off");
    agendo::ui::TimedApplication app(argc, argv);
    return agendo::ui::runBenchmarks(argc, argv);
}
