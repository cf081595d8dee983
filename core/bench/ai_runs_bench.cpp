// The tool loop's own cost: one run against the mock service whose only
// answer asks for 40 tool calls, the tools doing nothing, over a history of
// a few dozen messages. Reported per tool call; the aim is well under 1 ms.
#include "ai/runs/mock_run.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

using namespace agendo;
using namespace agendo::ai;

namespace {

std::string forty_calls_script()
{
    std::string calls;
    for (int i = 0; i < 40; ++i)
        calls += fmt::format(R"({}{{"name":"read_file","arguments":{{"path":"docs/file-{}.md"}}}})", i ? "," : "", i);
    return R"({"responses":[{"text":"Reading the files.","cost":0.01,"tool_calls":[)" + calls + "]}]}";
}

void BM_ToolLoopFortyCalls(benchmark::State& state)
{
    const MockScript script = parse_mock_script(forty_calls_script());
    nlohmann::json tools = nlohmann::json::array();
    for (const char* name : {"list_dir", "read_file", "search", "edit_file", "write_file", "new_item", "ask_user",
                             "read_attachment"})
        tools.push_back({{"type", "function"},
                         {"function", {{"name", name}, {"parameters", {{"type", "object"}, {"properties", {}}}}}}});
    const std::string tool_text(2'000, 'r');

    for (auto _ : state) {
        state.PauseTiming();
        test::MockRun mock{Provider::mock(script)};
        mock.system_prompt = std::string(20'000, 's');
        mock.tools = tools;
        for (int i = 0; i < 20; ++i) mock.history.push_back({{"role", "user"}, {"content", std::string(1'000, 'u')}});
        mock.tool = [&](const ToolCall&, const nlohmann::json&) { return ToolOutput{tool_text, {}}; };
        state.ResumeTiming();

        const auto error = mock.run();
        if (error || mock.history.size() != 20 + 1 + 40) state.SkipWithError("the run didn't make its 40 calls");
        benchmark::DoNotOptimize(mock.events);
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_ToolLoopFortyCalls)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
