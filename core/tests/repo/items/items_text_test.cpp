// New-item texts, folder names, headings and link rebasing.
#include "repo/items/items.h"

#include <gtest/gtest.h>

using namespace agendo;

// These tests cover functions that turn strings into strings and touch no files, so most compare
// the exact output. A new item is made of three parts tested here: the front matter block, the
// body template for its type and the folder name built from id and title. The last two tests cover
// how a heading is found for a title and how links are adjusted when a text moves one folder down.
TEST(ItemsNewText, BugTitleWithColonIsQuotedAndProgressComesBeforeApproval)
{
    EXPECT_EQ(items::new_front_matter("BUG-brave-otter-7K2M", ItemType::Bug, "Crash: on save", "2024-05-01"),
              "---\n"
              "id: BUG-brave-otter-7K2M\n"
              "type: bug\n"
              "title: \"Crash: on save\"\n"
              "status: open\n"
              "fix: none\n"
              "verified: no\n"
              "approved: no\n"
              "priority: medium\n"
              "created: 2024-05-01\n"
              "updated: 2024-05-01\n"
              "attachments: []\n"
              "---\n"
              "\n");
}

TEST(ItemsNewText, EachTypeStartsAtItsFirstStatusWithItsProgressKeys)
{
    const std::string feature = items::new_front_matter("FEAT-0001", ItemType::Feature, "Login", "2024-05-01");
    EXPECT_NE(feature.find("title: Login\nstatus: proposed\nimplementation: none\napproved: no\n"), std::string::npos);
    // A bare yes is a boolean to YAML 1.1 readers, so this title has to be quoted to remain text,
    // while "Login" needs no quotes.
    const std::string task = items::new_front_matter("TASK-0001", ItemType::Task, "yes", "2024-05-01");
    EXPECT_NE(task.find("title: \"yes\"\nstatus: todo\ndone: no\napproved: no\n"), std::string::npos);
}

TEST(ItemsNewText, TemplatesKeepTheTitleAsWrittenAndHaveNoCountedBoxes)
{
    // The title goes into a Markdown heading, not into YAML, so neither the colon nor the
    // asterisks are quoted or escaped.
    const std::string feature = items::item_template(ItemType::Feature, "Login: *fast*");
    EXPECT_TRUE(feature.starts_with("# Login: *fast*\n\n## Summary\n\n"));
    EXPECT_NE(feature.find("## Requirements\n\n<!-- One checkbox per requirement. Agents check a box only when that "
                           "requirement is fully implemented. -->\n- [ ] \n\n## Acceptance criteria\n\n- [ ] \n"),
              std::string::npos);
    EXPECT_TRUE(feature.ends_with("## Out of scope\n\n## Implementation log\n\n"
                                  "<!-- Agents append one dated entry per work session, newest last. -->\n"));

    const std::string bug = items::item_template(ItemType::Bug, "Crash");
    EXPECT_NE(bug.find("## Environment\n\n- App version: \n- OS: \n\n## Steps to reproduce\n\n1. \n\n"), std::string::npos);
    // The bug template brings four boxes with text of their own, so a new bug starts at 0 of 4.
    // The task's only box has no text after it and isn't counted, which gives 0 of 0 below.
    EXPECT_EQ(items::checklist_counts(bug), (items::ChecklistCounts{0, 4}));

    const std::string task = items::item_template(ItemType::Task, "Tidy");
    EXPECT_NE(task.find("## Done when\n\n- [ ] \n\n## Notes\n\n## Implementation log\n"), std::string::npos);
    EXPECT_EQ(items::checklist_counts(task), (items::ChecklistCounts{0, 0}));

    // Line counts: 26, 29 and 20 lines, each ending in a newline.
    EXPECT_EQ(std::count(feature.begin(), feature.end(), '\n'), 26);
    EXPECT_EQ(std::count(bug.begin(), bug.end(), '\n'), 29);
    EXPECT_EQ(std::count(task.begin(), task.end(), '\n'), 20);
}

TEST(ItemsNewText, FolderNameIsIdDashSlug)
{
    // Accented letters become their base letters, each run of other characters becomes one dash,
    // and none is left at the end where the "!" was. A title with nothing usable gives "item", so
    // the name never ends in a bare dash.
    EXPECT_EQ(items::item_dir_name("FEAT-brave-otter-7K2M", "Crème brûlée — v2!"), "FEAT-brave-otter-7K2M-creme-brulee-v2");
    EXPECT_EQ(items::item_dir_name("BUG-0001", "!!!"), "BUG-0001-item");
}

TEST(ItemsFirstHeading, FirstHashSpaceLineDecides)
{
    // Only a single "#" followed by a space starts a heading here, so "## Sub" and "#NoSpace" are
    // passed over. White space and the closing hashes are cut off; in "# ###" that leaves nothing.
    const struct {
        std::string_view text;
        std::optional<std::string> heading;
    } cases[] = {
        {"intro\n# Login page ##\nmore", "Login page"},
        {"# \t Spaced  #\r\n", "Spaced"},
        {"## Sub\n#NoSpace\n# Real", "Real"},
        {"# ###\n# Later", std::nullopt},  // an empty first heading ends the search
        {"```\n# In code\n```", "In code"},  // fences aren't skipped
        {"no heading", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(items::first_heading(c.text), c.heading) << c.text;
}

TEST(ItemsRebaseLinks, RelativeTargetsGoOneLevelUp)
{
    // A text moved into a folder of its own is one level deeper, so "b.md" must become "../b.md".
    // Anchors, absolute paths, targets with a scheme, targets in angle brackets and empty ones
    // stay as they are. Reference definitions and bare addresses stay too, as they aren't written
    // as "](target". A missing closing bracket doesn't stop the change.
    const struct {
        std::string_view text;
        std::string_view rebased;
    } cases[] = {
        {"[a](b.md)", "[a](../b.md)"},
        {"![i](images/x.png) and [c](c.md#s)", "![i](../images/x.png) and [c](../c.md#s)"},
        {"[s](#section) [r](/abs) [w](https://x.org) [m](mailto:a@b.c) [t](<a b.md>)",
         "[s](#section) [r](/abs) [w](https://x.org) [m](mailto:a@b.c) [t](<a b.md>)"},
        {"[e]() tail", "[e]() tail"},
        {"[open](no-close", "[open](../no-close"},
        {"[ref]: notes.md and http://bare", "[ref]: notes.md and http://bare"},
    };
    for (const auto& c : cases) EXPECT_EQ(items::rebase_links_one_level_down(c.text), c.rebased) << c.text;
}
