// Markdown highlighting for editors: the ranges of a document's front matter,
// headings, emphasis, code, links, list markers, task boxes, quotes, rules,
// HTML, item ids and table rows, in UTF-8 byte and UTF-16 offsets. Pure; it
// never fails (NUL bytes and broken UTF-8 are ordinary characters).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace agendo {

// Declaration order is the wire order of the call interface: never reorder.
enum class SpanKind {
    FrontMatter,
    Heading1,
    Heading2,
    Heading3,  // levels 3 to 6
    Emphasis,
    Strong,
    Strikethrough,
    InlineCode,
    CodeBlock,
    DiagramBlock,  // a fenced block whose info string is "mermaid" or "svg"
    Link,
    Image,
    ListMarker,
    TaskUnchecked,
    TaskChecked,
    BlockQuote,
    Rule,
    Html,
    ItemId,
    TableRow,
};

struct HighlightSpan {
    std::uint32_t start = 0;  // bytes into the UTF-8 text
    std::uint32_t end = 0;
    std::uint32_t utf16_start = 0;  // the same offsets in UTF-16 code units
    std::uint32_t utf16_end = 0;
    SpanKind kind = SpanKind::FrontMatter;

    bool operator==(const HighlightSpan&) const = default;
};

// Spans sorted by start, the longer first at equal starts, otherwise in
// document order; they may nest and overlap. What each one covers:
// - FrontMatter: the block, up to and including its closing line's line break.
// - Blocks (headings, code blocks, block quotes, rules, HTML blocks, table
//   rows): from the block's first character after its indentation and
//   container markers to the end of its last line, line break included. An
//   indented code block starts at its code; a setext heading starts at its
//   text (after any link reference definition) and ends with its underline;
//   an unclosed fence runs to the end of its container.
// - ListMarker: "-", "*", "+", "1." or "1)"; TaskUnchecked and TaskChecked:
//   the three characters of "[ ]" or "[x]".
// - Inlines: with their delimiters; a link or image up to the end of its
//   destination and title, its reference label, or its text.
// - ItemId: each id written in text outside code, in the front matter too.
std::vector<HighlightSpan> highlight_markdown(std::string_view text);

}  // namespace agendo
