/*
 * Builds edits that wrap the selected lines in a code fence, or insert a block set off by blank
 * lines. Each function only returns the range to replace, the new text and the selection to set
 * afterwards, whose positions count in the edited text.
 */
#include <scrivlet/markdown_editing.h>

#include "text/unicode_text.h"

namespace scrivlet::MarkdownEditing {

TextEdit codeBlock(QStringView text, Range selection, QStringView language)
{
    static constexpr QStringView fence = u"```";
    const Range s = text::clampedRange(text, selection);
    if (!s.isEmpty()) {
        const Range block = lineRange(text, s);
        QString replacement =
            text::concat(fence, language, u"\n", text.sliced(block.location, block.length), u"\n", fence);
        // Selects the language after the opening fence: for a block at 10 and "cpp", that is 13 to
        // 16.
        return {block, std::move(replacement), {block.location + fence.size(), language.size()}};
    }
    const bool atLineStart = s.location == 0 || text[s.location - 1] == u'\n';
    const QString before = atLineStart ? QString() : u"\n"_qs;
    QString insertion = text::concat(before, fence, language, u"\n\n", fence, u"\n");
    // The final 1 steps over the line feed after the opening fence, onto the empty line inside.
    const qsizetype caret = s.location + before.size() + fence.size() + language.size() + 1;
    return {s, std::move(insertion), {caret, 0}};
}

TextEdit insertBlock(QStringView text, Range selection, QStringView block, std::optional<Range> selectInBlock)
{
    const Range s = text::clampedRange(text, selection);
    const qsizetype start = s.location;
    QStringView before = u"\n\n";
    // A lone line feed opening the text already makes a blank line.
    if (start == 0 || (start == 1 && text[0] == u'\n') || (start >= 2 && text.sliced(start - 2, 2) == u"\n\n")) {
        before = {};
    } else if (text[start - 1] == u'\n') {
        before = u"\n";
    }
    // The end test comes first because text[s.end()] would be out of range there.
    const QStringView after =
        (s.end() == text.size() || text[s.end()] == u'\n') ? QStringView(u"\n") : QStringView(u"\n\n");
    const qsizetype blockStart = start + before.size();
    const Range selected = selectInBlock ? Range{selectInBlock->location + blockStart, selectInBlock->length}
                                         : Range{blockStart + block.size(), 0};
    return {s, text::concat(before, block, after), selected};
}

}  // namespace scrivlet::MarkdownEditing
