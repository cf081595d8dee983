// A streamed reply of 20,000 text deltas applied to the transcript. The
// scripted mock service answers "w0 w1 … w19999" without delay and streams it
// one word at a time from the core's worker thread; the deltas reach the
// assistant model through the workspace's handle and grow one transcript row.
// The time reported is the main thread's CPU time (CLOCK_THREAD_CPUTIME_ID)
// from send() until Finished is handled: what the run costs the window,
// whatever the core thread does meanwhile. "wall_ms" is the same span on the
// clock. Every run checks that the row holds all deltas in order. With
// argument 1 the window's transcript rows are shown over the model (offscreen),
// so their layout and painting count too.
#include "agendo_core_wrappers.h"
#include "assistant/assistant_model.h"
#include "assistant/transcript_rows.h"
#include "fixtures.h"
#include "model/app_settings.h"
#include "model/workspace.h"
#include "model_fixtures.h"
#include "testing/manual_clock.h"
#include "testing/scripted_dialogs.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QApplication>
#include <QListView>
#include <QSignalSpy>

#include <benchmark/benchmark.h>

#include <ctime>

namespace agendo::ui {
namespace {

constexpr int deltaCount = 20'000;

double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct StreamedReply {
    StreamedReply()
    {
        std::string words;
        for (int i = 0; i < deltaCount; ++i) words += (i ? " w" : "w") + std::to_string(i);
        expected = QString::fromStdString(words);
        folder.put("repo/spec.md", "# Spec\n");
        folder.put("mock.json", R"({"models":{"data":[
            {"id":"anthropic/claude-sonnet-5.5","name":"Claude Sonnet 5.5","created":300,
             "pricing":{"prompt":"0.000003","completion":"0.000015"}}]},
            "responses":[{"text":")" + words + R"("}]})");
    }

    agendo::test::TempFolder folder{"assistant-bench"};
    agendo::test::ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    agendo::test::ScopedEnv config{"AGENDO_SCOUTRY_CONFIG_DIR", (folder.path() / "config").string()};
    agendo::test::ScopedEnv mock{"AGENDO_SCOUTRY_AI_MOCK", (folder.path() / "mock.json").string()};
    test::DefaultsFile defaults;
    std::unique_ptr<DefaultsStore> store = defaults.open();
    AppSettings settings{*store};
    ScriptedDialogs dialogs;
    ManualClock clock;
    QString expected;
};

void BM_TwentyThousandDeltasOnTheMainThread(benchmark::State& state)
{
    StreamedReply setup;
    double wallMs = 0;
    bool whole = true;
    for (auto _ : state) {
        auto workspace = Workspace::open(test::qPath(setup.folder.path() / "repo"),
                                         {setup.settings, setup.dialogs, setup.clock});
        QSignalSpy refreshed(workspace.get(), &Workspace::refreshed);
        refreshed.wait(10'000);
        AssistantModel model(*workspace);
        std::unique_ptr<QListView> rows;
        if (state.range(0) == 1) {
            rows.reset(makeTranscriptRows(model));
            rows->resize(400, 800);
            rows->show();
        }
        QEventLoop loop;
        QObject::connect(&model, &AssistantModel::isRunningChanged, &loop, [&](bool running) {
            if (!running) loop.quit();
        });
        model.setDraft(QStringLiteral("Count"));
        QElapsedTimer wall;
        wall.start();
        const double start = threadSeconds();
        model.send();
        loop.exec();
        state.SetIterationTime(threadSeconds() - start);
        wallMs += double(wall.nsecsElapsed()) / 1e6;
        const QList<AssistantEntry>& entries = model.entries();
        whole &= entries.size() == 2 && entries.back().text == setup.expected;
    }
    state.counters["wall_ms"] = benchmark::Counter(wallMs / double(state.iterations()));
    if (!whole) state.SkipWithError("the reply is not the deltas in order");
}
BENCHMARK(BM_TwentyThousandDeltasOnTheMainThread)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
}  // namespace agendo::ui

// The application lives in main, not in a static: destroyed after the other
// statics at exit, it crashed on a real display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
