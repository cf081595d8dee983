// The folder list over the generated repo of core/bench/generated_repo.h
// (20 agendo folders and 2,000 code folders src/modNN/pkgNN: 2,041 folders
// and a spec), offscreen in a 300 × 800 list: listing every folder anew (the
// model read, the list's layout and the first page drawn), and scrolling one
// page down (the page drawn).
#include "generated_repo.h"

#include "kit/desktop_hooks.h"
#include "model/assistant/assistant_model.h"
#include "testing/bench_workspace.h"
#include "testing/shared_fixture.h"
#include "views/folders/folder_list_model.h"
#include "views/folders/folder_list_view.h"

#include <QCoreApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace agendo::ui {
namespace {

const bench::GeneratedRepo& generated()
{
    static const bench::GeneratedRepo repo("folder-views-bench");
    return repo;
}

struct Window : BenchWorkspace {
    Window()
    {
        open(QString::fromStdString(generated().root().string()));
        assistant = std::make_unique<AssistantModel>(*workspace, [] { desktopHooks().beep(); });
        view = std::make_unique<FolderListView>(*assistant, ExportPdf{});
        view->resize(300, 800);
        view->show();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<AssistantModel> assistant;
    std::unique_ptr<FolderListView> view;
};

void BM_ListAllFolders(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    QListView& rows = w.view->rows();
    for (auto _ : state) {
        w.view->model().reload();
        rows.doItemsLayout();
        benchmark::DoNotOptimize(rows.viewport()->grab());
    }
    state.counters["rows"] = w.view->model().rowCount();
}
BENCHMARK(BM_ListAllFolders)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    QListView& rows = w.view->rows();
    rows.doItemsLayout();
    QScrollBar& bar = *rows.verticalScrollBar();
    for (auto _ : state) {
        const int next = bar.value() + bar.pageStep();
        bar.setValue(next > bar.maximum() ? 0 : next);
        benchmark::DoNotOptimize(rows.viewport()->grab());
    }
    state.counters["pages"] = double(bar.maximum()) / bar.pageStep();
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace agendo::ui
