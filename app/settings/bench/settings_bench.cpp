// The Settings window's costs the user feels: one keystroke in the model
// search over a list of 1,000 models (the service lists about 350 today),
// with the list view attached as in the pane; and the first show of the
// window, from nothing to the window exposed and painted, its AI pane reading
// the core's settings on its worker meanwhile. Runs on the display the
// environment gives (a virtual display in CI); the corpus is generated: ids
// "maker-N/model-M" and names "Maker N Model M", a tenth of them with "gpt".
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "model/timer_clock.h"
#include "settings/ai_settings_core.h"
#include "settings/ai_settings_pane.h"
#include "settings/model_list.h"
#include "settings/settings_navigator.h"
#include "settings/settings_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include "testing/bench_main.h"

#include <benchmark/benchmark.h>

using namespace agendo::ui;

namespace {

QList<ModelInfo> generatedModels(int count)
{
    QList<ModelInfo> models;
    for (int i = 0; i < count; ++i) {
        ModelInfo model;
        const bool gpt = i % 10 == 0;
        model.id = QStringLiteral("maker-%1/%2-%3").arg(i % 37).arg(gpt ? QStringLiteral("gpt") : QStringLiteral("model")).arg(i);
        model.name = QStringLiteral("Maker %1 %2 %3").arg(i % 37).arg(gpt ? QStringLiteral("GPT") : QStringLiteral("Model")).arg(i);
        model.promptPrice = 1e-6 * (i % 13);
        model.completionPrice = 2e-6 * (i % 17);
        models.append(model);
    }
    return models;
}

void BM_FilterModelsPerKeystroke(benchmark::State& state)
{
    ModelListModel models;
    models.setModels(generatedModels(int(state.range(0))));
    ModelFilter filter(models);
    QListView view;
    view.setUniformItemSizes(true);
    view.setItemDelegate(new ModelRowDelegate(&view));
    view.setModel(&filter);
    view.resize(520, 160);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) return state.SkipWithError("the list never showed");
    // Typing " gpt-1" and then deleting it again, one key at a time.
    const QString typed = QStringLiteral(" gpt-1");
    QStringList keystrokes;
    for (int length = 1; length <= typed.size(); ++length) keystrokes.append(typed.left(length));
    for (int length = typed.size() - 1; length >= 0; --length) keystrokes.append(typed.left(length));
    qsizetype next = 0;
    for (auto _ : state) {
        filter.setSearch(keystrokes[next]);
        // The view's relayout and repaint run from the event loop.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(filter.rowCount());
        next = (next + 1) % keystrokes.size();
    }
    state.counters["rows_shown_last"] = double(filter.rowCount());
}
BENCHMARK(BM_FilterModelsPerKeystroke)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_FirstShowOfSettingsWindow(benchmark::State& state)
{
    QTemporaryDir temp;
    qputenv("AGENDO_SCOUTRY_CONFIG_DIR", temp.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("AGENDO_SCOUTRY_KEYRING", "off");
    DefaultsStore store(temp.filePath(QStringLiteral("defaults.json")));
    AppSettings settings(store);
    CoreAiSettings core;
    bool first = true;
    for (auto _ : state) {
        SettingsNavigator navigator;
        QElapsedTimer timer;
        timer.start();
        auto window = std::make_unique<SettingsWindow>(settings, navigator, AiSettingsContext{core, EventLoopClock::instance(), settings});
        window->present();
        if (!QTest::qWaitForWindowExposed(window.get())) state.SkipWithError("the window was never exposed");
        window->repaint();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        // The process's first Settings window also loads the style's fonts and icons.
        if (std::exchange(first, false)) state.counters["first_ms"] = seconds * 1e3;
        window.reset();
    }
}
BENCHMARK(BM_FirstShowOfSettingsWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return agendo::ui::runBenchmarks(argc, argv);
}
