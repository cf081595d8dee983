#include "selftest/runner.h"

#include "base/files.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <thread>

namespace agendo::selftest {
namespace {

namespace fs = std::filesystem;

// The runner sets both variables for the rest of the process; the scope puts
// them back for the tests after. TMPDIR points its folders at one we watch.
class SelftestRunner : public ::testing::Test {
protected:
    test::TempFolder tmp;
    test::ScopedEnv tmpdir{"TMPDIR", tmp.path().string()};
    test::ScopedEnv config{"AGENDO_SCOUTRY_CONFIG_DIR", std::nullopt};
    test::ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", std::nullopt};
};

const std::string set_up = "Set Up creates spec.md and .plans/{features,bugs,tasks}";

std::size_t thread_count()
{
    const fs::path tasks = "/proc/self/task";
    return std::distance(fs::directory_iterator(tasks), fs::directory_iterator());
}

// A thread the run let go of (a detached one) may take a while to end on a busy machine; one that
// is still there after a minute was left behind.
bool threads_end_at_most(std::size_t count)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (thread_count() > count) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// No folder and no assistant thread outlives the run.
TEST_F(SelftestRunner, AllStepsPassInAFreshRepoAndNothingIsLeft)
{
    const std::size_t threads_before = thread_count();
    const std::vector<SelftestStep> steps = run(std::nullopt);
    EXPECT_TRUE(threads_end_at_most(threads_before)) << thread_count() << " threads, " << threads_before << " before";

    ASSERT_EQ(steps.size(), 10u);
    for (std::uint32_t n = 1; n <= 10; ++n) {
        EXPECT_EQ(steps[n - 1].number, n);
        EXPECT_TRUE(steps[n - 1].passed) << steps[n - 1].name << ": " << steps[n - 1].reason;
        EXPECT_EQ(steps[n - 1].reason, "");
    }
    EXPECT_EQ(steps[1].name, "New items land in .plans/<type> with src/ selected");
    EXPECT_TRUE(tmp.names().empty());
    EXPECT_EQ(std::getenv("AGENDO_SCOUTRY_KEYRING"), std::string("off"));
}

// Configuration and scratch live in the runner's own temporary folder, which
// goes at the end even when the repo was given.
TEST_F(SelftestRunner, ConfigurationLivesInTheRunnersOwnFolder)
{
    test::TempFolder repo;
    const std::vector<SelftestStep> steps = run(repo.path());
    ASSERT_EQ(steps.size(), 10u);
    const fs::path config = std::getenv("AGENDO_SCOUTRY_CONFIG_DIR");
    EXPECT_EQ(config.parent_path().parent_path(), tmp.path());
    EXPECT_TRUE(config.parent_path().filename().string().starts_with("agendo-scoutry-selftest-"));
    EXPECT_FALSE(fs::exists(config.parent_path()));
}

TEST_F(SelftestRunner, GivenRepoKeepsTheUsersFiles)
{
    test::TempFolder repo;
    repo.put("src/main.rs", "fn main() { mine(); }\n");
    const std::vector<SelftestStep> steps = run(repo.path());

    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0], (SelftestStep{1, set_up, true, "kept the existing src/main.rs"}));
    EXPECT_EQ(util::read(repo.path() / "src/main.rs"), "fn main() { mine(); }\n");
    EXPECT_TRUE(fs::is_directory(repo.path() / ".plans/tasks"));
    EXPECT_EQ(tmp.names(), std::vector<std::string>{repo.path().filename()});
}

TEST_F(SelftestRunner, GivenEmptyFolderGetsTheSourceFile)
{
    test::TempFolder repo;
    const std::vector<SelftestStep> steps = run(repo.path());
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0], (SelftestStep{1, set_up, true, ""}));
    EXPECT_EQ(util::read(repo.path() / "src/main.rs"), "fn main() {}\n");
}

TEST_F(SelftestRunner, RepoOnAFileGivesTheSingleOpenFailure)
{
    const fs::path file = tmp.put("plain.txt", "not a repo");
    EXPECT_EQ(run(file), (std::vector<SelftestStep>{{1, "Open the repo", false, file.string() + " isn't a folder."}}));
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"plain.txt"});
}

}  // namespace
}  // namespace agendo::selftest
