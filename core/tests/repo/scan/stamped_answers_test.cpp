// The stamped answers of kept walks, each asked of the disk once a call: a set
// holds exactly when the disk gives every one of its answers, whichever set
// of the call asked for a path first and whatever that one recorded.
#include "repo/scan/dependencies.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

using namespace agendo;
using namespace agendo::scan;

namespace {

struct Answer {
    std::string name;  // in the folder
    int error = 0;
    Stamp stamp;
};

std::shared_ptr<const DependencySet> set_of(const std::shared_ptr<PathNames>& names, const std::string& folder,
                                            const std::vector<Answer>& answers)
{
    Dependencies recorded;
    for (const Answer& answer : answers) {
        recorded.answers.push_back(
            {names->intern(folder), names->intern(folder + "/" + answer.name), answer.error, answer.stamp});
    }
    return std::make_shared<const DependencySet>(names, recorded);
}

// The set checked with a record of its own: every answer asked of the disk.
bool holds_alone(const std::shared_ptr<PathNames>& names, const DependencySet& set)
{
    CheckedAnswers checked(names);
    return set.answers_hold(checked);
}

TEST(StampedAnswers, TwoSetsAskingForOnePathHoldAsEachWouldAloneInEitherOrder)
{
    test::TempFolder folder("answers");
    folder.put("file", "text");
    struct stat info;
    ASSERT_EQ(::lstat((folder.path() / "file").c_str(), &info), 0);
    const Stamp now(info);
    Stamp older = now;
    older.size += 1;
    // What sets of earlier calls may have recorded for a file there and for a name missing.
    const std::vector<Answer> answers = {
        {"file", 0, now}, {"file", 0, older}, {"file", ENOENT, {}}, {"file", EACCES, {}},
        {"missing", ENOENT, {}}, {"missing", 0, now}, {"missing", ENOTDIR, {}},
    };
    const auto names = std::make_shared<PathNames>();
    for (const Answer& first : answers) {
        for (const Answer& second : answers) {
            if (first.name != second.name) continue;
            SCOPED_TRACE(fmt::format("{}: {} then {}", first.name, first.error, second.error));
            const auto first_set = set_of(names, folder.path().native(), {first});
            const auto second_set = set_of(names, folder.path().native(), {second});
            CheckedAnswers checked(names);
            EXPECT_EQ(first_set->answers_hold(checked), holds_alone(names, *first_set));
            EXPECT_EQ(second_set->answers_hold(checked), holds_alone(names, *second_set));
        }
    }
}

// Sets large enough to be checked on many threads at once, sharing most paths.
TEST(StampedAnswers, SetsCheckedSideBySideHoldAsEachWouldAlone)
{
    test::TempFolder folder("answers");
    folder.put("present", "text");
    struct stat info;
    ASSERT_EQ(::lstat((folder.path() / "present").c_str(), &info), 0);
    const auto names = std::make_shared<PathNames>();
    std::vector<std::shared_ptr<const DependencySet>> sets;
    for (int set = 0; set < 6; ++set) {
        std::vector<Answer> answers;
        for (int i = 0; i < 5000; ++i) answers.push_back({fmt::format("missing-{}", i), ENOENT, {}});
        // Sets 2 and 5 recorded the file gone; the others as it is.
        answers.push_back({"present", set % 3 == 2 ? ENOENT : 0, set % 3 == 2 ? Stamp() : Stamp(info)});
        sets.push_back(set_of(names, folder.path().native(), answers));
    }
    std::vector<const DependencySet*> checked_sets;
    for (const auto& set : sets) checked_sets.push_back(set.get());
    CheckedAnswers checked(names);
    const std::vector<bool> hold = answers_hold(checked_sets, checked);
    for (std::size_t i = 0; i < sets.size(); ++i) EXPECT_EQ(hold[i], holds_alone(names, *sets[i])) << i;
    EXPECT_EQ(hold, (std::vector<bool>{true, true, false, true, true, false}));
}

}  // namespace
