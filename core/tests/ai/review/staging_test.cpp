// Staging proposals and the review built from them.
#include "ai/review/staging.h"

#include "fixtures.h"

#include <gtest/gtest.h>

using namespace agendo;

namespace {

// Unapproved and without boxes, so adding plain text is allowed while adding a checked box is
// refused.
const char* const task = "---\ntype: task\nstatus: todo\ndone: no\napproved: no\n---\n# Task\n";

}  // namespace

// Follows one file through an accepted proposal, a change on disk and a refused proposal.
TEST(Staging, ProposalsAreJudgedAgainstTheFirstOriginal)
{
    test::TempFolder folder;
    folder.put("t.md", task);
    Staging staging;
    const std::string edited = std::string(task) + "More.\n";
    EXPECT_EQ(staging.propose(folder.path(), "t.md", edited), std::nullopt);

    // The disk changes after the first proposal: later proposals still compare
    // with the first original, and the review reports the change.
    folder.put("t.md", "---\ntype: task\nstatus: todo\ndone: no\napproved: yes\n---\n# Task\n");
    // A proposal is the whole new text of the file, not an addition to what is staged.
    const std::string refused = edited + "- [x] box\n";
    // The file on disk now says `approved: yes`, but the stored original still says `no`, so the
    // checked box is refused.
    EXPECT_TRUE(staging.propose(folder.path(), "t.md", refused)->starts_with("Rejected: this item isn't approved"));
    // A refused proposal leaves the earlier staged text in place.
    EXPECT_EQ(staging.current_text(folder.path(), "t.md"), edited);
    EXPECT_EQ(staging.entries().at("t.md").original, task);

    const Review review = staging.review(folder.path());
    ASSERT_EQ(review.files.size(), 1u);
    // The disk is compared with the stored original, not with the proposal.
    EXPECT_TRUE(review.files[0].changed_on_disk);
    EXPECT_FALSE(review.files[0].is_new);
    EXPECT_EQ(review.files[0].proposed, edited);
}

TEST(Staging, ReviewInPathOrderWithoutUnchangedFiles)
{
    test::TempFolder folder;
    folder.put("b.md", "b\n");
    folder.put("a.md", "a\n");
    folder.put("c.md", "c\n");
    Staging staging;
    EXPECT_TRUE(staging.is_empty());
    // Staged out of order on purpose, and a.md is proposed with the text it already has.
    staging.propose(folder.path(), "c.md", "c\nC\n");
    staging.propose(folder.path(), "b.md", "B\n");
    staging.propose(folder.path(), "a.md", "a\n");
    staging.propose_new_item(".plans/tasks/TASK-1.md", {".plans/tasks", ItemType::Task}, "one\ntwo\n");
    EXPECT_FALSE(staging.is_empty());

    Review review = staging.review(folder.path());
    // Four paths were proposed, but a.md has no change to show. The new item comes first because
    // `.` sorts before letters.
    ASSERT_EQ(review.files.size(), 3u);
    EXPECT_EQ(review.files[0].path, ".plans/tasks/TASK-1.md");
    EXPECT_TRUE(review.files[0].is_new);
    EXPECT_FALSE(review.files[0].changed_on_disk);
    ASSERT_EQ(review.files[0].hunks.size(), 1u);
    EXPECT_EQ(review.files[0].hunks[0].header, "@@ -1,0 +1,2 @@");
    EXPECT_EQ(review.files[1].path, "b.md");
    EXPECT_EQ(review.files[2].path, "c.md");

    // Proposing the original back takes a file out of the review.
    staging.propose(folder.path(), "b.md", "b\n");
    staging.propose(folder.path(), "c.md", "c\n");
    // A review is a snapshot, so it has to be built again to show the later proposals.
    review = staging.review(folder.path());
    ASSERT_EQ(review.files.size(), 1u);
    EXPECT_EQ(review.files[0].path, ".plans/tasks/TASK-1.md");
}

// A staged text needs no file on disk, and a file on disk needs no staged text.
TEST(Staging, CurrentText)
{
    test::TempFolder folder;
    folder.put("disk.md", "on disk\n");
    // These bytes aren't valid UTF-8, so the file can't be given out as text.
    folder.put("binary.md", std::string("\xff\xfe", 2));
    Staging staging;
    staging.propose_new_item("new.md", {"", ItemType::Task}, "new\n");
    EXPECT_EQ(staging.current_text(folder.path(), "disk.md"), "on disk\n");
    EXPECT_EQ(staging.current_text(folder.path(), "new.md"), "new\n");
    EXPECT_EQ(staging.current_text(folder.path(), "missing.md"), std::nullopt);
    // An unreadable text gives the same result as a missing file, so callers can't tell them apart
    // by this value.
    EXPECT_EQ(staging.current_text(folder.path(), "binary.md"), std::nullopt);
}

TEST(Staging, NewFileWhosePathAppearedCountsAsChangedOnDisk)
{
    test::TempFolder folder;
    Staging staging;
    // Covers both ways to stage a file that doesn't exist yet: as a new item and as a plain
    // proposal for an unused path.
    staging.propose_new_item("f/FEAT-1.md", {"f", ItemType::Feature}, "proposed\n");
    staging.propose(folder.path(), "notes.md", "written\n");
    EXPECT_FALSE(staging.review(folder.path()).files[0].changed_on_disk);

    folder.put("f/FEAT-1.md", "pulled meanwhile\n");
    // Content that isn't valid UTF-8 still has to count as a change, although it can't be read as
    // text.
    folder.put("notes.md", std::string("\xff", 1));
    const Review review = staging.review(folder.path());
    // Files are in path order, so index 0 is `f/FEAT-1.md` and index 1 is `notes.md`.
    EXPECT_TRUE(review.files[0].changed_on_disk);
    EXPECT_TRUE(review.files[1].changed_on_disk);
}

// Puts back a set of proposals that weren't written, while the session may have staged others
// meanwhile.
TEST(Staging, RestoreKeepsEntriesStagedSince)
{
    Staging session;
    session.propose_new_item("b.md", {"", ItemType::Task}, "newer\n");
    Staging unwritten;
    unwritten.propose_new_item("a.md", {"", ItemType::Task}, "a\n");
    unwritten.propose_new_item("b.md", {"", ItemType::Task}, "older\n");
    // `a.md` is missing from the session and comes back; `b.md` is in both, and the session's
    // newer text wins.
    session.restore(std::move(unwritten));
    EXPECT_EQ(session.entries().size(), 2u);
    EXPECT_EQ(session.entries().at("a.md").proposed, "a\n");
    EXPECT_EQ(session.entries().at("b.md").proposed, "newer\n");
}
