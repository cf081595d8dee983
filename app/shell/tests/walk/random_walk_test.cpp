// The random walk of the whole application (random_walk.h), over a fixed list
// of seeds and a few new ones each run. Environment:
//   AGENDO_WALK_SEED     walk this one seed only (a replay)
//   AGENDO_WALK_STEPS    steps per seed (default 40)
//   AGENDO_WALK_SECONDS  after the seeds, walk new ones until this many seconds have passed
#include "random_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

namespace agendo::ui::test {
namespace {

// Seeds walked on every run, each for at least its steps: those past the first two reach what
// they once found (a save's `updated:` date over typing in it; a reload that formatted the table
// the caret had been typing in; a window closed with text selected, under the sanitizers; a lone
// CR whose next line the user emptied).
struct KeptSeed {
    std::uint64_t seed;
    int steps;
};
constexpr KeptSeed keptSeeds[] = {{1, 0}, {2, 0}, {69754418, 110}, {917725952, 62}, {484695537, 110},
                                  {767670390, 63}};
constexpr int newSeedsPerRun = 1;

std::optional<long long> number(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::stoll(value);
}

TEST(RandomWalk, NoStepBreaksWhatTheUserCountsOn)
{
    WalkOptions options;
    options.steps = int(number("AGENDO_WALK_STEPS").value_or(options.steps));

    std::vector<KeptSeed> seeds;
    if (const std::optional<long long> seed = number("AGENDO_WALK_SEED")) {
        seeds.push_back({std::uint64_t(*seed), 0});
    } else {
        seeds.assign(std::begin(keptSeeds), std::end(keptSeeds));
        std::random_device fresh;
        for (int i = 0; i < newSeedsPerRun; ++i) seeds.push_back({fresh() % 1'000'000'000, 0});
    }
    const int steps = options.steps;
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = std::chrono::seconds(number("AGENDO_WALK_SECONDS").value_or(0));
    std::random_device fresh;
    for (std::size_t i = 0; i < seeds.size() || std::chrono::steady_clock::now() - start < seconds; ++i) {
        options.seed = i < seeds.size() ? seeds[i].seed : fresh() % 1'000'000'000;
        options.steps = std::max(steps, i < seeds.size() ? seeds[i].steps : 0);
        std::vector<std::string> faults;
        {
            RandomWalk walk(options, std::cerr);
            faults = walk.run();
        }
        for (const std::string& fault : faults) ADD_FAILURE() << fault;
        if (!faults.empty()) {
            std::cerr << "replay: AGENDO_WALK_SEED=" << options.seed << " AGENDO_WALK_STEPS=" << options.steps
                      << " scripts/on-virtual-display <build>/app/shell/tests/walk/window_walk_tests" << std::endl;
            return;
        }
    }
}

}  // namespace
}  // namespace agendo::ui::test
