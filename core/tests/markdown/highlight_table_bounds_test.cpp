// The bounded table extension against the library's own: the same tree for
// every document within the bounds, and the bounds where they apply.
#include "markdown/highlight_cmark.h"
#include "markdown/highlight_table_bounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace agendo::highlight_detail;

namespace {

std::string repeat(std::string_view piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += piece;
    return text;
}

std::string xml(cmark_node* document)
{
    const std::unique_ptr<char, decltype(&free)> rendered(cmark_render_xml(document, CMARK_OPT_SOURCEPOS), free);
    return rendered.get();
}

// The tree with the library's table extension, unbounded.
std::string library_tree(std::string_view text)
{
    parse_gfm("");  // registers the extensions
    std::unique_ptr<cmark_parser, decltype(&cmark_parser_free)> parser(cmark_parser_new(CMARK_OPT_DEFAULT),
                                                                       cmark_parser_free);
    for (const char* name : {"table", "strikethrough", "tasklist"}) {
        cmark_parser_attach_syntax_extension(parser.get(), cmark_find_syntax_extension(name));
    }
    cmark_parser_feed(parser.get(), text.data(), text.size());
    const Document document(cmark_parser_finish(parser.get()));
    return xml(document.get());
}

// The rows of each table, header row included.
std::vector<int> table_rows(std::string_view text)
{
    const Document document = parse_gfm(text);
    std::vector<int> tables;
    for (cmark_node* node = cmark_node_first_child(document.get()); node != nullptr; node = cmark_node_next(node)) {
        if (std::string_view(cmark_node_get_type_string(node)) != "table") continue;
        tables.push_back(0);
        for (cmark_node* row = cmark_node_first_child(node); row != nullptr; row = cmark_node_next(row)) {
            ++tables.back();
        }
    }
    return tables;
}

std::string row(std::size_t cells, std::string_view cell = "a")
{
    return repeat("|" + std::string(cell), cells) + "|\n";
}

}  // namespace

TEST(HighlightTableBounds, TreesWithinTheBoundsAreTheLibrarys)
{
    const std::vector<std::string> pieces = {
        "|", "|", " | ", "|---|", "|-|", "|:-|-:|", ":-:", "---", "a", "b c", "\\|", "\\", "\n", "\n", "\n", "\r\n",
        "\r", " ", "\t", "\v", "> ", "- ", "    ", "`", "*", "1. ", "\n\n", "x|y", "|\n|-|-|\n", "~~~", "#", "<div>",
        "[ ] ", "  ", "|a|b|\n", "|-|-|\n", "\xC3\xA9"};
    std::mt19937 random(20261216);
    for (int document = 0; document < 20000; ++document) {
        std::string text;
        for (std::size_t count = random() % 40; count > 0; --count) text += pieces[random() % pieces.size()];
        ASSERT_EQ(xml(parse_gfm(text).get()), library_tree(text)) << text;
    }
}

TEST(HighlightTableBounds, WideRowsAndFilledCells)
{
    const std::size_t most = max_table_row_cells;
    const std::size_t fill = max_filled_table_cells;
    const struct {
        std::string text;
        std::vector<int> tables;
    } cases[] = {
        {row(most) + row(most, "-"), {1}},
        {row(most + 1) + row(most + 1, "-"), {}},
        {"p\n" + row(most) + row(most, "-"), {1}},
        {"p\n" + row(most + 1) + row(most + 1, "-"), {}},
        {"|a|\n|-|\n" + row(most) + row(1), {3}},
        // The wide row is a paragraph after the table, and the row under it continues that.
        {"|a|\n|-|\n" + row(most + 1) + row(1), {1}},
        // Each one-cell row leaves out one cell.
        {"|a|b|\n|-|-|\n" + repeat("a\n", fill), {static_cast<int>(fill) + 1}},
        {"|a|b|\n|-|-|\n" + repeat("a\n", fill + 1), {static_cast<int>(fill) + 1}},
        {"|a|b|\n|-|-|\n" + repeat("a\n", fill) + "a|b\n", {static_cast<int>(fill) + 2}},
        // The count is the document's: a later table fills in no more.
        {"|a|b|\n|-|-|\n" + repeat("a\n", fill) + "\n|a|b|\n|-|-|\na\n|a|b|\n", {static_cast<int>(fill) + 1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table_rows(c.text), c.tables) << c.text.substr(0, 40);
        // The count starts again with each document.
        EXPECT_EQ(table_rows(c.text), c.tables) << c.text.substr(0, 40);
    }
}
