// The sidebar's item list in a real window (offscreen) over a generated repo
// of 10,000 items in one agendo folder (core/bench/generated_repo.h, folder
// work-00, of which the core lists its limit of 5,000): the list shown once the folder's items arrive; one filter
// keystroke on the main thread (the search itself runs on a worker) and the
// narrowed list applied when it returns; a page scrolled; a click on a row
// until the item is open in the editor. Each is timed as the main thread
// spends it: from the workspace's change to the list laid out and painted.
#include "generated_repo.h"

#include "bench_window.h"
#include "event_loop_wait.h"

#include "model/document.h"
#include "preview/image_schemes.h"
#include "testing/shared_fixture.h"
#include "views/items/item_list_model.h"
#include "views/items/item_list_view.h"
#include "views/items/item_rows_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include "testing/bench_main.h"

#include <benchmark/benchmark.h>

namespace agendo::ui {
namespace {

using agendo::ui::bench::spinUntil;

const agendo::bench::GeneratedRepo& generated()
{
    static const agendo::bench::GeneratedRepo repo("sidebar-bench", 10000, 10000);
    return repo;
}

struct Window {
    Window()
    {
        controller.resize(1320, 900);
        controller.show();
        spinUntil([this] { return !workspace->isRefreshing(); }, 60'000);
        view = controller.findChild<ItemListView*>();
    }

    ItemRowsView& list() const { return view->list(); }
    // The core lists at most 5,000 item files of a folder: the list holds that many of the 10,000.
    bool listsAll() const
    {
        return !workspace->items().isEmpty() && list().model()->rowCount() == workspace->items().size();
    }

    // Until the first page is laid out and painted.
    void shown() const
    {
        list().doItemsLayout();
        list().viewport()->repaint();
    }

    // The whole folder listed, unfiltered, laid out.
    void listEverything()
    {
        workspace->setFilterText(QString());
        if (!listsAll()) chooseFolder();
        spinUntil([this] { return listsAll(); }, 60'000);
        shown();
    }

    void chooseFolder()
    {
        workspace->setSelectedFolder(std::nullopt);
        spinUntil([this] { return list().model()->rowCount() == 0; }, 10'000);
        workspace->setSelectedFolder(QStringLiteral("work-00"));
    }

    // Made before the window, whose making may already mark it.
    QElapsedTimer changed;
    BenchWindow bench{QString::fromStdString(generated().root().string()), [this](Workspace& opened) {
                          // Marks the moment the list's input changes, ahead of the views' own connections.
                          QObject::connect(&opened, &Workspace::filteredItemsChanged, [this] { changed.start(); });
                      }};
    Workspace* workspace = bench.workspace;
    WorkspaceWindowController& controller = *bench.controller;
    ItemListView* view = nullptr;
};

double secondsSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// From the folder's 10,000 items published to the first page painted.
void BM_ListShown(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    for (auto _ : state) {
        w.chooseFolder();
        if (!spinUntil([&] { return w.listsAll(); }, 60'000)) {
            state.SkipWithError("the folder's items never arrived");
            break;
        }
        w.shown();
        state.SetIterationTime(secondsSince(w.changed));
    }
}
BENCHMARK(BM_ListShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void typeQuery(Window& w, const QString& query)
{
    QLineEdit& field = w.view->filterField();
    field.clear();
    QTest::keyClicks(&field, query.chopped(1));
}

// One keystroke: the text to the workspace and the search handed to a worker.
// `range(0)` 0: a query the titles answer; 1: one that every file's body answers.
void BM_FilterKeystroke(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    w.listEverything();
    const QString query = state.range(0) == 0 ? QStringLiteral("item 12") : QStringLiteral("third");
    for (auto _ : state) {
        state.PauseTiming();
        w.workspace->setFilterText(QString());
        typeQuery(w, query);
        spinUntil([&] { return !w.workspace->isFiltering(); }, 60'000);
        state.ResumeTiming();
        QTest::keyClick(&w.view->filterField(), query.back().toLatin1());
    }
    spinUntil([&] { return !w.workspace->isFiltering(); }, 60'000);
    state.counters["rows"] = w.list().model()->rowCount();
    w.workspace->setFilterText(QString());
}
BENCHMARK(BM_FilterKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(20);

// The worker's answer applied: rows replaced, laid out and painted.
void BM_FilterResultApplied(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    const QString query = state.range(0) == 0 ? QStringLiteral("item 12") : QStringLiteral("third");
    for (auto _ : state) {
        w.listEverything();
        QTest::keyClicks(&w.view->filterField(), query);
        spinUntil([&] { return !w.workspace->isFiltering(); }, 60'000);
        w.shown();
        state.SetIterationTime(secondsSince(w.changed));
    }
    state.counters["rows"] = w.list().model()->rowCount();
    w.workspace->setFilterText(QString());
}
BENCHMARK(BM_FilterResultApplied)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A page down through the 10,000 rows, painted.
void BM_PageScroll(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    w.listEverything();
    // Every batch laid out: the scroll bar spans the whole list.
    spinUntil([&] { return w.list().verticalScrollBar()->maximum() > w.list().model()->rowCount() * 20; }, 60'000);
    QScrollBar& bar = *w.list().verticalScrollBar();
    for (auto _ : state) {
        const int next = bar.value() + bar.pageStep();
        bar.setValue(next > bar.maximum() ? 0 : next);
        w.list().viewport()->repaint();
    }
}
BENCHMARK(BM_PageScroll)->Unit(benchmark::kMillisecond);

// A row clicked until its item is open in the editor and the window painted.
void BM_ClickToOpen(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    w.listEverything();
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (Document* tab : w.workspace->tabs()) w.workspace->close(*tab);
        w.workspace->setSelectedItemPaths({});
        const QModelIndex index = w.list().model()->index(row++ % 20, 0);
        w.list().scrollTo(index);
        w.shown();
        const QString path = index.data(ItemListModel::mdPathRole).toString();
        state.ResumeTiming();
        // The selection a plain click makes (the offscreen window takes no synthetic clicks).
        w.list().selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        w.controller.repaint();
        if (!w.workspace->selected() || w.workspace->selected()->path() != path) {
            state.SkipWithError("the click opened nothing");
            break;
        }
    }
}
BENCHMARK(BM_ClickToOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace agendo::ui

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    agendo::ui::ImageSchemes::registerSchemes();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const int failed = agendo::ui::runBenchmarks(argc, argv);
    agendo::ui::dropSharedFixtures();
    return failed;
}
