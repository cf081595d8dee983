#include "markdown_editing_internal.h"

#include "unicode_text.h"

#include <limits>

namespace scrivlet::MarkdownEditing {
namespace {

constexpr qint64 largestNumber = std::numeric_limits<qint64>::max();

// The caret's line as Return sees it: its content without the line feed and without a CR
// before it, so that an empty item or quote line in a CR LF text ends like one in an LF text.
struct CaretLine {
    Range content;
    qsizetype end = 0;  // where the line's line feed (or the text) starts
};

CaretLine caretLine(QStringView text, qsizetype caret)
{
    Range range = text::lineRange(text, {caret, 0});
    if (range.length > 0 && text[range.end() - 1] == u'\n') --range.length;
    const qsizetype end = range.end();
    if (range.length > 0 && text[range.end() - 1] == u'\r') --range.length;
    return {range, end};
}

QStringView slice(QStringView s, Range r) { return s.sliced(r.location, r.length); }

// Drops one level of indent: a leading tab, or up to four leading characters.
QStringView outdented(QStringView indent)
{
    if (indent.startsWith(u'\t')) return indent.sliced(1);
    return indent.sliced(text::graphemeOffset(indent, 4));
}

std::optional<TextEdit> continueListItem(QStringView text, const CaretLine& caretLine, qsizetype caret,
                                         const RegexMatch& match)
{
    const Range r = caretLine.content;
    const QStringView line = slice(text, r);
    const qsizetype offset = caret - r.location;
    const qsizetype prefixLength = match.range().end();
    if (offset < prefixLength) return std::nullopt;

    const QStringView indent = slice(line, match.group(indentGroup));
    const QStringView marker = slice(line, match.group(markerGroup));
    if (text::isBlank(line.sliced(prefixLength))) {
        if (indent.isEmpty()) return TextEdit{r, QString(), {r.location, 0}};
        QString replacement = text::concat(outdented(indent), line.sliced(indent.size()));
        const qsizetype after = r.location + replacement.size();
        return TextEdit{r, std::move(replacement), {after, 0}};
    }

    // The largest number has no successor: that item continues with its marker unchanged.
    const std::optional<qint64> parsed = markerNumber(marker);
    const bool ordered = parsed && *parsed < largestNumber;
    const qint64 number = ordered ? *parsed : 0;
    const QString nextMarker = ordered ? text::concat(QString::number(number + 1), marker.last(1)) : marker.toString();
    const QString prefix = text::concat(indent, nextMarker, slice(line, match.group(spacingGroup)),
                                        match.tookPart(taskBoxGroup) ? u"[ ] " : u"");
    QString replacement = text::concat(line.first(offset), u"\n", prefix, line.sliced(offset));
    Range range = r;
    if (ordered && number + 1 < largestNumber) {
        const Renumbering renumbered = renumberFollowing(text, caretLine.end, indent, number + 2);
        if (renumbered.replacedLength >= 1) {
            replacement += text::concat(text.sliced(r.end(), caretLine.end - r.end()), renumbered.replacement);
            range.length = caretLine.end + renumbered.replacedLength - r.location;
        }
    }
    return TextEdit{range, std::move(replacement), {r.location + offset + 1 + prefix.size(), 0}};
}

TextEdit continueQuote(QStringView text, Range r, qsizetype caret, const RegexMatch& match)
{
    const QStringView line = slice(text, r);
    if (match.range().length == line.size()) return {r, QString(), {r.location, 0}};
    // No check of the caret against the prefix: a caret inside it splits the prefix too.
    const qsizetype offset = caret - r.location;
    const QStringView prefix = slice(line, match.range());
    QString replacement = text::concat(line.first(offset), u"\n", prefix, line.sliced(offset));
    return {r, std::move(replacement), {r.location + offset + 1 + prefix.size(), 0}};
}

}  // namespace

std::optional<TextEdit> listContinuation(QStringView text, qsizetype caret)
{
    caret = text::clampedCaret(text, caret);
    const CaretLine line = caretLine(text, caret);
    // A caret between the CR and the line feed counts as standing at the end of the content.
    caret = std::min(caret, line.content.end());
    const QStringView content = slice(text, line.content);
    if (const auto match = listRegex().firstMatch(content)) return continueListItem(text, line, caret, *match);
    if (const auto match = quoteRegex().firstMatch(content)) return continueQuote(text, line.content, caret, *match);
    return std::nullopt;
}

Renumbering renumberFollowing(QStringView text, qsizetype after, QStringView indent, qint64 first)
{
    RegexMatcher list(listRegex());
    qint64 next = first;
    bool counterExhausted = false;
    QString output;
    bool changed = false;
    qsizetype p = after;
    const qsizetype n = text.size();
    while (p < n && text[p] == u'\n') {
        qsizetype q = text.indexOf(u'\n', p + 1);
        if (q < 0) q = n;
        const QStringView line = text.sliced(p + 1, q - p - 1);
        const QStringView content = line.endsWith(u'\r') ? line.chopped(1) : line;

        const auto match = list.firstMatch(content);
        if (match && slice(content, match->group(indentGroup)) == indent
            && markerNumber(slice(content, match->group(markerGroup)))) {
            if (counterExhausted) break;  // past the largest number: the rest stays as it is
            const qsizetype markerEnd = match->group(markerGroup).end();
            QString renumbered = text::concat(indent, QString::number(next), content.sliced(markerEnd - 1, 1), line.sliced(markerEnd));
            changed = changed || renumbered != line;
            output += u'\n';
            output += renumbered;
            counterExhausted = next == largestNumber;
            if (!counterExhausted) ++next;
            p = q;
            continue;
        }
        if (text::isBlank(content)) break;
        const QStringView rest = content.startsWith(indent) ? content.sliced(indent.size()) : QStringView();
        if (!rest.startsWith(u"  ") && !rest.startsWith(u'\t')) break;
        output += u'\n';  // continuation text or a nested list of the item before
        output += line;
        p = q;
    }
    if (!changed) return {};
    return {std::move(output), p - after};
}

bool isListLine(QStringView line)
{
    return listRegex().firstMatch(line).has_value();
}

}  // namespace scrivlet::MarkdownEditing
