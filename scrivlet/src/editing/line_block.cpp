#include "editing/markdown_editing_internal.h"

#include "text/unicode_text.h"

#include <algorithm>

namespace scrivlet::MarkdownEditing {

Range lineRange(QStringView text, Range selection)
{
    Range lines = text::lineRange(text, text::clampedRange(text, selection));
    // A selection ending just after a line feed ends on the line that feed closes, so dropping
    // the final line feed also keeps the following line out.
    if (lines.length > 0 && text[lines.end() - 1] == u'\n') --lines.length;
    return lines;
}

LineBlock lineBlock(QStringView text, Range selection)
{
    const Range range = lineRange(text, selection);
    return {range, text.sliced(range.location, range.length).split(u'\n')};
}

Range selectionAfterBlockEdit(Range selection, const LineBlock& block, qsizetype newLength)
{
    if (!selection.isEmpty() || block.lines.size() > 1) return {block.range.location, newLength};
    const qsizetype caret = selection.location + (newLength - block.range.length);
    return {std::clamp(caret, block.range.location, block.range.location + newLength), 0};
}

}  // namespace scrivlet::MarkdownEditing
