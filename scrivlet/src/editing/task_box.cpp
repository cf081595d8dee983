#include "editing/markdown_editing_internal.h"

#include "text/unicode_text.h"

namespace scrivlet::MarkdownEditing {

std::optional<Range> taskBox(QStringView text, qsizetype position)
{
    // Unlike listRegex, a box at the end of the line counts: it is still a box to click.
    static const Regex task(u"^\\s*(?:[-*+]|\\d+[.)])\\s+(\\[[ xX]\\])");
    const Range line = lineRange(text, {text::clampedCaret(text, position), 0});
    const auto match = task.firstMatch(text.sliced(line.location, line.length));
    if (!match) return std::nullopt;
    return Range{line.location + match->group(1).location, match->group(1).length};
}

std::optional<TextEdit> toggleTaskBox(QStringView text, qsizetype position)
{
    const std::optional<Range> box = taskBox(text, position);
    if (!box) return std::nullopt;
    const qsizetype mark = box->location + 1;
    const bool done = text[mark] != u' ';
    return TextEdit{{mark, 1}, done ? u" "_qs : u"x"_qs, {box->end(), 0}};
}

}  // namespace scrivlet::MarkdownEditing
