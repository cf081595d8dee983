#include "selftest/runner.h"

#include "base/files.h"
#include "fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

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
    test::ScopedEnv keyring{"AGENDO_SCOUTRY_KEYRING", "off"};
};

// Until the assistant session is built in, its steps fail and say why.
const std::vector<std::string> assistant_lines = {
    "FAIL 8 Mock AI run: staged diff, partial accept, approval protection: the assistant session isn't in this build yet",
    "FAIL 9 Auto model choice and the 24-hour price cache: the model choice with its 24-hour price cache isn't in this build yet",
    "FAIL 10 Web toggle off removes the web plugin: the assistant session isn't in this build yet",
};

TEST_F(SelftestRunner, RepoStepsPassInAFreshRepoAndNothingIsLeft)
{
    std::vector<SelftestStep> observed;
    fs::perms base_permissions{};
    const std::vector<SelftestStep> steps = run(std::nullopt, [&](const SelftestStep& step) {
        if (observed.empty()) base_permissions = fs::status(fs::path(std::getenv("AGENDO_SCOUTRY_CONFIG_DIR")).parent_path()).permissions();
        observed.push_back(step);
    });

    EXPECT_EQ(observed, steps);
    ASSERT_EQ(steps.size(), 10u);
    for (std::uint32_t n = 1; n <= 7; ++n) {
        EXPECT_EQ(steps[n - 1].number, n);
        EXPECT_TRUE(steps[n - 1].passed) << line(steps[n - 1]);
    }
    EXPECT_EQ(line(steps[1]), "PASS 2 New items land in .plans/<type> with src/ selected");
    for (std::size_t i = 0; i < assistant_lines.size(); ++i) EXPECT_EQ(line(steps[7 + i]), assistant_lines[i]);
    EXPECT_EQ(base_permissions, fs::perms::owner_all);
    EXPECT_TRUE(tmp.names().empty());
    EXPECT_EQ(std::getenv("AGENDO_SCOUTRY_KEYRING"), std::string("off"));
}

TEST_F(SelftestRunner, GivenRepoKeepsTheUsersFiles)
{
    test::TempFolder repo;
    repo.put("src/main.rs", "fn main() { mine(); }\n");
    const std::vector<SelftestStep> steps = run(repo.path(), [](const SelftestStep&) {});

    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(line(steps[0]), "PASS 1 Set Up creates spec.md and .plans/{features,bugs,tasks} (kept the existing src/main.rs)");
    EXPECT_EQ(util::read(repo.path() / "src/main.rs"), "fn main() { mine(); }\n");
    EXPECT_TRUE(fs::is_directory(repo.path() / ".plans/tasks"));
    EXPECT_EQ(tmp.names(), std::vector<std::string>{repo.path().filename()});
}

TEST_F(SelftestRunner, RepoOnAFileGivesTheSingleOpenFailure)
{
    const fs::path file = tmp.put("plain.txt", "not a repo");
    std::vector<SelftestStep> observed;
    const std::vector<SelftestStep> steps = run(file, [&](const SelftestStep& step) { observed.push_back(step); });

    EXPECT_EQ(steps, (std::vector<SelftestStep>{{1, "Open the repo", false, file.string() + " isn't a folder."}}));
    EXPECT_EQ(observed, steps);
    EXPECT_EQ(verdict(steps), "Self-test FAILED.");
    EXPECT_EQ(tmp.names(), std::vector<std::string>{"plain.txt"});
}

TEST(SelftestVerdict, EmptyAndMixedLists)
{
    EXPECT_EQ(verdict({}), "Self-test passed.");
    EXPECT_EQ(verdict({{1, "a", true, ""}, {2, "b", true, "note"}}), "Self-test passed.");
    EXPECT_EQ(verdict({{1, "a", true, ""}, {2, "b", false, "panicked"}}), "Self-test FAILED.");
    EXPECT_EQ(line({2, "b", false, "panicked"}), "FAIL 2 b: panicked");
}

}  // namespace
}  // namespace agendo::selftest
