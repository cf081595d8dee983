// The item list's context menus over the generated 10,000-item repo of
// core/bench/generated_repo.h (20 agendo folders of 500 items; the folder
// work-07 selected): the menu of one item and the bulk menu of all 500, each
// built as entries and shown as a QMenu (offscreen), as a right click does.
#include "generated_repo.h"

#include "kit/desktop_hooks.h"
#include "model/assistant/assistant_model.h"
#include "testing/bench_workspace.h"
#include "testing/shared_fixture.h"
#include "views/item/item_menus.h"

#include <QMenu>

#include <benchmark/benchmark.h>

namespace agendo::ui {
namespace {

const bench::GeneratedRepo& generated()
{
    static const bench::GeneratedRepo repo("item-views-bench");
    return repo;
}

struct Window : BenchWorkspace {
    Window()
    {
        open(QString::fromStdString(generated().root().string()));
        workspace->setSelectedFolder(QStringLiteral("work-07"));
        while (workspace->items().size() < 500) waitFor(&Workspace::itemsLoaded);
        assistant = std::make_unique<AssistantModel>(*workspace, [] { desktopHooks().beep(); });
    }

    std::unique_ptr<AssistantModel> assistant;
};

void shown(const QList<MenuEntry>& entries)
{
    QMenu menu;
    addEntries(menu, entries);
    benchmark::DoNotOptimize(menu.sizeHint());
}

void BM_ItemMenu(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    const ItemSummary item = w.workspace->items().front();
    for (auto _ : state) shown(itemMenu(*w.assistant, item, {}));
}
BENCHMARK(BM_ItemMenu)->Unit(benchmark::kMicrosecond);

void BM_BulkMenuOf500Items(benchmark::State& state)
{
    Window& w = sharedFixture<Window>();
    const QList<ItemSummary> items = w.workspace->items();
    for (auto _ : state) shown(bulkMenu(*w.assistant, items));
}
BENCHMARK(BM_BulkMenuOf500Items)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace agendo::ui
