// The review's decisions without a sheet: what starts accepted, what is
// counted and sent, and what a new review keeps.
#include "assistant/review/review_decisions.h"
#include "review_fixtures.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

using Sent = QList<FileDecision>;

const QString a = QStringLiteral("a.md");
const QString b = QStringLiteral(".plans/features/f/README.md");
const QString changed = QStringLiteral("changed.md");

// Five hunks in all: two in a, one in the new file b, and two in a file that changed on disk. This
// is why the counts below read "of 5" while at most three can be accepted.
Review threeFiles()
{
    return Review{{reviewedFile(a, 2), reviewedFile(b, 1, true), reviewedFile(changed, 2, false, true)}};
}

TEST(ReviewDecisions, EveryHunkStartsAcceptedButThoseOfAFileChangedOnDisk)
{
    ReviewDecisions decisions(threeFiles());
    EXPECT_EQ(decisions.current()->path, a);
    EXPECT_EQ(decisions.countText(), QStringLiteral("3 of 5 changes accepted"));
    EXPECT_FALSE(decisions.isAccepted(changed, 0));
    // The file changed on disk is still listed in what is sent, with an empty list of hunks, so
    // each file of the review has an entry.
    EXPECT_EQ(decisions.fileDecisions(), (Sent{{a, {0, 1}}, {b, {0}}, {changed, {}}}));
}

TEST(ReviewDecisions, AFileChangedOnDiskIsNeverCountedNorSent)
{
    ReviewDecisions decisions(threeFiles());
    // Tries to accept its hunks both singly and through setAll; neither has an effect, and the
    // count stays at 3 of 5.
    decisions.set(changed, 1, true);
    decisions.setAll(true);
    EXPECT_EQ(decisions.acceptedCount(), 3);
    EXPECT_EQ(decisions.totalCount(), 5);
    EXPECT_EQ(decisions.fileDecisions().back(), (FileDecision{changed, {}}));
}

TEST(ReviewDecisions, SingleDecisionsAndAllAtOnce)
{
    ReviewDecisions decisions(threeFiles());
    // The numbers sent are the accepted hunk indices, from zero: rejecting index 1 of a leaves
    // {0}.
    decisions.set(a, 1, false);
    EXPECT_EQ(decisions.fileDecisions(), (Sent{{a, {0}}, {b, {0}}, {changed, {}}}));
    EXPECT_EQ(decisions.countText(), QStringLiteral("2 of 5 changes accepted"));
    decisions.setAll(false);
    EXPECT_EQ(decisions.fileDecisions(), (Sent{{a, {}}, {b, {}}, {changed, {}}}));
    EXPECT_EQ(decisions.acceptedCount(), 0);
    decisions.setAll(true);
    EXPECT_EQ(decisions.fileDecisions(), (Sent{{a, {0, 1}}, {b, {0}}, {changed, {}}}));
}

TEST(ReviewDecisions, ANewReviewKeepsTheSelectionOnlyWhileItHasTheFile)
{
    struct Case {
        const char* name;
        Review next;
        QString selected;
    };
    // A selected file that is missing from the next review gives way to the first file, and an
    // empty review has no current file.
    const Case cases[] = {
        {"still there", Review{{reviewedFile(a, 1), reviewedFile(b, 3)}}, b},
        {"gone", Review{{reviewedFile(a, 1), reviewedFile(changed, 1)}}, a},
        {"empty", Review{}, QString()},
    };
    for (const Case& c : cases) {
        ReviewDecisions decisions(threeFiles());
        decisions.select(b);
        // One hunk is rejected first so that a decision carried over would show: in the first case
        // b returns with three hunks, and keeping the rejection would give 3 of 4 instead of 4 of
        // 4.
        decisions.set(b, 0, false);
        decisions.reset(c.next);
        EXPECT_EQ(decisions.current() ? decisions.current()->path : QString(), c.selected) << c.name;
        EXPECT_EQ(decisions.acceptedCount(), decisions.totalCount()) << c.name << ": decisions start over";
    }
}

TEST(ReviewDecisions, ListNamesAndLineTexts)
{
    // A feature's README is listed by its folder's name, since the file name would be the same for
    // each feature. The match is exact in case, so readme.md keeps its own name.
    const std::pair<const char*, const char*> names[] = {
        {".plans/features/map-notes/README.md", "map-notes"},
        {".plans/features/map-notes/readme.md", "readme.md"},
        {"docs/spec.md", "spec.md"},
        {"README.md", "README.md"},
    };
    for (const auto& [path, name] : names) EXPECT_EQ(reviewListName(QString::fromUtf8(path)), QString::fromUtf8(name));
    // The mark, one space, then the text. A kept line thus begins with two spaces, and an empty
    // added line is "+ " with its trailing space.
    EXPECT_EQ(diffLineText({QStringLiteral(" "), QStringLiteral("same")}), QStringLiteral("  same"));
    EXPECT_EQ(diffLineText({QStringLiteral("+"), QString()}), QStringLiteral("+ "));
    EXPECT_EQ(diffLineText({QStringLiteral("-"), QStringLiteral("gone")}), QStringLiteral("- gone"));
}

}  // namespace
}  // namespace agendo::ui::test
