// Hostile inputs for the core's parsers: the highlighter, front matter and
// YAML, list editing and the wire-format reader. Each row is its own ctest
// process with a time-out, so a hang or a quadratic blow-up fails that row
// alone; the processor-time limit below ends a runaway case run by hand too.
// Each must finish with a result that matches its pattern.
#include "agendo_core_wire.h"
#include "bridge/wire.h"
#include "markdown/frontmatter.h"
#include "markdown/highlight.h"
#include "markdown/list_editing.h"
#include "markdown/span_kind_name.h"
#include "markdown/yaml_tree.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <sys/time.h>

using namespace agendo;

namespace {

constexpr long seconds_per_case = 60;

// A runaway case burns processor time however busy the machine is, while the
// wall clock of a loaded machine under the sanitizers says nothing about it.
// The default action of the signal it sends ends the process.
void limit_processor_time(long seconds)
{
    itimerval limit{};
    limit.it_value.tv_sec = seconds;
    ::setitimer(ITIMER_PROF, &limit, nullptr);
}

std::string repeat(std::string_view piece, std::size_t count)
{
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// The number of spans and the first two, or what is wrong with them.
std::string highlight(const std::string& text)
{
    const std::vector<HighlightSpan> spans = highlight_markdown(text);
    std::string out = fmt::format("{} spans", spans.size());
    for (const HighlightSpan& span : spans) {
        if (span.start > span.end || span.end > text.size() || span.utf16_start > span.utf16_end) {
            return fmt::format("bad span {}-{}", span.start, span.end);
        }
    }
    for (std::size_t i = 0; i < std::min<std::size_t>(spans.size(), 2); ++i) {
        out += fmt::format("; {} {}-{}", test::kind_name(spans[i].kind), spans[i].start, spans[i].end);
    }
    return out;
}

std::string front_matter(const std::string& text)
{
    const frontmatter::FrontMatter front = frontmatter::parse(text);
    if (!front.present) return "absent";
    if (front.invalid) return "invalid: " + front.error;
    return fmt::format("{} keys", front.map.size());
}

std::string yaml_document(const std::string& text)
{
    const yaml::ParseResult result = yaml::parse(text);
    return result.root ? "parsed" : "error: " + result.error;
}

std::string continuation(const std::string& line)
{
    const auto next = list_continuation(line);
    return next ? fmt::format("continues with {} bytes", next->size()) : "no list line";
}

// Toggles the last "[ ]" of the text, counted as if each one were a box:
// the text stays unchanged when some of them are in code.
std::string toggle_last_box(const std::string& text)
{
    std::size_t boxes = 0;
    for (std::size_t at = text.find("[ ]"); at != std::string::npos; at = text.find("[ ]", at + 1)) ++boxes;
    const std::string toggled = toggle_task_in_text(text, static_cast<std::uint32_t>(boxes == 0 ? 0 : boxes - 1));
    return toggled == text ? "unchanged" : fmt::format("toggled, {} bytes", toggled.size());
}

// Reads a T that must use up all the bytes; the value's summary, or the reason it was refused.
template <class T>
std::string lift(const std::string& bytes)
{
    try {
        bridge::read_whole<T>({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        return "read";
    } catch (const bridge::LiftError& error) {
        return std::string("refused: ") + error.what();
    }
}

std::string be32(std::uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A wire string of `text`.
std::string wire_text(std::string_view text) { return be32(static_cast<std::uint32_t>(text.size())) + std::string(text); }

// An ItemSummary whose every string and optional is present, cut after `keep` bytes.
std::string summary_cut_at_every_byte()
{
    const std::string some = "\x01" + wire_text("x");
    std::string whole = wire_text("a.md") + some + wire_text("f") + some + std::string("\x01") + be32(1) +
                        wire_text("t") + some + some + some + some + be32(1) + be32(2) + be32(3) + "\x01" + some +
                        some + "\x01\x01" + std::string("\x01\x00", 2) + "\x01\x01" + some;
    if (lift<ItemSummary>(whole) != "read") return "the whole summary is refused: " + lift<ItemSummary>(whole);
    for (std::size_t keep = 0; keep < whole.size(); ++keep) {
        const std::string result = lift<ItemSummary>(whole.substr(0, keep));
        if (!result.starts_with("refused: not enough bytes")) return fmt::format("cut at {}: {}", keep, result);
    }
    return "every cut refused";
}

struct Case {
    std::string name;
    std::function<std::string(const std::string&)> run;
    std::function<std::string()> input;
    std::string expected;  // an ECMAScript pattern for the whole result
};

std::string nested_list(std::size_t depth)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += std::string(i * 2, ' ') + "- x\n";
    return text;
}

std::string block_mapping(std::size_t depth)
{
    std::string text = "---\n";
    for (std::size_t i = 0; i < depth; ++i) text += std::string(i, ' ') + "k:\n";
    return text + "---\n";
}

// Each level's alias list names the level below ten times: 10^levels nodes if expanded.
std::string alias_bomb(int levels)
{
    std::string text = "---\na0: &a0 [lol, lol, lol, lol, lol, lol, lol, lol, lol, lol]\n";
    for (int i = 1; i <= levels; ++i) {
        text += fmt::format("a{}: &a{} [", i, i);
        for (int j = 0; j < 10; ++j) text += fmt::format("{}*a{}", j == 0 ? "" : ", ", i - 1);
        text += "]\n";
    }
    return text + "---\n";
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        // Highlighting: nesting and unmatched delimiters must stay linear and iterative.
        {"highlight_nested_emphasis", highlight, [] { return repeat("*", 65000) + "a" + repeat("*", 65000); },
         "32500 spans; Strong 0-130001; Strong 2-129999"},
        {"highlight_emphasis_openers_without_closers", highlight, [] { return repeat("*a ", 65000); }, "0 spans"},
        {"highlight_emphasis_closers_without_openers", highlight, [] { return repeat("a* ", 65000); }, "0 spans"},
        {"highlight_mismatched_openers_and_closers", highlight, [] { return repeat("*a_ ", 50000); }, "0 spans"},
        {"highlight_nested_brackets", highlight, [] { return repeat("[", 50000) + "a" + repeat("]", 50000); },
         "0 spans"},
        {"highlight_link_openers_and_emphasis_closers", highlight, [] { return repeat("[ a_", 50000); }, "0 spans"},
        {"highlight_unclosed_links", highlight, [] { return repeat("[a](<b", 30000); }, "0 spans"},
        {"highlight_nested_links", highlight, [] { return repeat("[", 10000) + "a" + repeat("](u)", 10000); },
         "1 spans; Link 9999-10005"},  // a link holds no link: only the innermost one is
        {"highlight_backticks", highlight, [] { return repeat("e`", 50000); }, R"(\d+ spans; InlineCode 1-4; .*)"},
        {"highlight_nested_block_quotes", highlight, [] { return repeat(">", 50000) + " deep\n"; },
         R"(\d+ spans; BlockQuote 0-50006; BlockQuote 1-50006)"},
        {"highlight_deep_list", highlight, [] { return nested_list(1000); },
         R"(\d+ spans; ListMarker 0-1; ListMarker 6-7)"},
        {"highlight_nul_bytes", highlight, [] { return repeat(std::string("*a\0b*\n", 6), 20000); },
         R"(\d+ spans; Emphasis 0-5; Emphasis 6-11)"},
        {"highlight_many_item_ids", highlight, [] { return repeat("FEAT-1 FEAT- BUG-x-y-ABCD ", 40000); },
         R"(40000 spans; ItemId 0-6; ItemId 26-32)"},
        // cmark-gfm's table extension is polynomial in a row's cells and fills in every
        // short row: rows wider than 128 cells are no table rows, and the cells filled
        // in are bounded per document.
        {"highlight_wide_table", highlight, [] { return repeat("|a", 5000) + "|\n" + repeat("|-", 5000) + "|\n" + repeat("|b", 5000) + "|\n"; },
         "0 spans"},
        {"highlight_widest_table", highlight,
         [] { return repeat("|a", 128) + "|\n" + repeat("|-", 128) + "|\n" + repeat(repeat("|b", 128) + "|\n", 4000); },
         R"(4001 spans; TableRow 0-258; TableRow 516-774)"},
        {"highlight_wide_table_header", highlight, [] { return repeat("|", 60000) + "\n|---|\n"; }, "0 spans"},
        {"highlight_wide_table_cells", highlight, [] { return repeat("| a ", 1 << 18); }, "0 spans"},
        {"highlight_wide_table_cells_header", highlight, [] { return repeat("| a ", 1 << 18) + "\n|---|\n"; },
         "0 spans"},
        {"highlight_wide_table_body_row", highlight, [] { return "|a|\n|-|\n" + repeat("| a ", 1 << 18) + "\n"; },
         "1 spans; TableRow 0-4"},
        {"highlight_alternating_delimiter_rows", highlight, [] { return repeat("|-|-|\n|-|\n", 100000); },
         "0 spans"},
        {"highlight_short_rows_under_wide_header", highlight,
         [] { return repeat("|a", 64) + "|\n" + repeat("|-", 64) + "|\n" + repeat("a\n", 1 << 19); },
         "1041 spans; TableRow 0-130; TableRow 260-262"},

        // Front matter and YAML: every limit ends in an error, never a crash or an expansion.
        {"front_matter_deep_flow_nesting", front_matter,
         [] { return "---\nx: " + repeat("[", 100000) + repeat("]", 100000) + "\n---\n"; },
         "invalid: .*nesting deeper than 100 levels"},
        {"front_matter_deep_block_nesting", front_matter, [] { return block_mapping(5000); },
         "invalid: .*nesting deeper than 100 levels"},
        {"front_matter_huge_scalar", front_matter, [] { return "---\ntitle: " + repeat("x", 8 << 20) + "\n---\n"; },
         "1 keys"},
        {"front_matter_alias_bomb", front_matter, [] { return alias_bomb(9); }, "invalid: .*"},
        {"front_matter_many_anchors", front_matter,
         [] {
             std::string text = "---\nlist:\n";
             for (int i = 0; i < 100000; ++i) text += fmt::format("  - &n{} v\n  - *n{}\n", i, i);
             return text + "---\n";
         },
         "1 keys"},
        {"front_matter_nul_byte", front_matter, [] { return std::string("---\ntitle: a\0b\n---\n", 20); },
         "invalid: .*"},
        {"yaml_many_keys", yaml_document, [] {
             std::string text;
             for (int i = 0; i < 100000; ++i) text += fmt::format("k{}: v\n", i);
             return text;
         }, "parsed"},

        // List editing: long runs of white space, digits and boxes.
        {"list_continuation_long_indent", continuation, [] { return repeat(" ", 1 << 22) + "- x"; },
         "continues with 4194306 bytes"},
        {"list_continuation_wide_spaces", continuation, [] { return repeat("\xE3\x80\x80", 1 << 20) + "1. x"; },
         "continues with 3145731 bytes"},
        {"list_continuation_long_number", continuation, [] { return repeat("9", 1 << 20) + ". x"; },
         R"(continues with \d bytes)"},
        {"toggle_task_last_of_many_boxes", toggle_last_box, [] { return repeat("- [ ] x\n", 200000); },
         "toggled, 1600000 bytes"},
        {"toggle_task_inside_many_fences", toggle_last_box, [] { return repeat("```\n- [ ] x\n", 200000); },
         "unchanged"},

        // The wire reader: lengths and counts beyond the bytes present, cuts, deep types.
        {"wire_huge_string_length", lift<std::string>, [] { return be32(0x7FFFFFFF) + "abc"; },
         R"(refused: not enough bytes remaining in buffer \(3 < 2147483647\))"},
        {"wire_negative_length", lift<std::string>, [] { return be32(0x80000000); },
         "refused: out of range integral type conversion attempted"},
        {"wire_huge_sequence_count", lift<std::vector<std::vector<std::string>>>,
         [] { return be32(0x7FFFFFFF) + repeat(be32(0), 1000); }, R"(refused: not enough bytes .*)"},
        {"wire_sequence_of_empty_sequences", lift<std::vector<std::vector<std::uint32_t>>>,
         [] { return be32(1 << 20) + repeat(be32(0), 1 << 20); }, "read"},
        // 64 MiB whose first item is refused at once; the count once reserved 488 bytes per byte left.
        {"wire_huge_item_count_before_many_bytes", lift<std::vector<ItemSummary>>,
         [] { return be32(0x7FFFFFFF) + std::string(64 << 20, '\xFF'); },
         "refused: out of range integral type conversion attempted"},
        {"wire_item_summary_cut_at_every_byte", [](const std::string&) { return summary_cut_at_every_byte(); },
         [] { return std::string(); }, "every cut refused"},
        {"wire_scan_with_huge_folder_count", lift<RepoScan>, [] { return wire_text("/r") + be32(0x7FFFFFFF); },
         R"(refused: not enough bytes .*)"},
        {"wire_invalid_utf8_deep_inside", lift<std::vector<std::string>>,
         [] { return be32(3) + wire_text("a") + wire_text("b") + wire_text("c\xC3"); },
         "refused: invalid utf-8 sequence from index 1"},
    };
    return table;
}

class Pathological : public ::testing::TestWithParam<std::size_t> {
protected:
    void SetUp() override { limit_processor_time(seconds_per_case); }
    void TearDown() override { limit_processor_time(0); }
};

TEST_P(Pathological, FinishesWithTheExpectedResult)
{
    const Case& c = cases()[GetParam()];
    const std::string result = c.run(c.input());
    EXPECT_TRUE(std::regex_match(result, std::regex(c.expected))) << c.name << ": " << result;
}

INSTANTIATE_TEST_SUITE_P(Inputs, Pathological, ::testing::Range<std::size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return cases()[info.param].name; });

}  // namespace
