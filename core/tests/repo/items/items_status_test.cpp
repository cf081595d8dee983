// Status, progress and approval rules, and the functions the editor calls.
#include "repo/items/items.h"

#include "fixtures.h"

#include <gtest/gtest.h>

using namespace agendo;

namespace {

// The tests check the rules that tie an item's status to its progress fields, its approval and
// whether it is finished. Text functions get this block and return a changed copy, which is
// compared in full or searched for lines that must be adjacent, so the order of its keys matters
// to many expectations. The finished rule is tried on summaries built in memory, and the filter
// rests on that rule. The last test goes through the functions the editor calls, which find the
// type and the date themselves.
const std::string bug = "---\nid: BUG-0001\ntype: bug\ntitle: Crash\nstatus: open\nfix: none\nverified: no\n"
                        "approved: no\nupdated: 2024-01-01\n---\nBody\n";

// Leaves the progress fields unset, so a test sees what the status alone decides until it sets one
// of them.
ItemSummary summary(std::optional<ItemType> type, std::optional<std::string> status)
{
    ItemSummary item;
    item.item_type = type;
    item.status = std::move(status);
    return item;
}

}  // namespace

TEST(ItemsStatus, ProgressFieldsFollowTheTable)
{
    using F = std::vector<items::Field>;
    // An empty list means the status says nothing about progress and the fields in the file stay
    // as they are. A bug in progress does imply values, while a feature in progress does not.
    const struct {
        ItemType type;
        std::string_view status;
        F fields;
    } cases[] = {
        {ItemType::Feature, "planned", {{"implementation", "none"}}},
        {ItemType::Feature, "dropped", {{"implementation", "none"}}},
        {ItemType::Feature, "partial", {{"implementation", "partial"}}},
        {ItemType::Feature, "in-progress", {}},
        {ItemType::Feature, "Done", {}},  // compared exactly
        {ItemType::Bug, "confirmed", {{"fix", "none"}, {"verified", "no"}}},
        {ItemType::Bug, "in-progress", {{"fix", "in-progress"}, {"verified", "no"}}},
        {ItemType::Bug, "verified", {{"fix", "fixed"}, {"verified", "yes"}}},
        {ItemType::Bug, "wont-fix", {{"fix", "wont-fix"}, {"verified", "no"}}},
        {ItemType::Bug, "duplicate", {}},
        {ItemType::Task, "in-progress", {{"done", "no"}}},
        {ItemType::Task, "done", {{"done", "yes"}}},
        {ItemType::Task, "blocked", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(items::progress_fields_for_status(c.type, c.status), c.fields) << c.status;
}

TEST(ItemsStatus, ValidValuesAreExact)
{
    // Nothing is trimmed or lower-cased here, and a status must belong to the given type. Input
    // typed by a user has to be normalised before it is checked.
    EXPECT_TRUE(items::valid_status(ItemType::Bug, "wont-fix"));
    EXPECT_FALSE(items::valid_status(ItemType::Task, "proposed"));
    EXPECT_FALSE(items::valid_status(ItemType::Feature, "Done"));
    EXPECT_TRUE(items::valid_priority("critical"));
    EXPECT_FALSE(items::valid_priority(" high"));
}

TEST(ItemsStatus, ApplyStatusSetsImpliedFieldsOnly)
{
    // Moving to verified changes three lines, status, fix and verified. The approval and the
    // updated date are not touched by this call.
    const std::string verified = items::apply_status(bug, ItemType::Bug, "verified");
    EXPECT_EQ(verified, "---\nid: BUG-0001\ntype: bug\ntitle: Crash\nstatus: verified\nfix: fixed\nverified: yes\n"
                        "approved: no\nupdated: 2024-01-01\n---\nBody\n");

    // One expected text serves two calls: duplicate implies no progress values for a bug, and
    // without a type none can be worked out, so both change just the status line.
    const std::string only_status = "---\nid: BUG-0001\ntype: bug\ntitle: Crash\nstatus: duplicate\nfix: none\n"
                                    "verified: no\napproved: no\nupdated: 2024-01-01\n---\nBody\n";
    EXPECT_EQ(items::apply_status(bug, ItemType::Bug, "duplicate"), only_status);
    EXPECT_EQ(items::apply_status(bug, std::nullopt, "duplicate"), only_status);

    // A missing progress key lands after its anchor.
    EXPECT_EQ(items::apply_status("---\ntitle: T\nstatus: todo\npriority: low\n---\n", ItemType::Task, "done"),
              "---\ntitle: T\nstatus: done\ndone: yes\npriority: low\n---\n");
}

TEST(ItemsStatus, ApprovalAddsAndRemovesItsDate)
{
    // The date goes directly below the approval it belongs to, not at the end of the block.
    const std::string approved = items::apply_approval(bug, true, "2024-05-01");
    EXPECT_NE(approved.find("verified: no\napproved: yes\napproved-on: 2024-05-01\nupdated:"), std::string::npos);

    const std::string twice = items::apply_approval(items::apply_approval(approved, true, "2024-06-01"), true, "2024-06-01");
    EXPECT_NE(twice.find("approved: yes\napproved-on: 2024-06-01\nupdated:"), std::string::npos);
    // Finding the same position from both ends proves there is exactly one date line: approving
    // again replaces the date and doesn't add another.
    EXPECT_EQ(twice.find("approved-on:"), twice.rfind("approved-on:"));

    // Withdrawing the approval takes the date line out again, so the text is back to the original
    // byte for byte.
    EXPECT_EQ(items::apply_approval(approved, false, "2024-05-01"), bug);
}

TEST(ItemsStatus, FinishedRule)
{
    // Status and progress field each suffice alone. This feature is still in progress by its
    // status and becomes finished through its implementation; the dropped one is finished by
    // status with no field set.
    ItemSummary feature = summary(ItemType::Feature, "in-progress");
    EXPECT_FALSE(items::is_finished(feature));
    feature.implementation = "done";
    EXPECT_TRUE(items::is_finished(feature));
    EXPECT_TRUE(items::is_finished(summary(ItemType::Feature, "dropped")));

    ItemSummary bug_item = summary(ItemType::Bug, "open");
    // A fix of wont-fix ends a bug even while its status is still open.
    bug_item.fix = "wont-fix";
    EXPECT_TRUE(items::is_finished(bug_item));
    EXPECT_TRUE(items::is_finished(summary(ItemType::Bug, "duplicate")));
    EXPECT_FALSE(items::is_finished(summary(ItemType::Bug, "in-progress")));

    ItemSummary task = summary(ItemType::Task, "todo");
    task.done = true;
    EXPECT_TRUE(items::is_finished(task));
    task.done = false;
    EXPECT_FALSE(items::is_finished(task));

    // Without a type there is no table to look the status up in, so not even "done" counts as
    // finished.
    EXPECT_FALSE(items::is_finished(summary(std::nullopt, "done")));

    // One block holds the keys of two types to show that each type reads only its own: fix counts
    // for the bug, done for the task, and the feature finds no implementation key.
    const auto front = frontmatter::parse("---\nfix: fixed\ndone: yes\n---\n");
    EXPECT_TRUE(items::finished_in_front(ItemType::Bug, front, "open"));
    EXPECT_TRUE(items::finished_in_front(ItemType::Task, front, "todo"));
    EXPECT_FALSE(items::finished_in_front(ItemType::Feature, front, "planned"));
}

TEST(ItemsStatus, FilterKeepsByFinishedRule)
{
    const ItemSummary done = summary(ItemType::Task, "done");
    const ItemSummary open = summary(ItemType::Task, "todo");
    // Open and Done split the items between them: each of the two summaries passes exactly one of
    // these filters, and All lets the finished one through too.
    EXPECT_TRUE(item_filter_keeps(ItemFilter::All, done));
    EXPECT_TRUE(item_filter_keeps(ItemFilter::Open, open));
    EXPECT_FALSE(item_filter_keeps(ItemFilter::Open, done));
    EXPECT_TRUE(item_filter_keeps(ItemFilter::Done, done));
    EXPECT_FALSE(item_filter_keeps(ItemFilter::Done, open));
    EXPECT_EQ(item_is_finished(done), true);
}

TEST(ItemsStatus, ExportedEditorFunctions)
{
    ItemSummary item;
    EXPECT_FALSE(item_is_approved(item));
    item.approved = true;
    EXPECT_TRUE(item_is_approved(item));

    // The type comes from the text; the status is trimmed and lower-cased.
    EXPECT_NE(apply_status_in_text(bug, "  Fixed ").find("status: fixed\nfix: fixed\nverified: no\n"), std::string::npos);
    // No type can be told from this text, so only the status is written, and as it was missing it
    // goes in after the title.
    EXPECT_EQ(apply_status_in_text("---\ntitle: T\n---\n", "Done"), "---\ntitle: T\nstatus: done\n---\n");

    // set_approved_in_text has no date parameter and takes today's date itself; this variable
    // fixes that date for the checks below.
    test::ScopedEnv today("AGENDO_TODAY", "2030-01-02");
    EXPECT_NE(set_approved_in_text(bug, true).find("approved: yes\napproved-on: 2030-01-02\n"), std::string::npos);
    EXPECT_EQ(set_approved_in_text(set_approved_in_text(bug, true), false), bug);
}
