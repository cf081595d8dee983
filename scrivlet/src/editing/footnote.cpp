#include <scrivlet/markdown_editing.h>

#include "text/unicode_regex.h"
#include "text/unicode_text.h"

#include <limits>

namespace scrivlet::MarkdownEditing {

Footnote footnote(QStringView text, Range selection)
{
    static const Regex numberedLabel(u"\\[\\^(\\d+)\\]");
    const Range s = text::clampedRange(text, selection);
    // Labels other than 64-bit numbers ('[^note]', 40 digits) are not counted, nor is the
    // largest number, which leaves no next label.
    qint64 largest = 0;
    for (const RegexMatch& match : numberedLabel.allMatches(text)) {
        const Range digits = match.group(1);
        const auto number = text::parseDecimal(text.sliced(digits.location, digits.length));
        if (number && *number < std::numeric_limits<qint64>::max() && *number > largest) largest = *number;
    }
    const QString label = QString::number(largest + 1);
    const QString reference = text::concat(u"[^", label, u"]");
    const QString definition = text::concat(text.endsWith(u'\n') ? u"\n[^" : u"\n\n[^", label, u"]: ");
    return {{{s.end(), 0}, reference, {s.end() + reference.size(), 0}}, definition, label};
}

}  // namespace scrivlet::MarkdownEditing
