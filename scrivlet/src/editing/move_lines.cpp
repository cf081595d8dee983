#include <scrivlet/markdown_editing.h>

#include "text/unicode_text.h"

namespace scrivlet::MarkdownEditing {
namespace {

qsizetype lineBreakLength(QStringView line)
{
    if (line.endsWith(u"\r\n")) return 2;
    return !line.isEmpty() && text::isLineBreak(line.back().unicode()) ? 1 : 0;
}

}  // namespace

std::optional<TextEdit> moveLines(QStringView text, Range selection, bool up)
{
    const Range s = text::clampedRange(text, selection);
    const Range current = text::lineRange(text, s);
    Range upper = current;
    Range lower = current;
    if (up) {
        if (current.location == 0) return std::nullopt;
        upper = text::lineRange(text, {current.location - 1, 0});
    } else {
        if (current.end() >= text.size()) return std::nullopt;
        lower = text::lineRange(text, {current.end(), 0});
    }
    QString upperText = text.sliced(upper.location, upper.length).toString();
    QString lowerText = text.sliced(lower.location, lower.length).toString();
    // The last line of the text has no line break: it takes the upper line's, whole, so a break
    // stays between the two lines, the text still ends without one and a CR LF is not split.
    if (lineBreakLength(lowerText) == 0) {
        const qsizetype length = lineBreakLength(upperText);
        lowerText += upperText.right(length);
        upperText.chop(length);
    }
    const Range moved =
        up ? Range{s.location - upper.length, s.length} : Range{s.location + lowerText.size(), s.length};
    return TextEdit{{upper.location, upper.length + lower.length}, lowerText + upperText, moved};
}

}  // namespace scrivlet::MarkdownEditing
