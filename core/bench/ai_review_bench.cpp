// Corpus: a generated feature of 20,000 lines (about 1 MB) that the assistant
// rewrote completely: the front matter stays, every other line differs.
// "ReviewAndApply" is Accept All: the review the user sees, then applying it
// with every hunk accepted (which builds the review again and writes the file).
// "Review" builds the review alone. The counter "peak_per_file_byte" is the
// most heap memory held at once beyond what the iteration started with, over
// the size of the file; this file counts the process's allocations for it.
#include "ai/review/apply_review.h"
#include "repo/repo.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

namespace {

namespace fs = std::filesystem;

std::atomic<bool> counting{false};
std::atomic<std::ptrdiff_t> in_use{0};
std::atomic<std::ptrdiff_t> peak{0};

void note(std::ptrdiff_t bytes)
{
    if (!counting.load(std::memory_order_relaxed)) return;
    const std::ptrdiff_t now = in_use.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::ptrdiff_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void start_counting()
{
    in_use = 0;
    peak = 0;
    counting = true;
}

constexpr int line_count = 20000;
const char* const front = "---\nid: FEAT-0001\ntype: feature\ntitle: Big\nstatus: planned\napproved: yes\n---\n";

std::string text(const char* wording)
{
    std::string out = front;
    for (int n = 0; n < line_count; ++n)
        out += std::string(wording) + " line " + std::to_string(n) + ", with a few more words about the item\n";
    return out;
}

struct Fixture {
    fs::path root;
    std::shared_ptr<agendo::AgendoRepo> repo;
    std::string original = text("An original");
    std::string proposed = text("A rewritten");

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "agendo-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("can't create a temporary folder");
        root = fs::canonical(pattern);
        repo = agendo::AgendoRepo::open(root.string());
    }
    ~Fixture()
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    agendo::Staging staged() const
    {
        std::ofstream(root / "big.md", std::ios::binary | std::ios::trunc) << original;
        agendo::Staging staging;
        if (staging.propose(root, "big.md", proposed)) throw std::runtime_error("the proposal was refused");
        return staging;
    }
};

void report_peak(benchmark::State& state, const Fixture& fixture)
{
    state.counters["peak_per_file_byte"] = double(peak.load()) / double(fixture.original.size());
    state.counters["file_bytes"] = double(fixture.original.size());
}

void ReviewAndApply(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        state.PauseTiming();
        agendo::Staging staging = fixture.staged();
        start_counting();
        state.ResumeTiming();

        const agendo::Review review = staging.review(fixture.root);
        const agendo::ApplyResult result =
            agendo::ai::apply_review(*fixture.repo, staging, agendo::ai::all_decisions(review));
        benchmark::DoNotOptimize(result);

        state.PauseTiming();
        counting = false;
        if (result.written.size() != 1) throw std::runtime_error("the file wasn't written");
        state.ResumeTiming();
    }
    report_peak(state, fixture);
}
BENCHMARK(ReviewAndApply)->Unit(benchmark::kMillisecond);

void Review(benchmark::State& state)
{
    Fixture fixture;
    const agendo::Staging staging = fixture.staged();
    for (auto _ : state) {
        start_counting();
        benchmark::DoNotOptimize(staging.review(fixture.root));
        counting = false;
    }
    report_peak(state, fixture);
}
BENCHMARK(Review)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t size)
{
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory) throw std::bad_alloc();
    note(std::ptrdiff_t(malloc_usable_size(memory)));
    return memory;
}

void operator delete(void* memory) noexcept
{
    if (!memory) return;
    note(-std::ptrdiff_t(malloc_usable_size(memory)));
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}
