// Places cmark's inline nodes in the source. cmark-gfm's own inline
// positions are wrong on continuation lines, for code spans and for link ends
// (see cmark_positions_test), so the nodes are matched, in order, against the
// exact text cmark parsed them from: each node's syntax is found there
// (delimiters, backticks, brackets, link destinations, escapes, entities) and
// mapped back to the document.
#pragma once

#include "markdown/highlight_spans.h"

#include <cmark-gfm.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace agendo::highlight_detail {

// Where the bytes of a block's inline source lie in the document: pieces in
// which consecutive source bytes come from consecutive document bytes.
class SourceMap {
public:
    // From `content` on, byte `content + i` comes from document byte `document + i`.
    // Pieces are added in increasing order, the first at 0.
    void add(std::size_t content, std::size_t document) { pieces_.push_back({content, document}); }
    std::size_t document_offset(std::size_t content) const;
    // Where a range ending before content byte `content` ends: just after the
    // range's last byte, which matters where a piece skipped a byte.
    std::size_t document_end(std::size_t content) const
    {
        return content == 0 ? document_offset(0) : document_offset(content - 1) + 1;
    }

private:
    struct Piece {
        std::size_t content;
        std::size_t document;
    };
    std::vector<Piece> pieces_;
};

// Appends the spans of the inlines under `block` (a paragraph, heading or
// table cell), and ItemId spans for its text, in document offsets. `content`
// is the text cmark parsed them from and `document` the text it was mapped
// into. Returns false, appending nothing, when the nodes and the content
// don't match.
bool place_inlines(cmark_node* block, std::string_view content, const SourceMap& map, std::string_view document,
                   std::vector<RawSpan>& out);

}  // namespace agendo::highlight_detail
