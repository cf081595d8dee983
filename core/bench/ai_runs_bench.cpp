// The tool loop's own cost: one run against the mock service whose only
// answer asks for 40 tool calls, the tools doing nothing, over a history of
// a few dozen messages. Reported per tool call; the aim is well under 1 ms.
#include "ai/runs/request_body.h"
#include "ai/runs/tool_loop.h"
#include "ai/service/provider.h"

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
    const std::optional<ModelInfo> model = ModelInfo{"mock/model", "Mock", 0, 0, 0, 0, true, true};
    const std::string system(20'000, 's');
    nlohmann::json tools = nlohmann::json::array();
    for (const char* name : {"list_dir", "read_file", "search", "edit_file", "write_file", "new_item", "ask_user",
                             "read_attachment"})
        tools.push_back({{"type", "function"},
                         {"function", {{"name", name}, {"parameters", {{"type", "object"}, {"properties", {}}}}}}});
    const std::string tool_text(2'000, 'r');

    for (auto _ : state) {
        state.PauseTiming();
        const Provider provider = Provider::mock(script);
        nlohmann::json history = nlohmann::json::array();
        for (int i = 0; i < 20; ++i) history.push_back({{"role", "user"}, {"content", std::string(1'000, 'u')}});
        StopFlag stop;
        std::size_t events = 0;
        state.ResumeTiming();

        const auto error = tool_loop({
            .send_turn =
                [&](const TextCallback& on_text) {
                    return provider.chat("mock", request_body({model, system, history, tools, true}), on_text, stop);
                },
            .record_turn =
                [&](nlohmann::json message, double cost) {
                    history.push_back(std::move(message));
                    return cost;
                },
            .append = [&](nlohmann::json message) { history.push_back(std::move(message)); },
            .summary = [](const std::string& name, const nlohmann::json& arguments) {
                return name + " " + arguments.value("path", std::string());
            },
            .run_tool = [&](const ToolCall&, const nlohmann::json&) { return ToolOutput{tool_text, {}}; },
            .emit = [&](AssistantEvent) { ++events; },
            .stop = stop,
        });
        if (error || history.size() != 20 + 1 + 40) state.SkipWithError("the run didn't make its 40 calls");
        benchmark::DoNotOptimize(events);
    }
    state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_ToolLoopFortyCalls)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

}  // namespace
