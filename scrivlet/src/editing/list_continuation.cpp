#include "editing/markdown_editing_internal.h"

#include "text/unicode_text.h"

#include <algorithm>
#include <limits>

namespace scrivlet::MarkdownEditing {
namespace {

constexpr qint64 largestNumber = std::numeric_limits<qint64>::max();

// A non-negative number in decimal, written into `buffer` without allocating.
QStringView decimal(qint64 number, char16_t (&buffer)[20])
{
    qsizetype start = 20;
    do {
        buffer[--start] = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number != 0);
    return QStringView(buffer + start, 20 - start);
}

// The digits of an ordered item at exactly `indent` whose number parses, as listRegex would find
// them: after the indent a run of ASCII digits, "." or ")" and white space. Checked by hand
// because Return on the first item of a long list walks every sibling.
QStringView orderedSiblingDigits(QStringView content, QStringView indent)
{
    if (!indent.isEmpty() && !content.startsWith(indent)) return {};
    qsizetype i = indent.size();
    while (i < content.size() && content[i] >= u'0' && content[i] <= u'9') ++i;
    const QStringView digits = content.sliced(indent.size(), i - indent.size());
    if (digits.isEmpty() || i + 1 >= content.size() || (content[i] != u'.' && content[i] != u')')) return {};
    if (!text::isRegexWhiteSpace(content[i + 1].unicode())) return {};
    if (digits.size() > 18 && !text::parseDecimal(digits)) return {};  // shorter ones always fit
    return digits;
}

struct SiblingMarker {
    QStringView oldDigits;
    QStringView newDigits;
};

// Visits the lines after `after` that the renumbering covers: siblings with their old and new
// numbers, and the nested lines between them (marker null). Returns where the walk stopped.
template <typename Visit>
qsizetype walkSiblings(QStringView text, qsizetype after, QStringView indent, qint64 first, Visit visit)
{
    qint64 next = first;
    bool counterExhausted = false;
    char16_t digits[20];
    qsizetype p = after;
    const qsizetype n = text.size();
    while (p < n && text[p] == u'\n') {
        qsizetype q = text.indexOf(u'\n', p + 1);
        if (q < 0) q = n;
        const QStringView line = text.sliced(p + 1, q - p - 1);
        const QStringView content = line.endsWith(u'\r') ? line.chopped(1) : line;

        if (const QStringView oldDigits = orderedSiblingDigits(content, indent); !oldDigits.isEmpty()) {
            if (counterExhausted) break;  // past the largest number: the rest stays as it is
            const SiblingMarker marker{oldDigits, decimal(next, digits)};
            visit(line, &marker);
            counterExhausted = next == largestNumber;
            if (!counterExhausted) ++next;
            p = q;
            continue;
        }
        if (text::isBlank(content)) break;
        const QStringView rest = content.startsWith(indent) ? content.sliced(indent.size()) : QStringView();
        if (!rest.startsWith(u"  ") && !rest.startsWith(u'\t')) break;
        visit(line, nullptr);  // continuation text or a nested list of the item before
        p = q;
    }
    return p;
}

// The caret's line as Return sees it: its content without the line feed and without a CR
// before it, so that an empty item or quote line in a CR LF text ends like one in an LF text.
struct CaretLine {
    Range content;
    qsizetype end = 0;  // where the line's line feed (or the text) starts
};

CaretLine caretLine(QStringView text, qsizetype caret)
{
    Range range = lineRange(text, {caret, 0});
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
        const qsizetype headLength = replacement.size();
        replacement.append(text.sliced(r.end(), caretLine.end - r.end()));  // a CR before the line feed
        const qsizetype renumbered = renumberFollowing(text, caretLine.end, indent, number + 2, replacement);
        if (renumbered >= 1) {
            range.length = caretLine.end + renumbered - r.location;
        } else {
            replacement.truncate(headLength);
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

qsizetype renumberFollowing(QStringView text, qsizetype after, QStringView indent, qint64 first, QString& out)
{
    // Two walks: the first learns whether a number changes and how long the new text is, so the
    // second writes it into one allocation. On 10,000 items the text is over half a megabyte,
    // and growing it step by step cost more than the walk itself.
    bool changed = false;
    qsizetype length = 0;
    const qsizetype end = walkSiblings(text, after, indent, first, [&](QStringView line, const SiblingMarker* marker) {
        if (!marker) {
            length += 1 + line.size();
            return;
        }
        changed = changed || marker->oldDigits != marker->newDigits;
        length += 1 + line.size() - marker->oldDigits.size() + marker->newDigits.size();
    });
    if (!changed) return 0;
    const qsizetype start = out.size();
    out.resize(start + length);
    QChar* cursor = out.data() + start;
    auto write = [&](QStringView piece) { cursor = std::copy(piece.begin(), piece.end(), cursor); };
    walkSiblings(text, after, indent, first, [&](QStringView line, const SiblingMarker* marker) {
        write(u"\n");
        if (!marker) {
            write(line);
            return;
        }
        write(line.first(indent.size()));
        write(marker->newDigits);
        write(line.sliced(indent.size() + marker->oldDigits.size()));
    });
    return end - after;
}

bool isListLine(QStringView line)
{
    return listRegex().firstMatch(line).has_value();
}

}  // namespace scrivlet::MarkdownEditing
