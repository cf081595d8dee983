// Validating every action of a window's catalogue (menus and toolbar) with
// 10,000 items listed in the selected folder, against the two selections that
// cost most: 500 selected items (bulk approval and verification read every
// listed item) and one selected document with no item selection. The folder
// holds 10,000 small items, 5,000 features and 5,000 bugs, every second one
// approved; the window is built but never shown.
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/workspace.h"
#include "testing/manual_clock.h"
#include "testing/scripted_dialogs.h"
#include "window/window_actions.h"
#include "window/window_menu.h"
#include "window/workspace_window_controller.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

using namespace agendo::ui;

namespace {

constexpr int listedItems = 10'000;
constexpr int selectedItems = 500;
const QString folder = QStringLiteral(".plans/features");

QString itemPath(int index)
{
    return folder + QStringLiteral("/item-%1.md").arg(index, 5, 10, QLatin1Char('0'));
}

void writeRepo(const QString& root)
{
    QDir(root).mkpath(QStringLiteral(".git"));
    QDir(root).mkpath(folder);
    for (int i = 0; i < listedItems; ++i) {
        QFile file(root + u'/' + itemPath(i));
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("can't write the bench repo");
        file.write(QStringLiteral("---\nid: %1-%2\ntype: %3\ntitle: Item %2\nstatus: open\n%4---\n\nBody\n")
                       .arg(i % 2 ? QStringLiteral("BUG") : QStringLiteral("FEAT"))
                       .arg(i, 5, 10, QLatin1Char('0'))
                       .arg(i % 2 ? QStringLiteral("bug") : QStringLiteral("feature"))
                       .arg(i % 4 < 2 ? QStringLiteral("approved: yes\n") : QString())
                       .toUtf8());
    }
}

struct Bench {
    Bench()
    {
        qputenv("AGENDO_SCOUTRY_CONFIG_DIR", temp.filePath(QStringLiteral("config")).toUtf8());
        writeRepo(temp.filePath(QStringLiteral("repo")));
        window = std::make_unique<WorkspaceWindowController>(
            Workspace::open(temp.filePath(QStringLiteral("repo")), {settings, dialogs, clock}),
            WindowContext{settings, *store, dialogs, clock, std::nullopt});
        actions = &installWindowMenu(*window, {});
        Workspace& workspace = window->workspace();
        workspace.stopWatching();
        waitUntil([&] { return !workspace.isRefreshing(); });
        workspace.setSelectedFolder(folder);
        waitUntil([&] { return workspace.items().size() == listedItems; });
    }

    // Signals may come before a wait for them begins: poll the condition.
    static void waitUntil(const std::function<bool()>& done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done()) {
            if (waited.elapsed() > 120'000) throw std::runtime_error("the bench repo did not load");
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }

    QTemporaryDir temp;
    std::unique_ptr<DefaultsStore> store = std::make_unique<DefaultsStore>(temp.filePath(QStringLiteral("defaults.json")));
    AppSettings settings{*store};
    ScriptedDialogs dialogs;
    ManualClock clock;
    std::unique_ptr<WorkspaceWindowController> window;
    WindowActions* actions = nullptr;
};

// Made on first use; gone before the application object.
std::unique_ptr<Bench> bench;

Bench& shared()
{
    if (!bench) bench = std::make_unique<Bench>();
    return *bench;
}

void BM_ValidateWith500SelectedItems(benchmark::State& state)
{
    Bench& b = shared();
    QSet<QString> selected;
    // Spread over the list, so the bulk rules read it to the end.
    for (int i = 0; i < selectedItems; ++i) selected.insert(itemPath(i * (listedItems / selectedItems)));
    b.window->workspace().setSelectedItemPaths(selected);
    for (auto _ : state) b.actions->validate();
    state.counters["actions"] = double(b.actions->all().size());
    state.counters["bulk_paths"] = double(b.actions->state().bulk->paths.size());
}
BENCHMARK(BM_ValidateWith500SelectedItems)->Unit(benchmark::kMillisecond);

void BM_ValidateWithASelectedDocument(benchmark::State& state)
{
    Bench& b = shared();
    b.window->workspace().setSelectedItemPaths({});
    b.window->openDocument(itemPath(1));
    for (auto _ : state) b.actions->validate();
}
BENCHMARK(BM_ValidateWithASelectedDocument)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("AGENDO_SCOUTRY_KEYRING", "off");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench.reset();
    return 0;
}
