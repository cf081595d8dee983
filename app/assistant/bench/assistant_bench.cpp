// A streamed reply of 20,000 text deltas applied to the transcript. The
// scripted mock service answers "w0 w1 … w19999" without delay and streams it
// one word at a time from the core's worker thread; the deltas reach the
// assistant model through the workspace's handle and grow one transcript row.
// The time reported is the main thread's CPU time (CLOCK_THREAD_CPUTIME_ID)
// from send() until Finished is handled: what the run costs the window,
// whatever the core thread does meanwhile. "wall_ms" is the same span on the
// clock. Every run checks that the row holds all deltas in order. With
// argument 1 the assistant panel is shown over the model (offscreen), so its
// drawing counts too.
//
// The panel's frames while a 200 KB reply streams in 10,000 pieces: 33
// pieces arrive per frame of 33 ms (the whole reply in ten seconds), then the
// frame draws. "max_frame_ms" is the slowest frame: handling its pieces,
// drawing the reply's changed lines, the layout and the paint, in the main
// thread's CPU time (the machine's other load left out).
//
// The review sheet over 50 files of 20 hunks of 20 lines (1,000 hunks, 20,000
// lines): the time from the review's arrival to the sheet drawn, and the
// slowest scroll by a page through the first file's hunks, both in the main
// thread's CPU time.
#include "agendo_core_wrappers.h"
#include "assistant/panel/assistant_panel_view.h"
#include "assistant/review/review_sheet.h"
#include "fixtures.h"
#include "model/app_settings.h"
#include "model/assistant/assistant_model.h"
#include "model/workspace.h"
#include "model_fixtures.h"
#include "testing/manual_clock.h"
#include "testing/scripted_dialogs.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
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

    // The workspace over the repo, its first refresh applied.
    std::unique_ptr<Workspace> openWorkspace()
    {
        auto workspace = Workspace::open(test::qPath(folder.path() / "repo"), {settings, dialogs, clock});
        QSignalSpy refreshed(workspace.get(), &Workspace::refreshed);
        refreshed.wait(10'000);
        return workspace;
    }
};

void BM_TwentyThousandDeltasOnTheMainThread(benchmark::State& state)
{
    StreamedReply setup;
    double wallMs = 0;
    bool whole = true;
    for (auto _ : state) {
        auto workspace = setup.openWorkspace();
        AssistantModel assistant(*workspace, [] {});
        std::unique_ptr<AssistantPanelView> panel;
        if (state.range(0) == 1) {
            panel = std::make_unique<AssistantPanelView>(assistant, *setup.store, EventLoopClock::instance(), [] {});
            panel->resize(400, 800);
            panel->show();
        }
        QEventLoop loop;
        QObject::connect(&assistant, &AssistantModel::isRunningChanged, &loop, [&](bool running) {
            if (!running) loop.quit();
        });
        assistant.setDraft(QStringLiteral("Count"));
        QElapsedTimer wall;
        wall.start();
        const double start = threadSeconds();
        assistant.send();
        loop.exec();
        state.SetIterationTime(threadSeconds() - start);
        wallMs += double(wall.nsecsElapsed()) / 1e6;
        const QList<AssistantEntry>& entries = assistant.entries();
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

double milliseconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_StreamedReplyFrames(benchmark::State& state)
{
    StreamedReply setup;
    constexpr int pieces = 10'000;
    constexpr int perFrame = 33;
    // 20 characters a piece, a line break every fourth: 200 KB in lines of 80.
    QStringList texts;
    for (int i = 0; i < pieces; ++i)
        texts.append(QStringLiteral("w%1 **b** `c` _e_ ").arg(i % 1000, 3, 10, QChar(u'0')).left(19) +
                     (i % 4 == 3 ? QStringLiteral("\n") : QStringLiteral(" ")));
    double slowest = 0;
    double total = 0;
    int frames = 0;
    int slowFrames = 0;
    for (auto _ : state) {
        auto workspace = setup.openWorkspace();
        AssistantModel assistant(*workspace, [] {});
        AssistantPanelView panel(assistant, *setup.store, setup.clock, [] {});
        panel.resize(400, 800);
        panel.show();
        QApplication::processEvents();
        QElapsedTimer whole;
        whole.start();
        for (int first = 0; first < pieces; first += perFrame) {
            const double start = threadSeconds();
            for (int i = first; i < std::min(first + perFrame, pieces); ++i)
                assistant.handle(AssistantEvent{AssistantEvent::TextDelta{texts[i]}});
            setup.clock.advance(std::chrono::milliseconds(33));
            QApplication::processEvents();
            panel.repaint();
            const double frame = (threadSeconds() - start) * 1e3;
            slowest = std::max(slowest, frame);
            total += frame;
            slowFrames += frame >= 16 ? 1 : 0;
            ++frames;
        }
        state.SetIterationTime(milliseconds(whole) / 1e3);
    }
    state.counters["max_frame_ms"] = benchmark::Counter(slowest);
    state.counters["mean_frame_ms"] = benchmark::Counter(frames ? total / frames : 0);
    state.counters["frames"] = benchmark::Counter(frames / double(state.iterations()));
    state.counters["frames_over_16ms"] = benchmark::Counter(slowFrames);
}
BENCHMARK(BM_StreamedReplyFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

Review largeReview()
{
    Review review;
    for (int f = 0; f < 50; ++f) {
        FileReview file{QStringLiteral(".plans/features/FEAT-%1/README.md").arg(f), f % 7 == 0, false, {}, {}};
        for (int h = 0; h < 20; ++h) {
            Hunk hunk{std::uint32_t(h), QStringLiteral("@@ -%1,10 +%1,10 @@").arg(h * 40 + 1), {}};
            for (int l = 0; l < 20; ++l) {
                const QString tag = l % 5 == 1 ? QStringLiteral("-") : l % 5 == 2 ? QStringLiteral("+") : QStringLiteral(" ");
                hunk.lines.append({tag, QStringLiteral("- [ ] Line %1 of hunk %2 says what the item needs to do.").arg(l).arg(h)});
            }
            file.hunks.append(hunk);
        }
        review.files.append(file);
    }
    return review;
}

void BM_ReviewSheet(benchmark::State& state)
{
    StreamedReply setup;
    const Review review = largeReview();
    double opening = 0;
    double slowestPage = 0;
    for (auto _ : state) {
        auto workspace = setup.openWorkspace();
        AssistantModel assistant(*workspace, [] {});
        QWidget window;
        window.resize(1000, 700);
        window.show();
        const double open = threadSeconds();
        assistant.handle(AssistantEvent{AssistantEvent::ReviewReady{review}});
        ReviewSheet sheet(assistant, &window);
        sheet.open();
        QApplication::processEvents();
        sheet.repaint();
        opening = std::max(opening, (threadSeconds() - open) * 1e3);
        QScrollBar* bar = sheet.diffPane().verticalScrollBar();
        QElapsedTimer scrolling;
        scrolling.start();
        while (bar->value() < bar->maximum()) {
            const double page = threadSeconds();
            bar->setValue(bar->value() + bar->pageStep());
            QApplication::processEvents();
            sheet.repaint();
            slowestPage = std::max(slowestPage, (threadSeconds() - page) * 1e3);
        }
        state.SetIterationTime(milliseconds(scrolling) / 1e3);
    }
    state.counters["open_ms"] = benchmark::Counter(opening);
    state.counters["max_page_ms"] = benchmark::Counter(slowestPage);
}
BENCHMARK(BM_ReviewSheet)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace agendo::ui
