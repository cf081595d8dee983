#include "repo/scan/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace agendo::scan {
namespace {

// Several callers at once, each spread nesting another, round after round:
// the helpers a helper starts take their share, and none is done twice.
TEST(ParallelFor, RunsEveryCallOnceAcrossConcurrentAndNestedSpreads)
{
    constexpr std::size_t callers = 4, outer = 300, inner = 7;
    for (int round = 0; round < 5; ++round) {
        std::vector<std::unique_ptr<std::atomic<int>[]>> hits;
        for (std::size_t c = 0; c < callers; ++c) hits.push_back(std::make_unique<std::atomic<int>[]>(outer * inner));
        std::vector<std::jthread> threads;
        for (std::size_t c = 0; c < callers; ++c) {
            threads.emplace_back([&, c] {
                parallel_for(outer, [&](std::size_t i) {
                    parallel_for(inner, [&](std::size_t j) { ++hits[c][i * inner + j]; }, 1);
                }, 1);
            });
        }
        threads.clear();
        for (std::size_t c = 0; c < callers; ++c) {
            for (std::size_t k = 0; k < outer * inner; ++k) ASSERT_EQ(hits[c][k], 1) << "caller " << c << " call " << k;
        }
    }
}

// The caller returns only once no helper touches its work: a freed `work` is not used after.
TEST(ParallelFor, RethrowsTheFailureOnceNoHelperIsLeft)
{
    for (int round = 0; round < 20; ++round) {
        // Freed right after: a helper still at work would touch freed memory.
        auto ran = std::make_unique<std::atomic<int>>(0);
        EXPECT_THROW(parallel_for(1000, [&](std::size_t i) {
            ++*ran;
            if (i == 3) throw std::runtime_error("call 3 failed");
        }, 1), std::runtime_error);
        ran.reset();
    }
}

}  // namespace
}  // namespace agendo::scan
