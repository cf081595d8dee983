#include "markdown/fences.h"
#include "markdown/list_editing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace agendo;

namespace {

constexpr auto none = std::nullopt;

}  // namespace

TEST(ListContinuation, NextLinePrefix)
{
    struct Case { std::string line; std::optional<std::string> next; };
    const Case cases[] = {
        {"- buy milk", "- "},
        {"* item", "* "},
        {"+ item", "+ "},
        {"  * [x] done", "  * [ ] "},
        {"- [ ] todo", "- [ ] "},
        {"- [X] done", "- [ ] "},
        {"3) step", "4) "},
        {"1. one", "2. "},
        {"09. nine", "10. "},
        {"\t-\tx", "\t-\t"},                    // indent and spacing are copied as written
        {"-   wide", "-   "},
        {"99999999999999999999. big", "1. "},   // beyond 64 bits counts as 0
        {"18446744073709551615) max", "18446744073709551616) "},
        {"\u0663. arabic three", "1. "},       // a non-ASCII digit is a digit, but not a number
        {"\u00A0- nbsp indent", "\u00A0- "},    // \s is White_Space, not only ASCII
        {"- [x]", "- "},                        // a box needs white space after it
        {"- [x]  spaced", "- [ ] "},
        {"- ", ""},                             // an empty item ends the list
        {"-  \t ", ""},
        {"- [ ] ", ""},
        {"1. [x]  ", ""},
        {"-", none},
        {"plain text", none},
        {"-item", none},
        {"1.item", none},
        {"a. item", none},
        {"", none},
        {"- two\nlines", none},                 // "." never crosses a line feed
    };
    for (const auto& c : cases) EXPECT_EQ(list_continuation(c.line), c.next) << c.line;
}

TEST(ToggleTaskLine, FlipsTheBoxAndKeepsTheRest)
{
    struct Case { std::string line; std::optional<std::string> toggled; };
    const Case cases[] = {
        {"- [ ] buy milk", "- [x] buy milk"},
        {"1. [X] done", "1. [ ] done"},
        {"  * [x] nested", "  * [ ] nested"},
        {"+\t[ ]", "+\t[x]"},                   // nothing is needed after the box
        {"10)  [ ] two spaces", "10)  [x] two spaces"},
        {"- [ ] ünïcode [x] later box untouched", "- [x] ünïcode [x] later box untouched"},
        {"[ ] no marker", none},
        {"-[ ] no space", none},
        {"- [y] other mark", none},
        {"- text [ ]", none},
        {"", none},
    };
    for (const auto& c : cases) EXPECT_EQ(toggle_task_line(c.line), c.toggled) << c.line;
}

TEST(ToggleTaskInText, FlipsTheIndexedBox)
{
    struct Case { std::string text; std::uint32_t index; std::string result; };
    const Case cases[] = {
        {"- [ ] a\n- [ ] b\n", 1, "- [ ] a\n- [x] b\n"},
        {"- [ ] a\n- [x] b", 1, "- [ ] a\n- [ ] b"},             // a last line without a line break counts
        {"- [ ] a\r\n- [ ] b\r\n", 0, "- [x] a\r\n- [ ] b\r\n"},  // the carriage return stays
        {"- [ ] a\n", 5, "- [ ] a\n"},                           // beyond the last box: unchanged
        {"```\n- [ ] code\n```\n- [ ] real\n", 1, "```\n- [ ] code\n```\n- [ ] real\n"},
        {"```\n- [ ] code\n```\n- [ ] real\n", 0, "```\n- [ ] code\n```\n- [x] real\n"},
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(toggle_task_in_text(c.text, c.index), c.result) << c.text;
}

// A click on the n-th box of the preview must toggle the box the checklist
// counter counts n-th: both follow the counter's fence rule.
TEST(ToggleTaskInText, FenceRuleMatchesTheChecklistCounter)
{
    struct Case { std::string text; std::string result; };
    const Case cases[] = {
        // A tilde fence doesn't close a backtick fence: the first box is still code.
        {"```\n~~~\n- [ ] code\n```\n- [ ] real\n", "```\n~~~\n- [ ] code\n```\n- [x] real\n"},
        // Three backticks don't close four, four close three.
        {"````\n```\n- [ ] code\n````\n- [ ] real\n", "````\n```\n- [ ] code\n````\n- [x] real\n"},
        {"```\n- [ ] code\n````\n- [ ] real\n", "```\n- [ ] code\n````\n- [x] real\n"},
        // An unclosed fence runs to the end; an indented fence line still counts.
        {"   ```js\n- [ ] code\n- [ ] code\n", "   ```js\n- [ ] code\n- [ ] code\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(toggle_task_in_text(c.text, 0), c.result) << c.text;
}

TEST(FenceTracker, MarkerIsTheWholeLeadingRun)
{
    EXPECT_EQ(fences::fence_marker("```"), "```");
    EXPECT_EQ(fences::fence_marker("  ````python"), "````");
    EXPECT_EQ(fences::fence_marker("\t~~~~ x"), "~~~~");
    EXPECT_EQ(fences::fence_marker("```~~"), "```~~");
    EXPECT_EQ(fences::fence_marker("``"), "");
    EXPECT_EQ(fences::fence_marker("~~ ~"), "");
    EXPECT_EQ(fences::fence_marker("text ```"), "");

    fences::FenceTracker tracker;
    const std::vector<std::pair<std::string, bool>> lines = {
        {"text", false}, {"~~~", true}, {"```", true}, {"~~", true}, {"~~~~\r", true}, {"after", false},
        {"```", true}, {"```` closes with info", true}, {"tail", false},
    };
    for (const auto& [line, code] : lines) EXPECT_EQ(tracker.is_code_line(line), code) << line;
}
