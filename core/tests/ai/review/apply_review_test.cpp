// Writing what the user accepted of a review.
#include "ai/review/apply_review.h"

#include "fixtures.h"
#include "repo/repo.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// Numbers lines from 0. The default of -1 equals no line number, so numbered(20) is the unchanged
// text and numbered(20, 3, 14) differs from it in two lines.
std::string numbered(int count, int changed_a = -1, int changed_b = -1)
{
    std::string out;
    for (int n = 0; n < count; ++n)
        out += (n == changed_a || n == changed_b ? "changed " : "line ") + std::to_string(n) + "\n";
    return out;
}

// Member order matters: the repo is opened on the folder's path, so the folder comes first and,
// being destroyed in reverse order, outlives it. The date variable is set before the repo opens.
struct Fixture {
    test::TempFolder folder;
    test::ScopedEnv today{"AGENDO_TODAY", "2026-01-15"};
    std::shared_ptr<AgendoRepo> repo = AgendoRepo::open(folder.path().string());
    Staging staging;

    fs::path path(const std::string& rel) const { return folder.path() / rel; }
    ApplyResult accept_all()
    {
        // The review is made at the moment of the call, so decisions and disk agree. Tests that
        // change a file in between take their decisions by hand.
        return ai::apply_review(*repo, staging, ai::all_decisions(staging.review(repo->root_path())));
    }
};

}  // namespace

// Covers the ways a decision can turn out: some hunks accepted, an empty list, no decision at all,
// a path that was never staged, and a second decision for the same path.
TEST(ApplyReview, AcceptedRejectedAndSkipped)
{
    Fixture f;
    f.folder.put("two.md", numbered(20));
    f.folder.put("none.md", "old\n");
    f.folder.put("undecided.md", "old\n");
    f.folder.put("same.md", "a\nb\n");
    ASSERT_EQ(f.staging.propose(f.repo->root_path(), "two.md", numbered(20, 3, 14)), std::nullopt);
    f.staging.propose(f.repo->root_path(), "none.md", "new\n");
    f.staging.propose(f.repo->root_path(), "undecided.md", "new\n");
    // Proposes what is already on disk, so there is nothing to write and the path shows up in
    // neither list below.
    f.staging.propose(f.repo->root_path(), "same.md", "a\nb\n");

    const ApplyResult result = ai::apply_review(
        *f.repo, f.staging, {{"two.md", {1}}, {"none.md", {}}, {"elsewhere.md", {0}}, {"two.md", {0}}});
    EXPECT_EQ(result.written, (std::vector<std::string>{"two.md"}));
    EXPECT_EQ(result.skipped, (std::vector<std::string>{"none.md", "undecided.md"}));
    EXPECT_TRUE(result.conflicts.empty());
    EXPECT_TRUE(result.refused.empty());
    EXPECT_EQ(test::slurp(f.path("two.md")), numbered(20, 14));
    EXPECT_EQ(test::slurp(f.path("none.md")), "old\n");
    // Skipped files leave the staging too, not just the written ones.
    EXPECT_TRUE(f.staging.entries().empty());
}

TEST(ApplyReview, EmptyDecisionsSkipEverything)
{
    Fixture f;
    f.folder.put("a.md", "a\n");
    f.staging.propose(f.repo->root_path(), "a.md", "A\n");
    // With no decisions at all the call still uses up the staging, so the next review is empty.
    const ApplyResult result = ai::apply_review(*f.repo, f.staging, {});
    EXPECT_EQ(result.skipped, (std::vector<std::string>{"a.md"}));
    EXPECT_TRUE(f.staging.review(f.repo->root_path()).files.empty());
    EXPECT_EQ(test::slurp(f.path("a.md")), "a\n");
}

TEST(ApplyReview, FileChangedOnDiskIsAConflict)
{
    Fixture f;
    f.folder.put("a.md", "a\n");
    f.staging.propose(f.repo->root_path(), "a.md", "A\n");
    // Decisions are taken before the file changes, as when a user edits it while the review is
    // open.
    const auto decisions = ai::all_decisions(f.staging.review(f.repo->root_path()));
    f.folder.put("a.md", "edited by hand\n");
    const ApplyResult result = ai::apply_review(*f.repo, f.staging, decisions);
    EXPECT_EQ(result.conflicts, (std::vector<std::string>{"a.md"}));
    EXPECT_TRUE(result.written.empty());
    // The hand edit wins, since the proposal was made against text that is no longer there.
    EXPECT_EQ(test::slurp(f.path("a.md")), "edited by hand\n");
}

// A new item has no earlier text to compare with, so the conflict is that a file now exists at a
// path that was free when the item was proposed.
TEST(ApplyReview, NewItemWhosePathAppearedIsAConflict)
{
    Fixture f;
    f.repo->set_up();
    const std::string path = ".plans/features/FEAT-abc1-x.md";
    f.staging.propose_new_item(path, {".plans/features", ItemType::Feature}, "# Proposed\n");
    const auto decisions = ai::all_decisions(f.staging.review(f.repo->root_path()));
    f.folder.put(path, "# Pulled meanwhile\n");
    const ApplyResult result = ai::apply_review(*f.repo, f.staging, decisions);
    EXPECT_EQ(result.conflicts, (std::vector<std::string>{path}));
    EXPECT_TRUE(result.created_items.empty());
    EXPECT_EQ(test::slurp(f.path(path)), "# Pulled meanwhile\n");
}

TEST(ApplyReview, HunksThatTogetherLeaveTheItemOutOfStepAreRefused)
{
    Fixture f;
    const std::string front = "---\ntype: task\nstatus: in-progress\ndone: no\napproved: yes\n---\n";
    // These unchanged lines keep the front matter and the checkbox apart in the diff. With a
    // shorter body the two changes could merge into one hunk, and the assertion on two hunks would
    // fail.
    const std::string body = "# Task\n\nSome text\nmore text\nand more\nlines\nbetween\nthe\nchanges\n\n";
    f.folder.put("t.md", front + body + "- [ ] the box\n");
    const std::string finished = "---\ntype: task\nstatus: done\ndone: yes\napproved: yes\n---\n";
    f.staging.propose(f.repo->root_path(), "t.md", finished + body + "- [x] the box\n");
    const Review review = f.staging.review(f.repo->root_path());
    ASSERT_EQ(review.files.at(0).hunks.size(), 2u);

    // Takes hunk 0, the front matter, without hunk 1, the checkbox. The result would say `status:
    // done` above an open box, so the check has to look at the merged text rather than at each
    // hunk alone.
    const ApplyResult result = ai::apply_review(*f.repo, f.staging, {{"t.md", {0}}});
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].path, "t.md");
    EXPECT_EQ(result.refused[0].reason,
              "The accepted changes together leave the item out of step: `status: done` needs every box checked, but 1 "
              "is still open. Accept the matching changes too, or none of them.");
    // Refusal covers the whole file: the accepted hunk isn't written either.
    EXPECT_EQ(test::slurp(f.path("t.md")), front + body + "- [ ] the box\n");
}

TEST(ApplyReview, NewItemInARepoWithoutAgendoFoldersSetsItUpFirst)
{
    Fixture f;
    // The repo starts with just a README, so the agendo folders have to be created before the item
    // can be.
    f.folder.put("README.md", "# Tool\n");
    const std::string path = ".plans/bugs/BUG-abc1-crash/README.md";
    const std::string text = "---\nid: BUG-abc1\ntype: bug\ntitle: Crash\nstatus: open\napproved: no\n---\n# Crash\n";
    f.staging.propose_new_item(path, {".plans/bugs", ItemType::Bug}, text);

    const ApplyResult result = f.accept_all();
    EXPECT_EQ(result.created_items, (std::vector<std::string>{path}));
    // A new item counts as written as well as created, so both lists name it.
    EXPECT_EQ(result.written, (std::vector<std::string>{path}));
    EXPECT_EQ(test::slurp(f.path(path)), text);
    // These two files come from the set-up, not from the proposal.
    EXPECT_TRUE(fs::is_regular_file(f.path("spec.md")));
    EXPECT_TRUE(fs::is_regular_file(f.path(".plans/bugs/AGENTS.md")));
    // The item has a folder of its own, yet its `folder` is the agendo folder above that.
    EXPECT_EQ(f.repo->item(path).folder, ".plans/bugs");
}

TEST(ApplyReview, NewItemFolderIsMadeWhenMissing)
{
    Fixture f;
    f.repo->set_up();
    // The repo is set up but lacks this one folder, unlike the test before, where nothing was set
    // up.
    fs::remove_all(f.path(".plans/tasks"));
    const std::string path = ".plans/tasks/TASK-abc1-x.md";
    f.staging.propose_new_item(path, {".plans/tasks", ItemType::Task}, "# X\n");
    const ApplyResult result = f.accept_all();
    EXPECT_EQ(result.created_items, (std::vector<std::string>{path}));
    // It isn't enough that the directory exists: the repo must also know it as an agendo folder of
    // the right kind.
    EXPECT_TRUE(f.repo->folder(".plans/tasks").is_agendo);
    EXPECT_EQ(f.repo->folder(".plans/tasks").kind, FolderKind::Tasks);
}

// A folder on an edit's path swapped for a link to a copy outside the repo after the edit was
// staged: the path is checked again as it is written, and the copy is never written.
TEST(ApplyReview, PathThatNowLeadsOutOfTheRepoIsRefused)
{
    Fixture f;
    const test::TempFolder outside;
    f.folder.put("notes/a.md", "a\n");
    f.folder.put("b.md", "b\n");
    f.staging.propose(f.repo->root_path(), "notes/a.md", "A\n");
    f.staging.propose(f.repo->root_path(), "b.md", "B\n");
    const auto decisions = ai::all_decisions(f.staging.review(f.repo->root_path()));
    // The copy has the same text as the staged edit's base, so comparing contents finds no
    // conflict. Checking where the path leads is what has to catch this.
    fs::copy(f.path("notes"), outside.path() / "notes");
    fs::remove_all(f.path("notes"));
    fs::create_directory_symlink(outside.path() / "notes", f.path("notes"));

    const ApplyResult result = ai::apply_review(*f.repo, f.staging, decisions);
    ASSERT_EQ(result.refused.size(), 1u);
    EXPECT_EQ(result.refused[0].path, "notes/a.md");
    EXPECT_EQ(result.refused[0].reason, "“notes/a.md” leads outside the repo (through a symlink), so it wasn't written.");
    // A refused file doesn't stop the ones after it.
    EXPECT_EQ(result.written, (std::vector<std::string>{"b.md"}));
    EXPECT_EQ(test::slurp(outside.path() / "notes/a.md"), "a\n");
    // No stray file, such as a temporary one, was left outside the repo either.
    EXPECT_EQ(outside.names("notes"), std::vector<std::string>{"a.md"});
    EXPECT_EQ(test::slurp(f.path("b.md")), "B\n");
}

// Files are written in path order: `a.md` succeeds, `b/new.md` fails, and `c.md` is never tried.
TEST(ApplyReview, AFailedWriteKeepsItAndTheFilesAfterItStaged)
{
    Fixture f;
    f.folder.put("a.md", "a\n");
    f.folder.put("c.md", "c\n");
    // "b" is a file, so nothing can be written below it.
    f.folder.put("b", "in the way\n");
    f.staging.propose(f.repo->root_path(), "a.md", "A\n");
    f.staging.propose(f.repo->root_path(), "b/new.md", "new\n");
    f.staging.propose(f.repo->root_path(), "c.md", "C\n");

    const AgendoError error = test::caught([&] { f.accept_all(); });
    EXPECT_EQ(error.kind(), AgendoError::Kind::Io);
    // The failure is thrown, so there is no ApplyResult, and the message has to tell what was
    // already written.
    EXPECT_TRUE(error.msg().ends_with(". Written before the failure: a.md.")) << error.msg();
    EXPECT_EQ(test::slurp(f.path("a.md")), "A\n");
    EXPECT_EQ(test::slurp(f.path("c.md")), "c\n");
    std::vector<std::string> kept;
    for (const auto& [path, entry] : f.staging.entries()) kept.push_back(path);
    // The file that was written is gone from the staging, so a retry can't apply it twice.
    EXPECT_EQ(kept, (std::vector<std::string>{"b/new.md", "c.md"}));

    // The session puts them back behind what was staged meanwhile.
    Staging session;
    session.propose(f.repo->root_path(), "c.md", "C, proposed since\n");
    // For `c.md` the newer proposal already in the session stays and the restored one is dropped.
    // `b/new.md` has no rival, so it returns.
    session.restore(std::move(f.staging));
    EXPECT_EQ(session.entries().at("b/new.md").proposed, "new\n");
    EXPECT_EQ(session.entries().at("c.md").proposed, "C, proposed since\n");

    // Once the way is clear, applying again writes them.
    fs::remove(f.path("b"));
    // The fixture's staging was moved from above, so it needs a new value before accept_all uses
    // it again.
    f.staging = std::move(session);
    const ApplyResult result = f.accept_all();
    EXPECT_EQ(result.written, (std::vector<std::string>{"b/new.md", "c.md"}));
    EXPECT_EQ(test::slurp(f.path("c.md")), "C, proposed since\n");
}
