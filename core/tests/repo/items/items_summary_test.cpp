// Reading an item file into its summary.
#include "repo/items/items.h"

#include "fixtures.h"

#include <gtest/gtest.h>

using namespace agendo;
namespace fs = std::filesystem;

namespace {

// Each test hands an item's text to items::summarize and checks the summary that comes back. The
// agendo folder is always "plans" here, and its kind matters only where nothing nearer tells the
// type. Title, status and counts come from the text passed in, which is why many files on disk are
// left empty. The disk is needed for the attachments of an item whose front matter has no list of
// them.
ItemSummary summarize(const test::TempFolder& repo, std::string_view md, std::string_view text,
                      FolderKind kind = FolderKind::Mixed)
{
    return items::summarize(repo.path(), repo.path() / "plans", kind, repo.path() / md, text);
}

}  // namespace

TEST(ItemsSummary, EveryFieldOfAFolderItem)
{
    test::TempFolder repo;
    // The values are in mixed case on purpose, and Y and true both have to be read as yes. The
    // title is quoted because of its colon, and the quotes are not part of the result.
    const std::string text =
        "---\nid: bug-brave-otter-7k2m\ntype: Bug\ntitle: \"Crash: on save\"\nstatus: In-Progress\npriority: HIGH\n"
        "fix: Fixed\nverified: Y\napproved: true\napproved-on: 2024-02-03\ncreated: 2024-01-02\nupdated: 2024-02-03\n"
        "attachments:\n  - file: images/a.png\n---\n- [x] one\n- [ ] two\n```\n- [x] code\n```\n";
    repo.put("plans/BUG-x/README.md", text);

    ItemSummary expected;
    expected.md_path = "plans/BUG-x/README.md";
    expected.item_dir = "plans/BUG-x";
    expected.folder = "plans";
    expected.id = "BUG-brave-otter-7K2M";
    expected.item_type = ItemType::Bug;
    expected.title = "Crash: on save";
    expected.status = "in-progress";
    expected.priority = "high";
    expected.created = "2024-01-02";
    expected.updated = "2024-02-03";
    // The third box is inside a code fence, so it adds to neither number: one done of two.
    expected.done_count = 1;
    expected.task_count = 2;
    expected.attachment_count = 1;
    expected.has_front_matter = true;
    expected.fix = "fixed";
    expected.verified = true;
    expected.approved = true;
    expected.approved_on = "2024-02-03";
    EXPECT_EQ(summarize(repo, "plans/BUG-x/README.md", text), expected);
}

TEST(ItemsSummary, AttachmentCountFromListElseFromDisk)
{
    test::TempFolder repo;
    // Three files are created, but the count from disk is two: files in subfolders are included
    // and hidden ones are not.
    repo.put("plans/FEAT-x/attachments/a.pdf", "a");
    repo.put("plans/FEAT-x/attachments/logs/b.log", "b");
    repo.put("plans/FEAT-x/attachments/.hidden", "c");
    repo.put("plans/FEAT-x/README.md", "");
    const std::string md = "plans/FEAT-x/README.md";
    EXPECT_EQ(summarize(repo, md, "---\ntitle: T\n---\n").attachment_count, 2u);
    // An empty list is an answer, so the files on disk are not looked at. A plain word as in the
    // next line is no list, and the count goes back to disk.
    EXPECT_EQ(summarize(repo, md, "---\nattachments: []\n---\n").attachment_count, 0u);
    EXPECT_EQ(summarize(repo, md, "---\nattachments: none\n---\n").attachment_count, 2u);
    // The entries are counted as listed, without asking whether such files exist; none of these
    // three does.
    EXPECT_EQ(summarize(repo, md, "---\nattachments: [x, y, z]\n---\n").attachment_count, 3u);

    repo.put("plans/flat.md", "");
    repo.put("plans/attachments/c.pdf", "c");  // the agendo folder's own files belong to no flat item
    EXPECT_EQ(summarize(repo, "plans/flat.md", "# Flat\n").attachment_count, 0u);
}

TEST(ItemsSummary, TitleFallsBackToHeadingThenName)
{
    test::TempFolder repo;
    repo.put("plans/FEAT-x-login/README.md", "");
    repo.put("plans/my.notes.md", "");
    // A title of blanks counts as missing, and the number 42 is taken as text. An empty first
    // heading ends the search, so "# Later" isn't used and the name is. Only the last extension is
    // cut off, giving "my.notes", and an item in a folder takes the folder's name.
    const struct {
        std::string_view md;
        std::string_view text;
        std::string_view title;
    } cases[] = {
        {"plans/my.notes.md", "---\ntitle: Given\n---\n# Heading\n", "Given"},
        {"plans/my.notes.md", "---\ntitle: \"  \"\n---\n# Heading #\n", "Heading"},
        {"plans/my.notes.md", "---\ntitle: 42\n---\n", "42"},
        {"plans/my.notes.md", "# \n# Later\n", "my.notes"},
        {"plans/FEAT-x-login/README.md", "no heading", "FEAT-x-login"},
    };
    for (const auto& c : cases) EXPECT_EQ(summarize(repo, c.md, c.text).title, c.title) << c.text;
}

TEST(ItemsSummary, WithoutFrontMatterTheTypeComesFromElsewhere)
{
    test::TempFolder repo;
    repo.put("plans/BUG-0003.md", "");
    // The prefix in the file name wins over the Features folder and over the heading in the text.
    const ItemSummary bug = summarize(repo, "plans/BUG-0003.md", "# As a user I want\n", FolderKind::Features);
    EXPECT_FALSE(bug.has_front_matter);
    EXPECT_EQ(bug.id, std::nullopt);  // ids in file names aren't the item's id here
    EXPECT_EQ(bug.item_type, ItemType::Bug);
    EXPECT_EQ(bug.item_dir, std::nullopt);

    // The block holds a list and no keys, yet it still counts as front matter. Nothing can be read
    // from it, so the type comes from the file name again, ahead of the Tasks folder.
    const ItemSummary invalid = summarize(repo, "plans/BUG-0003.md", "---\n- a\n---\n", FolderKind::Tasks);
    EXPECT_TRUE(invalid.has_front_matter);
    EXPECT_EQ(invalid.item_type, ItemType::Bug);
}
