// The rules that keep approval, progress and finishing with people.
#include "ai/review/change_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace agendo;

namespace {

// Puts the front matter between two `---` fences and the body after them. The front text has to
// end in a line break, or the closing fence would join its last line. The default body has no
// checkboxes, so items built with it leave the checklist rules out of play.
std::string item(const std::string& front, const std::string& body = "# Item\n")
{
    return "---\n" + front + "---\n" + body;
}

// Two open boxes let a case check one and leave the other, and the explicit `approved: no` gives
// the cases a line to rewrite or remove.
const std::string unapproved_feature = item("type: feature\nstatus: proposed\nimplementation: none\napproved: no\n",
                                            "# Item\n- [ ] first\n- [ ] second\n");
// Carries an `approved-on` date so that a case can change the date while `approved` stays `yes`.
const std::string approved_feature =
    item("type: feature\nstatus: planned\nimplementation: none\napproved: yes\napproved-on: 2026-01-10\n",
         "# Item\n- [ ] first\n");
const std::string unapproved_bug = item("type: bug\nstatus: open\nfix: none\nverified: no\n");
const std::string unapproved_task = item("type: task\nstatus: todo\ndone: no\n");

// Changes the first match and leaves later ones, so `from` has to be specific enough to hit the
// right line: "proposed" works for the feature because it occurs in the status line alone. When
// `from` is missing, the expectation prints it and the replace at npos then throws
// std::out_of_range, so a mistyped case can't pass with an unchanged text.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

// The expected texts are spelled out in full because whole strings are compared; new wording in
// the rules has to be repeated here.
const char* const approval_text =
    "Rejected: the change alters `approved`. Only people approve items; leave `approved` and `approved-on` exactly as "
    "they are.";
const char* const approved_on_text =
    "Rejected: the change alters `approved-on`. Only people approve items; leave `approved` and `approved-on` exactly "
    "as they are.";
const char* const checklist_text =
    "Rejected: this item isn't approved for implementation, so no checklist box may be checked. Ask the user to "
    "approve it first.";

std::string status_text(const char* type, const char* limit)
{
    return std::string("Rejected: this ") + type +
           " isn't approved for implementation, so its status can't move past `" + limit + "`.";
}

// `value` is the proposed value in the form the refusal prints, so a list appears as `[a, b]`.
std::string field_text(const char* type, const char* field, const char* value)
{
    return std::string("Rejected: this ") + type + " isn't approved for implementation, so `" + field +
           "` can't change to `" + value + "`.";
}

}  // namespace

// Judges a proposed text against the original one. An approved original frees status, progress and
// boxes, but `approved` and `approved-on` stay locked, and that includes revoking. Without
// approval the status may move up to the limit of its type, and neither a progress field nor a box
// may advance.
TEST(ChangeRules, CheckChange)
{
    // No original means a new item, and no refusal means the change is allowed.
    struct Case {
        const char* name;
        std::optional<std::string> original;
        std::string proposed;
        std::optional<std::string> refusal;
    };
    // Close neighbours differ here. `approved: false` equals `no` and passes, but removing the key
    // from an existing item is refused, although a new item may lack it. `blocked` isn't a feature
    // status, so it has no place in the order and passes this check. Progress may go back from
    // `partial` to `none` or be removed. When the proposal drops `type`, the original's type still
    // applies and `done` is refused; with no type on either side there is no limit to compare
    // with.
    const std::vector<Case> cases = {
        {"approving", unapproved_feature, replaced(unapproved_feature, "approved: no", "approved: yes"), approval_text},
        {"approving as a boolean", unapproved_feature, replaced(unapproved_feature, "approved: no", "approved: true"),
         approval_text},
        {"removing approved", unapproved_feature, replaced(unapproved_feature, "approved: no\n", ""), approval_text},
        {"writing no as false", unapproved_feature, replaced(unapproved_feature, "approved: no", "approved: false"),
         std::nullopt},
        {"new item not approved", std::nullopt, unapproved_feature, std::nullopt},
        {"new item without approved", std::nullopt, item("type: task\nstatus: todo\n"), std::nullopt},
        {"new item approved", std::nullopt, replaced(unapproved_feature, "approved: no", "approved: yes"),
         approval_text},
        {"new item with approved-on", std::nullopt,
         replaced(unapproved_feature, "approved: no\n", "approved: no\napproved-on: 2026-01-10\n"), approved_on_text},
        {"approved: status, progress and boxes", approved_feature,
         replaced(replaced(replaced(approved_feature, "status: planned", "status: done"), "implementation: none",
                           "implementation: done"),
                  "- [ ] first", "- [x] first"),
         std::nullopt},
        {"approved: approved-on changed", approved_feature, replaced(approved_feature, "2026-01-10", "2026-01-11"),
         approved_on_text},
        {"approved: revoked", approved_feature, replaced(approved_feature, "approved: yes", "approved: no"),
         approval_text},
        {"feature to planned", unapproved_feature, replaced(unapproved_feature, "proposed", "planned"), std::nullopt},
        {"feature to in-progress", unapproved_feature, replaced(unapproved_feature, "proposed", "in-progress"),
         status_text("feature", "planned")},
        {"feature to Done, any case", unapproved_feature, replaced(unapproved_feature, "proposed", "Done"),
         status_text("feature", "planned")},
        {"feature to dropped", unapproved_feature, replaced(unapproved_feature, "proposed", "dropped"),
         status_text("feature", "planned")},
        {"status outside the list", unapproved_feature, replaced(unapproved_feature, "proposed", "blocked"),
         std::nullopt},
        {"bug to confirmed", unapproved_bug, replaced(unapproved_bug, "status: open", "status: confirmed"),
         std::nullopt},
        {"bug to wont-fix", unapproved_bug, replaced(unapproved_bug, "status: open", "status: wont-fix"),
         status_text("bug", "confirmed")},
        {"task to in-progress", unapproved_task, replaced(unapproved_task, "todo", "in-progress"),
         status_text("task", "todo")},
        {"implementation to none", replaced(unapproved_feature, "implementation: none", "implementation: partial"),
         unapproved_feature, std::nullopt},
        {"implementation to done", unapproved_feature,
         replaced(unapproved_feature, "implementation: none", "implementation: done"),
         field_text("feature", "implementation", "done")},
        {"implementation removed", unapproved_feature, replaced(unapproved_feature, "implementation: none\n", ""),
         std::nullopt},
        {"bug verified", unapproved_bug, replaced(unapproved_bug, "verified: no", "verified: yes"),
         field_text("bug", "verified", "yes")},
        {"bug fix as a list", unapproved_bug, replaced(unapproved_bug, "fix: none", "fix: [a, b]"),
         field_text("bug", "fix", "[a, b]")},
        {"task done", unapproved_task, replaced(unapproved_task, "done: no", "done: yes"),
         field_text("task", "done", "yes")},
        {"box checked", unapproved_feature, replaced(unapproved_feature, "- [ ] second", "- [x] second"),
         checklist_text},
        {"box added checked to a new item", std::nullopt, item("type: task\n", "- [x] done already\n"), checklist_text},
        {"type only in the original", unapproved_task,
         replaced(replaced(unapproved_task, "type: task\n", ""), "todo", "done"), status_text("task", "todo")},
        {"no type", item("title: x\nstatus: todo\n"), item("title: x\nstatus: done\n"), std::nullopt},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing case by its
    // name.
    for (const Case& c : cases) {
        EXPECT_EQ(staging::check_change(c.original, c.proposed), c.refusal) << c.name;
    }
}

TEST(ChangeRules, YamlStrAndStatusIndex)
{
    // Covers different kinds of value: a capitalised word with a trailing space, a boolean, an
    // integer, a list, an empty value, a map and a decimal.
    const auto front =
        frontmatter::parse("---\na: Yes \nb: true\nc: 3\nd: [x, \"y z\"]\ne:\nf: {k: v}\ng: 1.50\n---\n");
    EXPECT_EQ(staging::yaml_str(front, "a"), "yes");
    // Booleans come out as the words people write, in line with CheckChange, where `true` counts
    // as approving and `false` as an unchanged `no`.
    EXPECT_EQ(staging::yaml_str(front, "b"), "yes");
    EXPECT_EQ(staging::yaml_str(front, "c"), "3");
    // The quotes around "y z" are gone: the text is rebuilt from the parsed list, not copied from
    // the source.
    EXPECT_EQ(staging::yaml_str(front, "d"), "[x, y z]");
    // A key with an empty value gives the text "null", while a key that isn't there gives no value
    // at all, so callers can tell the two apart.
    EXPECT_EQ(staging::yaml_str(front, "e"), "null");
    EXPECT_EQ(staging::yaml_str(front, "f"), "{k: v}");
    // A decimal is printed from its number, so the trailing zero of 1.50 is lost.
    EXPECT_EQ(staging::yaml_str(front, "g"), "1.5");
    EXPECT_EQ(staging::yaml_str(front, "missing"), std::nullopt);

    // Places count from 0 in the list of the given type, so `duplicate` is the seventh bug status.
    EXPECT_EQ(staging::status_index(ItemType::Bug, "open"), 0u);
    EXPECT_EQ(staging::status_index(ItemType::Bug, "duplicate"), 6u);
    // The lookup is case-sensitive. CheckChange still refuses `Done` for a feature, so a value
    // needs folding to lower case before it is looked up.
    EXPECT_EQ(staging::status_index(ItemType::Bug, "Open"), std::nullopt);
}

// Looks at a single text, with no original and no regard to approval: the status has to agree with
// the progress fields and, for some types, with the boxes.
TEST(ChangeRules, ConsistencyProblem)
{
    struct Case {
        std::string text;
        std::optional<std::string> problem;
    };
    // A missing field is no conflict: the feature with `status: done` and no `implementation` is
    // judged by its boxes alone. An open box whose text starts with `dropped:` doesn't count as
    // open. Open boxes hold back a finished feature or task but not a verified bug, and without a
    // type or a status there is nothing to compare. The two box messages also pin the grammar, "1
    // is" against "2 are".
    const std::vector<Case> cases = {
        {item("type: feature\nstatus: done\nimplementation: partial\n"),
         "`status: done` needs `implementation: done`, but it says `implementation: partial`."},
        {item("type: feature\nstatus: in-progress\nimplementation: done\n"),
         "`implementation: done` needs `status: done`, but it says `status: in-progress`."},
        {item("type: feature\nstatus: dropped\nimplementation: none\n"), std::nullopt},
        {item("type: bug\nstatus: fixed\nfix: fixed\nverified: yes\n"),
         "`status: fixed` needs `verified: no`, but it says `verified: yes`."},
        {item("type: bug\nstatus: duplicate\nverified: yes\n"),
         "`verified: yes` needs `status: verified`, but it says `status: duplicate`."},
        {item("type: task\nstatus: in-progress\ndone: yes\n"),
         "`status: in-progress` needs `done: no`, but it says `done: yes`."},
        {item("type: task\nstatus: done\ndone: yes\n", "- [ ] open\n- [x] closed\n"),
         "`status: done` needs every box checked, but 1 is still open."},
        {item("type: feature\nstatus: done\n", "- [ ] a\n- [ ] b\n"),
         "`status: done` needs every box checked, but 2 are still open."},
        {item("type: feature\nstatus: done\n", "- [ ] dropped: not needed\n"), std::nullopt},
        {item("type: bug\nstatus: verified\n", "- [ ] open\n"), std::nullopt},
        {item("status: done\n", "- [ ] open\n"), std::nullopt},
        {item("type: task\n", "- [ ] open\n"), std::nullopt},
    };
    // The cases have no names, so the item text itself identifies a failing one.
    for (const Case& c : cases) {
        EXPECT_EQ(staging::consistency_problem(c.text), c.problem) << c.text;
    }
}

// Takes the original and the text that results from the accepted changes, and applies both kinds
// of rule: consistency and approval.
TEST(ChangeRules, CheckAccepted)
{
    const std::string out_of_step = item("type: task\nstatus: in-progress\ndone: yes\n");
    // The inconsistency was there before: not the review's doing.
    EXPECT_EQ(staging::check_accepted(out_of_step, replaced(out_of_step, "# Item", "# Renamed")), std::nullopt);
    // Approved, so the approval rules allow the progress change and the consistency rule alone can
    // refuse it.
    const std::string approved = item("type: task\nstatus: in-progress\ndone: no\napproved: yes\n");
    EXPECT_EQ(staging::check_accepted(approved, replaced(approved, "done: no", "done: yes")),
              "The accepted changes together leave the item out of step: `status: in-progress` needs `done: no`, but "
              "it says `done: yes`. Accept the matching changes too, or none of them.");
    EXPECT_EQ(staging::check_accepted(unapproved_task, replaced(unapproved_task, "todo", "in-progress")),
              "this task isn't approved for implementation, so its status can't move past `todo`.");
}
