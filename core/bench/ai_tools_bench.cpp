// The model's search over the generated repo of 10,000 items and 4,000 source
// files, against `git grep --no-index` on the same tree, alternated within
// one run; "x_git" is the ratio. The pattern matches nowhere, so both read
// every file.
#include "ai/session/tools.h"
#include "generated_repo.h"
#include "repo/repo.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Both sides run this same expression. It must stay free of single quotes, because git_grep puts
// it between them in a shell command.
constexpr std::string_view pattern = "status: (shipped|retired) since v[0-9]+";

const agendo::bench::GeneratedRepo& generated()
{
    // Built on the first call and kept until exit, so repeated runs of the benchmark function
    // share one tree.
    static const agendo::bench::GeneratedRepo repo("ai-tools-bench");
    return repo;
}

std::string git_grep(const fs::path& root)
{
    // The null global config keeps the user's own git settings from changing the result.
    const auto command = fmt::format("cd '{}' && GIT_CONFIG_GLOBAL=/dev/null git grep --no-index -I -n -E '{}'",
                                     root.string(), pattern);
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[1 << 16];
    // Reads until fread returns 0, so git has written everything before pclose waits for it.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

void BM_SearchGeneratedRepoAgainstGitGrep(benchmark::State& state)
{
    const fs::path& root = generated().root();
    const auto repo = agendo::AgendoRepo::open(root.string());
    agendo::Staging staging;
    agendo::ai::tools::ToolContext context{std::nullopt, *repo, root, staging};
    const nlohmann::json args = {{"pattern", pattern}};
    double search_seconds = 0, git_seconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        auto result = agendo::ai::tools::execute(context, "search", args);
        search_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        // Checked after the clock is read, so the comparison stays out of search_seconds.
        if (std::get<agendo::ai::tools::ToolOutput>(result).text != "No matches.") state.SkipWithError("unexpected match");
        // Keeps git's run out of the benchmark's reported time; git_seconds measures it
        // separately.
        state.PauseTiming();
        start = Clock::now();
        benchmark::DoNotOptimize(git_grep(root));
        git_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.ResumeTiming();
    }
    // Mean per iteration: 2 s over 10 iterations gives 200 ms.
    state.counters["git_ms"] = git_seconds / double(state.iterations()) * 1000;
    // Both sums cover the same iterations, so 0.5 means the search took half of git's time.
    state.counters["x_git"] = search_seconds / git_seconds;
}
BENCHMARK(BM_SearchGeneratedRepoAgainstGitGrep)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
