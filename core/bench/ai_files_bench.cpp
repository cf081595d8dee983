// Corpora, made once per run in temporary folders:
// - a workbook whose one worksheet part is 64 MiB of XML (zipped with libzip):
//   rows of three cells, either all text (extraction stops at the 1 MB text
//   cap) or all empty (the whole part is streamed and parsed, no text comes out);
// - a git repo of 10,000 files in 100 folders, a .gitignore at the root and in
//   every folder (negations, folder and anchored patterns); a third of the files ignored.
//
// Memory: peak resident growth while extracting, read from VmHWM after
// resetting it through /proc/self/clear_refs; "x_output" compares it with the
// capped 1 MiB output. Walk: the ignore-aware walk against
// `git ls-files --cached --others --exclude-standard` on the same tree,
// alternated within one run; "x_git" is the ratio.
#include "ai/files/extract.h"
#include "ai/files/walker.h"
#include "generated_repo.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <zip.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using agendo::test::TempFolder;

void write_workbook(const fs::path& path, bool with_text)
{
    const std::string row = with_text ? "<row><c t=\"inlineStr\"><is><t>text of a cell</t></is></c><c><v>12345</v></c>"
                                        "<c t=\"inlineStr\"><is><t>more words here</t></is></c></row>"
                                      : "<row><c r=\"A1\"><v></v></c><c><v></v></c><c><v></v></c></row>";
    std::string sheet = "<worksheet xmlns=\"urn:x\"><sheetData>";
    while (sheet.size() + row.size() < (64u << 20) - 64) sheet += row;
    sheet += "</sheetData></worksheet>";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_file_add(archive, "xl/worksheets/sheet1.xml", zip_source_buffer(archive, sheet.data(), sheet.size(), 0), 0);
    if (zip_close(archive) != 0) throw std::runtime_error("can't write the workbook");
}

long status_kib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field)) return std::atol(line.c_str() + std::string_view(field).size());
    return 0;
}

void extract_worksheet(benchmark::State& state, bool with_text)
{
    static const TempFolder dir("xlsx-bench");
    const fs::path book = dir.path() / (with_text ? "text.xlsx" : "empty.xlsx");
    if (!fs::exists(book)) write_workbook(book, with_text);
    long peak_growth_kib = 0;
    std::size_t output = 0;
    for (auto _ : state) {
        // Freed heap goes back to the system first, so the peak counts fresh pages.
        ::malloc_trim(0);
        const long before = status_kib("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5";
        const agendo::ai::Extracted extracted = agendo::ai::extract::extract_file(book);
        peak_growth_kib = std::max(peak_growth_kib, status_kib("VmHWM:") - before);
        output = std::get<agendo::ai::Extracted::Text>(extracted.content).text.size();
    }
    state.counters["peak_growth_MiB"] = double(peak_growth_kib) / 1024;
    state.counters["output_MiB"] = double(output) / (1 << 20);
    state.counters["x_output"] = double(peak_growth_kib) * 1024 / double(1 << 20);
}

void BM_ExtractWorksheet64MiBText(benchmark::State& state) { extract_worksheet(state, true); }
BENCHMARK(BM_ExtractWorksheet64MiBText)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExtractWorksheet64MiBEmptyCells(benchmark::State& state) { extract_worksheet(state, false); }
BENCHMARK(BM_ExtractWorksheet64MiBEmptyCells)->Unit(benchmark::kMillisecond)->Iterations(3);

void write_ignore_tree(const fs::path& root)
{
    if (std::system(fmt::format("git init -q '{}'", root.string()).c_str()) != 0)
        throw std::runtime_error("git init failed");
    std::ofstream(root / ".gitignore") << "*.tmp\nbuild/\n/top-only.txt\n";
    for (int d = 0; d < 100; ++d) {
        const fs::path folder = root / fmt::format("mod{:02}", d) / "src";
        fs::create_directories(folder);
        std::ofstream(folder / ".gitignore") << "*.log\n!keep-*.log\n/generated-*\ncache/\n";
        for (int f = 0; f < 99; ++f) {
            const char* kinds[] = {"cpp", "h", "log", "tmp", "md", "txt"};
            const std::string name = f % 17 == 0 ? fmt::format("keep-{}.log", f)
                                     : f % 11 == 0 ? fmt::format("generated-{}.cpp", f)
                                                   : fmt::format("file{}.{}", f, kinds[f % 6]);
            std::ofstream(folder / name) << "x";
        }
    }
}

const fs::path& ignore_tree()
{
    static const TempFolder tree("walk-bench");
    static const bool written = (write_ignore_tree(tree.path()), true);
    (void)written;
    return tree.path();
}

std::size_t count_walk(const fs::path& root)
{
    std::size_t files = 0;
    agendo::ai::walk({root, root}, [&](const agendo::ai::WalkEntry& entry) {
        files += entry.is_dir ? 0 : 1;
        return true;
    });
    return files;
}

std::size_t count_git(const fs::path& root)
{
    const std::string command = fmt::format(
        "cd '{}' && GIT_CONFIG_GLOBAL=/dev/null git ls-files --cached --others --exclude-standard", root.string());
    FILE* pipe = ::popen(command.c_str(), "r");
    std::size_t lines = 0;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        lines += static_cast<std::size_t>(std::count(buffer, buffer + got, '\n'));
    ::pclose(pipe);
    return lines;
}

void BM_WalkTenThousandFilesAgainstGit(benchmark::State& state)
{
    const fs::path& root = ignore_tree();
    if (count_walk(root) != count_git(root)) state.SkipWithError("the walk and git disagree");
    double walk_seconds = 0, git_seconds = 0;
    std::size_t files = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        files = count_walk(root);
        walk_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.PauseTiming();
        start = Clock::now();
        benchmark::DoNotOptimize(count_git(root));
        git_seconds += std::chrono::duration<double>(Clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["files"] = double(files);
    state.counters["git_ms"] = git_seconds / double(state.iterations()) * 1000;
    state.counters["x_git"] = walk_seconds / git_seconds;
}
BENCHMARK(BM_WalkTenThousandFilesAgainstGit)->Unit(benchmark::kMillisecond);

}  // namespace
