// A whole assistant run against the mock service: the model asks for 40
// `read_file` calls on a 200-line item in one turn, then answers. Measured
// end to end (start, model choice from the cache, prompt, request bodies,
// tools, staging, events, Finished) in CPU time of every thread, per tool
// call. BM_ReadFileToolAlone is the tools' own share of it: the same 40
// calls without the session. The aim: the difference under 1 ms per call.
#include "ai/session/assistant.h"
#include "ai/session/tools.h"
#include "fixtures.h"
#include "selftest/fixture_models.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

namespace {

using namespace agendo;
using namespace agendo::ai;
using namespace std::chrono_literals;

constexpr int calls = 40;
const std::string item_path = ".plans/features/login.md";

std::string item_text()
{
    std::string text = "---\nid: FEAT-brave-otter-7K2M\ntype: feature\ntitle: Login\nstatus: planned\napproved: no\n---\n";
    for (int line = 0; line < 200; ++line) text += fmt::format("Line {} of the login item, with some words.\n", line);
    return text;
}

struct BenchRepo {
    test::ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
    test::TempFolder config;
    test::ScopedEnv config_dir{"AGENDO_SCOUTRY_CONFIG_DIR", config.path().string()};
    test::TempFolder repo;

    BenchRepo()
    {
        repo.put(".git/HEAD", "");
        repo.put(".plans/features/.agendo.toml", "kind = \"features\"\n");
        repo.put(item_path, item_text());
    }
};

MockScript forty_calls_script()
{
    MockScript script;
    script.models = selftest::fixture_models();
    std::vector<MockToolCall> reads(calls, MockToolCall{"read_file", {{"path", item_path}}});
    script.responses = {{"Reading.", std::move(reads), 0.01, std::nullopt}, {"Done.", {}, 0.01, std::nullopt}};
    return script;
}

void BM_AssistantRunFortyToolCalls(benchmark::State& state)
{
    BenchRepo bench;
    const MockScript script = forty_calls_script();
    for (auto _ : state) {
        state.PauseTiming();
        auto queue = std::make_shared<EventQueue>();
        EventReceiver events(queue);
        auto assistant = Assistant::with_provider(bench.repo.path().string(), Provider::mock(script),
                                                  std::make_shared<ChannelListener>(queue));
        assistant->set_context(item_path);
        state.ResumeTiming();

        assistant->send("Read the item forty times.");
        std::size_t tool_lines = 0;
        while (auto event = events.next(10s)) {
            if (std::holds_alternative<AssistantEvent::ToolActivity>(event->value)) ++tool_lines;
            if (std::holds_alternative<AssistantEvent::Finished>(event->value)) break;
        }
        if (tool_lines != calls) state.SkipWithError("the run didn't make its 40 calls");

        state.PauseTiming();
        assistant.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_AssistantRunFortyToolCalls)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_ReadFileToolAlone(benchmark::State& state)
{
    BenchRepo bench;
    const auto repo = AgendoRepo::open(bench.repo.path().string());
    Staging staging;
    tools::ToolContext context{item_path, *repo, repo->root(), staging, true, true};
    const nlohmann::json arguments = {{"path", item_path}};
    for (auto _ : state)
        for (int call = 0; call < calls; ++call) benchmark::DoNotOptimize(tools::execute(context, "read_file", arguments));
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_ReadFileToolAlone)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
