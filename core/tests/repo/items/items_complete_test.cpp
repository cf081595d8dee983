// Telling an item's type and completing its front matter.
#include "repo/items/items.h"

#include <gtest/gtest.h>

#include <deque>

using namespace agendo;

namespace {

// Hands out the given ids in order and records which types were asked for.
struct ScriptedIds {
    // Must hold at least as many ids as the code under test asks for, since front() on an empty
    // deque is undefined behaviour. Tests that start with none rely on no id being requested.
    std::deque<std::string> ids;
    std::vector<ItemType> asked;

    items::IdSource source()
    {
        // The lambda holds a pointer to this object, so the ScriptedIds has to outlive the source
        // made from it. Both deque and record are changed through it, which lets a test look at
        // them after the call.
        return [this](ItemType type) {
            asked.push_back(type);
            std::string id = ids.front();
            ids.pop_front();
            return id;
        };
    }
};

std::optional<std::string> complete(std::string_view text, std::string_view name, FolderKind kind, ScriptedIds& ids)
{
    // The fixed date is what shows up as created and updated in the expected texts, so they don't
    // depend on the day the tests run.
    return items::complete_front_matter(text, name, kind, ids.source(), "2024-05-01");
}

}  // namespace

TEST(ItemsType, FirstSourceThatTellsWins)
{
    const auto front = [](std::string_view text) { return frontmatter::parse(text); };
    // Each row puts sources in conflict to show which one wins. In the second, "epic" is no known
    // type, so the id's TASK prefix decides over the Features folder. In the third, the id can't
    // be read either and the "Steps to reproduce" heading gives Bug in a Tasks folder. The folder
    // kind is the last resort, and Mixed and Other tell nothing.
    const struct {
        std::string_view text;
        std::string_view name;
        FolderKind kind;
        std::optional<ItemType> type;
    } cases[] = {
        {"---\ntype: Bug Report\nid: FEAT-0001\n---\n", "notes.md", FolderKind::Tasks, ItemType::Bug},
        {"---\ntype: epic\nid: TASK-0003\n---\n", "notes.md", FolderKind::Features, ItemType::Task},
        {"---\nid: nonsense\n---\n## Steps to reproduce\n", "notes.md", FolderKind::Tasks, ItemType::Bug},
        {"plain text", "FEAT-0002-x.md", FolderKind::Bugs, ItemType::Feature},
        {"plain text", "notes.md", FolderKind::Bugs, ItemType::Bug},
        {"plain text", "notes.md", FolderKind::Mixed, std::nullopt},
        {"plain text", "notes.md", FolderKind::Other, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = front(c.text);
        EXPECT_EQ(items::item_type(parsed, c.name, frontmatter::body(c.text), c.kind), c.type) << c.text;
    }
}

TEST(ItemsType, KindOfCountsTypedItems)
{
    // Items without a type are ignored: with no typed item at all the given kind stays, two bugs
    // and an unknown make Bugs whatever was given, and two different types make Mixed.
    EXPECT_EQ(items::kind_of({std::nullopt, std::nullopt}, FolderKind::Tasks), FolderKind::Tasks);
    EXPECT_EQ(items::kind_of({ItemType::Bug, std::nullopt, ItemType::Bug}, FolderKind::Features), FolderKind::Bugs);
    EXPECT_EQ(items::kind_of({ItemType::Bug, ItemType::Task}, FolderKind::Bugs), FolderKind::Mixed);
}

TEST(ItemsComplete, FinishedFeatureWithoutIdGetsEverythingInPlaceAndTwiceGivesNone)
{
    // Status done implies both implementation: done and approved: yes. These two go right after
    // the status, while id, created and updated are added at the end of the block because none of
    // their neighbours is there to follow.
    ScriptedIds ids{{"FEAT-brave-otter-7K2M"}, {}};
    const std::string text = "---\ntitle: Login\nstatus: done\ntype: feature\n---\n\n# Login\n";
    const auto completed = complete(text, "login.md", FolderKind::Features, ids);
    ASSERT_TRUE(completed);
    EXPECT_EQ(*completed,
              "---\ntitle: Login\nstatus: done\nimplementation: done\napproved: yes\ntype: feature\n"
              "id: FEAT-brave-otter-7K2M\ncreated: 2024-05-01\nupdated: 2024-05-01\n---\n\n# Login\n");
    EXPECT_EQ(ids.asked, std::vector<ItemType>{ItemType::Feature});
    // Completing is idempotent: nullopt means there was nothing to add. The only scripted id is
    // used up by now, so a second request would also break here.
    EXPECT_EQ(complete(*completed, "login.md", FolderKind::Features, ids), std::nullopt);
}

TEST(ItemsComplete, IdOfAnotherTypeIsReplacedAndAMatchingOneKept)
{
    // The type field says bug and the id says feature; the type wins. The new id takes the old
    // one's line, so the order of the keys is unchanged.
    ScriptedIds ids{{"BUG-calm-crane-4ZZZ"}, {}};
    const auto replaced = complete("---\nid: FEAT-brave-otter-7K2M\ntype: bug\ntitle: T\nstatus: open\nfix: none\n"
                                   "verified: no\napproved: no\ncreated: 2024-01-01\nupdated: 2024-01-01\n---\n",
                                   "t.md", FolderKind::Mixed, ids);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(replaced->starts_with("---\nid: BUG-calm-crane-4ZZZ\ntype: bug\n"));

    // Here the type is missing and is read from the id's own prefix. The id is recognised in lower
    // case and with a short number, and its spelling in the text isn't normalised.
    const auto kept = complete("---\nid: bug-12\ntitle: T\n---\n", "t.md", FolderKind::Mixed, ids);
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, "---\nid: bug-12\ntitle: T\ntype: bug\nstatus: open\nfix: none\nverified: no\napproved: no\n"
                     "created: 2024-05-01\nupdated: 2024-05-01\n---\n");
    EXPECT_TRUE(ids.ids.empty());
}

TEST(ItemsComplete, TextWithoutFrontMatterNeedsATypeFromSomewhere)
{
    // One id serves both calls: the first must return without asking for it, as a Mixed folder, a
    // plain name and a plain text give no type. An id drawn there would be lost.
    ScriptedIds ids{{"FEAT-able-alpaca-2222"}, {}};
    const std::string text = "# Dark mode\n\nSome notes.\n";
    EXPECT_EQ(complete(text, "notes.md", FolderKind::Mixed, ids), std::nullopt);
    EXPECT_TRUE(ids.asked.empty());

    // With the folder now telling the type, a whole block is put in front, with the title taken
    // from the heading and one blank line before the old text, which is kept unchanged.
    const auto completed = complete(text, "notes.md", FolderKind::Features, ids);
    ASSERT_TRUE(completed);
    EXPECT_EQ(*completed, "---\nid: FEAT-able-alpaca-2222\ntype: feature\ntitle: Dark mode\nstatus: proposed\n"
                          "implementation: none\napproved: no\ncreated: 2024-05-01\nupdated: 2024-05-01\n---\n\n"
                          "# Dark mode\n\nSome notes.\n");
}

TEST(ItemsComplete, KeysThatArePresentStayAsTheyAre)
{
    // The title falls back to the file name without its extension, since the body has no heading.
    // The approval stays "no" although the status is a finished one: defaults fill gaps and don't
    // correct values.
    ScriptedIds ids{{"TASK-able-alpaca-2222"}, {}};
    // An empty `done:` counts as present; an empty title doesn't; the status's case is kept in the text.
    const auto completed = complete("---\ntype: task\ntitle:\nstatus: Done\ndone:\napproved: no\n---\nno heading\n",
                                    "tidy-up.md", FolderKind::Tasks, ids);
    ASSERT_TRUE(completed);
    EXPECT_EQ(*completed, "---\ntype: task\ntitle: tidy-up\nstatus: Done\ndone:\napproved: no\n"
                          "id: TASK-able-alpaca-2222\ncreated: 2024-05-01\nupdated: 2024-05-01\n---\nno heading\n");
}

TEST(ItemsComplete, DuplicateBugDefaultsToWontFixAndIsApproved)
{
    // No ids are needed, because BUG-0004 already matches the type it gives. For a duplicate the
    // default fix is wont-fix, not none, and approved becomes yes. The missing type goes to the
    // end, after updated.
    ScriptedIds ids{};
    const auto completed = complete("---\nid: BUG-0004\ntitle: Dup\nstatus: duplicate\ncreated: 2024-01-01\n"
                                    "updated: 2024-01-01\n---\n",
                                    "dup.md", FolderKind::Bugs, ids);
    ASSERT_TRUE(completed);
    EXPECT_EQ(*completed, "---\nid: BUG-0004\ntitle: Dup\nstatus: duplicate\nfix: wont-fix\nverified: no\n"
                          "approved: yes\ncreated: 2024-01-01\nupdated: 2024-01-01\ntype: bug\n---\n");
}

TEST(ItemsComplete, InvalidBlockIsLeftAlone)
{
    // A list where keys are expected and YAML that doesn't parse both give nullopt, though the
    // Features folder could tell the type. Adding keys to such a block could not give valid front
    // matter.
    ScriptedIds ids{};
    EXPECT_EQ(complete("---\n- a\n---\n# T\n", "t.md", FolderKind::Features, ids), std::nullopt);
    EXPECT_EQ(complete("---\ntitle: [unclosed\n---\n# T\n", "t.md", FolderKind::Features, ids), std::nullopt);
}
