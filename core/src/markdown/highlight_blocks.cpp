// Block spans from cmark's block structure, with positions checked against
// the source: cmark's start lines and byte columns are exact, but its end
// positions are not (see cmark_positions_test), so each block's last line is
// worked out from its content instead.
#include "markdown/highlight_cmark.h"
#include "markdown/highlight_inlines.h"
#include "markdown/highlight_spans.h"
#include "markdown/highlight_table_bounds.h"

#include "base/text.h"
#include "base/utf8.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <climits>
#include <string>

namespace agendo::highlight_detail {
namespace {

// Lines as CommonMark sees them: ended by "\n", "\r\n" or a lone "\r"; numbered from 1.
class SourceLines {
public:
    explicit SourceLines(std::string_view text) : text_(text)
    {
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
            if ((text[at] == '\n' || text[at] == '\r') && at + 1 < text.size()) starts_.push_back(at + 1);
        }
    }

    int count() const { return static_cast<int>(starts_.size()); }
    std::size_t start(int line) const { return starts_[index(line)]; }
    // After the line break.
    std::size_t next(int line) const
    {
        const std::size_t i = index(line);
        return i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
    }
    // Before the line break.
    std::size_t end(int line) const
    {
        std::size_t end = next(line);
        if (end > start(line) && text_[end - 1] == '\n') --end;
        if (end > start(line) && text_[end - 1] == '\r') --end;
        return end;
    }
    std::string_view text(int line) const { return text_.substr(start(line), end(line) - start(line)); }
    bool is_blank(int line) const { return text(line).find_first_not_of(" \t") == std::string_view::npos; }
    std::size_t offset(int line, int column) const { return std::min(start(line) + column - 1, end(line)); }

private:
    std::size_t index(int line) const { return static_cast<std::size_t>(std::clamp(line, 1, count()) - 1); }

    std::string_view text_;
    std::vector<std::size_t> starts_{0};
};

// Lines of a code or HTML block's literal, the last one with or without its line break.
int count_lines(std::string_view literal)
{
    int lines = 0;
    for (std::size_t at = 0; at < literal.size(); ++at) {
        if (literal[at] == '\r' && at + 1 < literal.size() && literal[at + 1] == '\n') ++at;
        if (literal[at] == '\n' || literal[at] == '\r') ++lines;
    }
    if (!literal.empty() && literal.back() != '\n' && literal.back() != '\r') ++lines;
    return lines;
}

int start_line(cmark_node* node) { return cmark_node_get_start_line(node); }

// The start line of the first block after `node` in document order, 0 when none follows.
int next_block_line(cmark_node* node)
{
    for (cmark_node* up = node; up != nullptr; up = cmark_node_parent(up)) {
        for (cmark_node* next = cmark_node_next(up); next != nullptr; next = cmark_node_next(next)) {
            // A paragraph whose last line became a table's header has no position; its table follows.
            if (start_line(next) > 0) return start_line(next);
        }
    }
    return 0;
}

bool is_diagram_info(std::string_view info)
{
    const std::string word = text::ascii_lower(text::trim(info));
    return word == "mermaid" || word == "svg";
}

// As cmark trims a table cell; an all-blank cell leaves the empty view at its end.
std::string_view trim_spaces(std::string_view s)
{
    constexpr std::string_view spaces = " \t\n\v\f\r";
    const std::size_t begin = std::min(s.find_first_not_of(spaces), s.size());
    const std::size_t last = s.find_last_not_of(spaces);
    return s.substr(begin, last == std::string_view::npos ? 0 : last + 1 - begin);
}

std::string_view trim_end(std::string_view s)
{
    const std::size_t last = s.find_last_not_of(" \t");
    return s.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

class BlockWalker {
public:
    explicit BlockWalker(std::string_view text) : text_(text), lines_(text) {}

    MarkdownSpans walk(cmark_node* document)
    {
        result_.spans.reserve(text_.size() / 16);
        walk_descendants(
            document, [this](cmark_node* node) { return enter(node) ? Visit::SkipChildren : Visit::Children; },
            [](cmark_node*) { return true; });
        return std::move(result_);
    }

private:
    // Adds the node's spans; true when its children were handled with it.
    bool enter(cmark_node* node)
    {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_HEADING:
            is_setext_heading(node) ? setext_heading(node) : atx_heading(node);
            return true;
        case CMARK_NODE_PARAGRAPH:
            paragraph(node);
            return true;
        case CMARK_NODE_BLOCK_QUOTE:
            add(start_of(node), lines_.next(last_filled_line(node)), SpanKind::BlockQuote);
            return false;
        case CMARK_NODE_CODE_BLOCK:
            code_block(node);
            return true;
        case CMARK_NODE_HTML_BLOCK:
            add(start_of(node), lines_.next(start_line(node) + count_lines(node_literal(node)) - 1),
                SpanKind::Html);
            return true;
        case CMARK_NODE_THEMATIC_BREAK:
            add(start_of(node), lines_.next(start_line(node)), SpanKind::Rule);
            return true;
        case CMARK_NODE_ITEM:
            list_item(node);
            return false;
        default:
            if (!is_table_row(node)) return false;
            table_row(node);
            return true;
        }
    }

    void add(std::size_t start, std::size_t end, SpanKind kind) { result_.spans.push_back({start, end, kind}); }

    std::size_t start_of(cmark_node* node) const
    {
        return lines_.offset(start_line(node), cmark_node_get_start_column(node));
    }

    // The end line without trailing blank lines, which cmark counts in for some blocks.
    int last_filled_line(cmark_node* node) const
    {
        int last = cmark_node_get_end_line(node);
        while (last > start_line(node) && lines_.is_blank(last)) --last;
        return last;
    }

    static SpanKind heading_kind(cmark_node* node)
    {
        const int level = cmark_node_get_heading_level(node);
        return level == 1 ? SpanKind::Heading1 : level == 2 ? SpanKind::Heading2 : SpanKind::Heading3;
    }

    void atx_heading(cmark_node* node)
    {
        const int line = start_line(node);
        const std::size_t start = start_of(node);
        add(start, lines_.next(line), heading_kind(node));
        const std::size_t text_start =
            std::min(text_.find_first_not_of(" \t", text_.find_first_not_of('#', start)), lines_.end(line));
        const std::string_view content = inline_source(node);
        SourceMap map;
        map.add(0, text_start);
        const bool fits = text_.substr(text_start).starts_with(content);
        place(fits, node, content, map);
    }

    // cmark's end line is the underline when the text ends there, else the
    // line after it: the underline is the line before when that line is one
    // and the content fits the lines above it.
    void setext_heading(cmark_node* node)
    {
        const std::string_view content = inline_source(node);
        const char underline_char = cmark_node_get_heading_level(node) == 1 ? '=' : '-';
        int underline = cmark_node_get_end_line(node);
        SourceMap map;
        bool mapped = false;
        if (underline - 1 > start_line(node) && is_underline(underline - 1, underline_char)) {
            mapped = map_lines(content, underline - 2, false, map);
            if (mapped) --underline;
        }
        if (!mapped) {
            map = SourceMap();
            mapped = map_lines(content, underline - 1, false, map);
        }
        // A lazy continuation line keeps its indentation in the content.
        const std::size_t text_start = std::min(content.find_first_not_of(" \t"), content.size());
        add(mapped ? map.document_offset(text_start) : start_of(node), lines_.next(underline), heading_kind(node));
        place(mapped, node, content, map);
    }

    bool is_underline(int line, char underline_char) const
    {
        const std::string_view text = lines_.text(line);
        const std::size_t start = text.find_first_not_of(" \t>");
        if (start == std::string_view::npos || text[start] != underline_char) return false;
        const std::size_t after = std::min(text.find_first_not_of(underline_char, start), text.size());
        return text.find_first_not_of(" \t", after) == std::string_view::npos;
    }

    void paragraph(cmark_node* node)
    {
        int last_line = cmark_node_get_end_line(node);
        // A paragraph whose last line became a table's header has no position.
        const bool before_table = start_line(node) == 0;
        if (before_table) {
            cmark_node* table = cmark_node_next(node);
            last_line = table != nullptr ? header_line(table) - 1 : 0;
        }
        const std::string_view content = inline_source(node);
        SourceMap map;
        place(map_lines(content, last_line, before_table, map), node, content, map);
    }

    void place(bool mapped, cmark_node* node, std::string_view content, const SourceMap& map)
    {
        if (!mapped || !place_inlines(node, content, map, text_, result_.spans)) result_.all_inlines_placed = false;
    }

    // Maps the lines of a paragraph's content to the document lines ending at
    // `last_line`: each content line is its document line less a prefix of
    // container markers, indentation, link definitions or a task box. A lazy
    // continuation line keeps its indentation, where a tab partly taken by a
    // container became spaces; lines that stayed in a paragraph when a table
    // took its last line lost the backslash of each "\|".
    bool map_lines(std::string_view content, int last_line, bool pipes_unescaped, SourceMap& map) const
    {
        const int line_count = static_cast<int>(std::count(content.begin(), content.end(), '\n')) +
                               (content.empty() || content.back() != '\n' ? 1 : 0);
        const int first_line = last_line - line_count + 1;
        if (first_line < 1 || last_line > lines_.count()) return false;
        std::size_t at = 0;
        for (int line = first_line; line <= last_line; ++line) {
            const std::size_t newline = std::min(content.find('\n', at), content.size());
            std::string_view wanted = content.substr(at, newline - at);
            if (wanted.ends_with('\r')) wanted.remove_suffix(1);
            const std::size_t indent = std::min(wanted.find_first_not_of(" \t"), wanted.size());
            if (!map_line_end(trim_end(wanted.substr(indent)), at + indent, indent, line, pipes_unescaped, map)) {
                return false;
            }
            at = newline + 1;
        }
        return true;
    }

    // Maps `wanted`, the content from offset `at` on, onto the end of the
    // document line, matching from the end; the `indent` content bytes before
    // it map to the document bytes just before it.
    bool map_line_end(std::string_view wanted, std::size_t at, std::size_t indent, int line, bool pipes_unescaped,
                      SourceMap& map) const
    {
        const std::string_view found = trim_end(lines_.text(line));
        const std::size_t line_start = lines_.start(line);
        std::vector<std::size_t> pipes;  // content offsets of each "|" that was "\|", last first
        std::size_t w = wanted.size();
        std::size_t f = found.size();
        while (w > 0) {
            if (pipes_unescaped && wanted[w - 1] == '|' && f >= 2 && found[f - 1] == '|' && found[f - 2] == '\\') {
                pipes.push_back(w - 1);
                f -= 2;
            } else if (f > 0 && wanted[w - 1] == found[f - 1]) {
                f -= 1;
            } else {
                return false;
            }
            --w;
        }
        const std::size_t start = line_start + f;
        if (indent > 0) map.add(at - indent, start - std::min(indent, f));
        map.add(at, start);
        // After each unescaped pipe the document is one byte further ahead.
        std::size_t skipped = 0;
        for (auto pipe = pipes.rbegin(); pipe != pipes.rend(); ++pipe) map.add(at + *pipe, start + *pipe + ++skipped);
        return true;
    }

    void code_block(cmark_node* node)
    {
        const int first = start_line(node);
        const int content_lines = count_lines(node_literal(node));
        int fence_length = 0;
        int fence_offset = 0;
        char fence_char = 0;
        if (!cmark_node_get_fenced(node, &fence_length, &fence_offset, &fence_char)) {
            add(start_of(node), lines_.next(first + content_lines - 1), SpanKind::CodeBlock);
            return;
        }
        // The line after the content closes the block unless it starts a new
        // block (it ended the container) or is blank or missing (the text ended).
        const int after = first + content_lines + 1;
        const bool closed = after <= lines_.count() && !lines_.is_blank(after) && next_block_line(node) != after &&
                            lines_.text(after).find(std::string(fence_length, fence_char)) != std::string_view::npos;
        const SpanKind kind = is_diagram_info(fence_info(node)) ? SpanKind::DiagramBlock : SpanKind::CodeBlock;
        add(start_of(node), lines_.next(closed ? after : after - 1), kind);
    }

    // The marker runs from the item's start to the first white space; a task
    // box follows after spaces or tabs on the same line.
    void list_item(cmark_node* node)
    {
        const std::size_t start = start_of(node);
        std::size_t marker_end = start;
        while (marker_end < text_.size()) {
            std::size_t next = marker_end;
            if (u_isUWhiteSpace(static_cast<UChar32>(utf8::next_char(text_, next)))) break;
            marker_end = next;
        }
        if (marker_end == start || marker_end == text_.size()) return;
        add(start, marker_end, SpanKind::ListMarker);
        if (!is_task_item(node)) return;
        const std::size_t box = std::min(text_.find_first_not_of(" \t", marker_end), text_.size());
        const std::string_view rest = text_.substr(box);
        // The box itself says whether it is checked: cmark checks the item when
        // "[x]" appears anywhere on its line (see cmark_positions_test).
        if (rest.size() >= 3 && rest[0] == '[' && rest[2] == ']') {
            add(box, box + 3, rest[1] == ' ' ? SpanKind::TaskUnchecked : SpanKind::TaskChecked);
        }
    }

    // The header row is the line before the delimiter row, which comes before
    // the first body row or, in a table without one, is its last line.
    int header_line(cmark_node* table) const
    {
        cmark_node* header = cmark_node_first_child(table);
        cmark_node* first_row = header != nullptr ? cmark_node_next(header) : nullptr;
        return first_row != nullptr ? start_line(first_row) - 2 : last_filled_line(table) - 1;
    }

    // cmark gives every row its table's start column. A row follows its
    // containers' markers and indentation, except on the first line of the
    // table, which may follow a list marker.
    void table_row(cmark_node* row)
    {
        cmark_node* table = cmark_node_parent(row);
        const int line = is_table_header(row) ? header_line(table) : start_line(row);
        const std::size_t line_end = lines_.end(line);
        const std::size_t start =
            line == start_line(table)
                ? std::min(text_.find_first_not_of(" \t", start_of(table)), line_end)
                : after_quote_markers(line, quote_depth(table));
        add(start, lines_.next(line), SpanKind::TableRow);
        table_cells(row, start, line_end);
    }

    static int quote_depth(cmark_node* node)
    {
        int depth = 0;
        for (cmark_node* up = cmark_node_parent(node); up != nullptr; up = cmark_node_parent(up)) {
            if (cmark_node_get_type(up) == CMARK_NODE_BLOCK_QUOTE) ++depth;
        }
        return depth;
    }

    // The first character of a line after up to `quotes` block-quote markers
    // (">" after at most three columns of indentation) and white space.
    std::size_t after_quote_markers(int line, int quotes) const
    {
        const std::size_t end = lines_.end(line);
        std::size_t at = lines_.start(line);
        for (int quote = 0; quote < quotes; ++quote) {
            std::size_t marker = at;
            int columns = 0;
            for (; marker < end && (text_[marker] == ' ' || text_[marker] == '\t'); ++marker) {
                columns += text_[marker] == '\t' ? 4 - columns % 4 : 1;
            }
            if (columns > 3 || marker == end || text_[marker] != '>') break;
            at = marker + 1;
        }
        return std::min(text_.find_first_not_of(" \t", at), end);
    }

    struct CellSource {
        std::size_t begin;
        std::size_t end;
    };

    std::vector<CellSource> split_cells(std::size_t at, std::size_t line_end) const
    {
        std::vector<CellSource> cells;
        split_table_row(text_.substr(at, line_end - at), [&](std::size_t begin, std::size_t end) {
            cells.push_back({at + begin, at + end});
            return true;
        });
        return cells;
    }

    // cmark splits a header row that is a lazy continuation line with its
    // indentation, which makes a first pipe a separator, not a leading pipe:
    // when the cells don't match, they are split once more that way.
    void table_cells(cmark_node* row, std::size_t start, std::size_t line_end)
    {
        if (place_cells(row, split_cells(start, line_end), false)) return;
        if (start > 0 && (text_[start - 1] == ' ' || text_[start - 1] == '\t') &&
            place_cells(row, split_cells(start - 1, line_end), false)) {
            return;
        }
        place_cells(row, split_cells(start, line_end), true);
    }

    // Places the inlines of the row's cells, or, unless `anyway`, nothing when
    // the cells don't match cmark's.
    bool place_cells(cmark_node* row, const std::vector<CellSource>& cells, bool anyway)
    {
        struct Cell {
            cmark_node* node;
            std::string_view content;
            SourceMap map;
            bool matches;
        };
        std::vector<Cell> found;
        std::size_t index = 0;
        for (cmark_node* cell = cmark_node_first_child(row); cell != nullptr; cell = cmark_node_next(cell), ++index) {
            const std::string_view content = inline_source(cell);
            if (index >= cells.size()) {
                // Cells the row lacks are added empty.
                found.push_back({cell, content, {}, content.empty()});
                continue;
            }
            // The extension trims the cell and removes the backslash of each "\|".
            const CellSource& source = cells[index];
            const std::string_view raw = trim_spaces(text_.substr(source.begin, source.end - source.begin));
            const std::size_t raw_start = raw.data() - text_.data();
            std::string unescaped;
            SourceMap map;
            map.add(0, raw_start);
            for (std::size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == '|') {
                    map.add(unescaped.size(), raw_start + ++i);
                }
                unescaped += raw[i];
            }
            found.push_back({cell, content, std::move(map), unescaped == content});
        }
        const bool all_match = std::all_of(found.begin(), found.end(), [](const Cell& cell) { return cell.matches; });
        if (!all_match && !anyway) return false;
        for (const Cell& cell : found) {
            if (!cell.content.empty() || !cell.matches) place(cell.matches, cell.node, cell.content, cell.map);
        }
        return all_match;
    }

    std::string_view text_;
    SourceLines lines_;
    MarkdownSpans result_;
};

}  // namespace

MarkdownSpans markdown_spans(std::string_view markdown)
{
    // cmark counts in 32-bit ints.
    if (markdown.size() > INT_MAX) return {};
    // cmark stores a NUL as U+FFFD, three bytes, which would move every later
    // column of its line; a one-byte stand-in that is neither space nor
    // punctuation keeps the parse the same and the offsets exact.
    std::string without_nul;
    if (markdown.find('\0') != std::string_view::npos) {
        without_nul.assign(markdown);
        std::replace(without_nul.begin(), without_nul.end(), '\0', '\x1A');
        markdown = without_nul;
    }
    const Document document = parse_gfm(markdown);
    return BlockWalker(markdown).walk(document.get());
}

}  // namespace agendo::highlight_detail
