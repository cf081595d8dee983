// The item list's context menus over the generated 10,000-item repo of
// core/bench/generated_repo.h (20 agendo folders of 500 items; the folder
// work-07 selected): the menu of one item and the bulk menu of all 500, each
// built as entries and shown as a QMenu (offscreen), as a right click does.
#include "generated_repo.h"

#include "kit/desktop_hooks.h"
#include "model/app_settings.h"
#include "model/assistant/assistant_model.h"
#include "model/workspace.h"
#include "testing/manual_clock.h"
#include "testing/scripted_dialogs.h"
#include "views/item/item_menus.h"

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QTemporaryDir>

#include "testing/bench_main.h"

#include <benchmark/benchmark.h>

namespace agendo::ui {
namespace {

const bench::GeneratedRepo& generated()
{
    static const bench::GeneratedRepo repo("item-views-bench");
    return repo;
}

struct Window {
    Window()
    {
        qputenv("AGENDO_SCOUTRY_CONFIG_DIR", folder.path().toUtf8());
        qputenv("AGENDO_SCOUTRY_KEYRING", "off");
        workspace = Workspace::open(QString::fromStdString(generated().root().string()), {settings, dialogs, clock});
        workspace->stopWatching();
        waitFor(&Workspace::refreshed);
        workspace->setSelectedFolder(QStringLiteral("work-07"));
        while (workspace->items().size() < 500) waitFor(&Workspace::itemsLoaded);
        assistant = std::make_unique<AssistantModel>(*workspace, [] { desktopHooks().beep(); });
    }

    template <typename Signal>
    void waitFor(Signal signal)
    {
        QEventLoop loop;
        QObject::connect(workspace.get(), signal, &loop, &QEventLoop::quit);
        loop.exec();
    }

    QTemporaryDir folder;
    std::unique_ptr<DefaultsStore> store = std::make_unique<DefaultsStore>(folder.filePath("defaults.json"));
    AppSettings settings{*store};
    ScriptedDialogs dialogs;
    ManualClock clock;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<AssistantModel> assistant;
};

// Made on first use; gone before the application object.
std::unique_ptr<Window> shared;

Window& window()
{
    if (!shared) shared = std::make_unique<Window>();
    return *shared;
}

void shown(const QList<MenuEntry>& entries)
{
    QMenu menu;
    addEntries(menu, entries);
    benchmark::DoNotOptimize(menu.sizeHint());
}

void BM_ItemMenu(benchmark::State& state)
{
    Window& w = window();
    const ItemSummary item = w.workspace->items().front();
    for (auto _ : state) shown(itemMenu(*w.assistant, item, {}));
}
BENCHMARK(BM_ItemMenu)->Unit(benchmark::kMicrosecond);

void BM_BulkMenuOf500Items(benchmark::State& state)
{
    Window& w = window();
    const QList<ItemSummary> items = w.workspace->items();
    for (auto _ : state) shown(bulkMenu(*w.assistant, items));
}
BENCHMARK(BM_BulkMenuOf500Items)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace agendo::ui

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int failed = agendo::ui::runBenchmarks(argc, argv);
    agendo::ui::shared.reset();
    return failed;
}
