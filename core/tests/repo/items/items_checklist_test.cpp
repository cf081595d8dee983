// The checklist counter: which lines are boxes, and fenced code of both kinds.
#include "repo/items/items.h"

#include <gtest/gtest.h>

using namespace agendo;

namespace {

// The tests here run tables of short Markdown strings through the checklist functions.
// items::checklist_boxes is checked line by line for what is a box and what its text is, then
// items::checklist_counts on whole bodies, through this wrapper, for which boxes count once code
// fences are skipped. The last two tests build on the same boxes: open ones with or without
// dropped entries, and progress over a complete item text.
items::ChecklistCounts counts(std::string_view body) { return items::checklist_counts(body); }

}  // namespace

TEST(ItemsChecklist, WhichLinesAreBoxes)
{
    // A marker is "-", "*", "+" or a number with "." or ")", then exactly one space and the box.
    // White space after the box is optional, but some text must follow.
    const struct {
        std::string_view line;
        bool is_box;
        bool checked;
    } cases[] = {
        {"  - [x] done", true, true},
        {"3) [ ] next", true, false},
        {"12. [X] big", true, true},
        {"* [ ] star", true, false},
        {"+ [x] plus\r", true, true},
        {"- [x]tight", true, true},
        {"- [ ]", false, false},       // no text after the box
        {"- [ ]   \t", false, false},  // only white space after it
        {"-[x] x", false, false},      // no space after the dash
        {"- [ x] x", false, false},
        {"-  [ ] two spaces", false, false},
        {"1.[ ] x", false, false},
        {"a. [ ] x", false, false},
        {"[ ] no marker", false, false},
    };
    for (const auto& c : cases) {
        const auto boxes = items::checklist_boxes(c.line);
        // The size is asserted first because boxes[0] below would be out of range on an empty
        // list.
        ASSERT_EQ(boxes.size(), c.is_box ? 1u : 0u) << c.line;
        if (c.is_box) {
            EXPECT_EQ(boxes[0].checked, c.checked) << c.line;
        }
    }
    EXPECT_EQ(items::checklist_boxes("- [x]  text with space  \r\n")[0].text, "text with space");
}

TEST(ItemsChecklist, FencedCodeDoesNotCount)
{
    // Each expected pair is {checked, total}: the first body has "a" checked and "b" open outside
    // the tildes, so {1, 2}. A fence closes on the same character, at least as long as the opening
    // one.
    const struct {
        std::string_view body;
        items::ChecklistCounts expected;
    } cases[] = {
        {"- [x] a\n~~~\n- [x] in tildes\n~~~\n- [ ] b\n", {1, 2}},
        {"```\n- [x] in code\n````\n- [ ] after four backticks\n", {0, 1}},
        {"```\n- [x] in code\n~~~\n- [ ] tildes don't close backticks\n```\n- [ ] out\n", {0, 1}},
        {"````\n- [x] a\n```\n- [x] three don't close four\n````\n- [x] out\n", {1, 1}},
        {"  ~~~ lang\r\n- [x] indented fence\r\n  ~~~\r\n- [ ] out\r\n", {0, 1}},
        {"- [x] before\n```\n- [x] unclosed runs to the end\n", {1, 1}},
        {"``not a fence\n- [x] counted\n", {1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(counts(c.body), c.expected) << c.body;
}

TEST(ItemsChecklist, OpenBoxesMaySkipDropped)
{
    // Three of the four boxes are unchecked. Skipping dropped ones removes the first and the last,
    // as "dropped:" matches in any case and anywhere in the text, and leaves "drop it", which
    // lacks the word with its colon.
    const std::string_view body =
        "- [ ] Dropped: not needed\n- [ ] drop it\n- [x] dropped: done anyway\n- [ ] later (DROPPED:)\n";
    EXPECT_EQ(items::open_boxes(body, false), 3u);
    EXPECT_EQ(items::open_boxes(body, true), 1u);
}

TEST(ItemsChecklist, ProgressOfAWholeTextCountsOnlyTheBody)
{
    // The front matter is not body: its "- [x]" list items don't count.
    const std::string_view text = "---\ntags:\n- [x] odd\n---\n- [x] a\n- [ ] b\n";
    EXPECT_EQ(checklist_progress(text), (std::vector<std::uint32_t>{1, 2}));
}
