/*
 * Rewrites whole lines to set headings, list and quote styles, task boxes and indentation. Each
 * command clamps its selection or caret, widens it to full lines, rebuilds them and returns a
 * single edit replacing that range. Headings and line styles look at the entire block first to
 * choose between adding and removing, and strip the old marker from each line so that a new one
 * replaces it instead of piling up.
 */
#include "editing/markdown_editing_internal.h"

#include "text/unicode_text.h"

#include <algorithm>

namespace scrivlet::MarkdownEditing {
namespace {

QString stylePrefix(LineStyle style, qsizetype number)
{
    switch (style) {
    case LineStyle::Bullet: return u"- "_qs;
    case LineStyle::Numbered: return QString::number(number) + u". "_qs;
    case LineStyle::Task: return u"- [ ] "_qs;
    case LineStyle::Quote: return u"> "_qs;
    }
    return {};
}

TextEdit replaceBlock(const LineBlock& block, Range selection, const QStringList& lines)
{
    // The size must be read for the new selection before the string is moved into the edit.
    QString replacement = lines.join(u'\n');
    const Range after = selectionAfterBlockEdit(selection, block, replacement.size());
    return {block.range, std::move(replacement), after};
}

}  // namespace

TextEdit setHeading(QStringView text, Range selection, int level)
{
    const Range s = text::clampedRange(text, selection);
    level = std::clamp(level, 0, 6);
    const LineBlock block = lineBlock(text, s);
    const QString hashes(level, u'#');
    const QString marker = hashes + u' ';
    // Asking for the level that every line already has removes the heading. One line at another
    // level, or an empty one, is enough to apply the level to the whole block.
    const bool alreadyAtLevel =
        level >= 1 && std::all_of(block.lines.begin(), block.lines.end(), [&](QStringView line) {
            return line.startsWith(marker) && !line.startsWith(hashes + u'#');
        });

    RegexMatcher heading(headingRegex());
    QStringList lines;
    for (QStringView line : block.lines) {
        const auto match = heading.firstMatch(line);
        // "# Title" at level 3 becomes "### Title", while "#tag" has no space after its hash and
        // is kept whole as the body.
        const QStringView body = match ? line.sliced(match->range().end()) : line;
        lines << (level != 0 && !alreadyAtLevel ? text::concat(marker, body) : body.toString());
    }
    return replaceBlock(block, s, lines);
}

TextEdit toggleLineStyle(QStringView text, Range selection, LineStyle style)
{
    const Range s = text::clampedRange(text, selection);
    const LineBlock block = lineBlock(text, s);
    bool anyCandidate = false;
    bool allMatch = true;
    for (QStringView line : block.lines) {
        if (text::isBlank(line)) continue;
        anyCandidate = true;
        allMatch = allMatch && matchesStyle(line, style);
    }
    // With blank lines only, nothing has cleared allMatch, so without this a lone empty line would
    // count as styled and get no marker.
    allMatch = allMatch && anyCandidate;

    QStringList lines;
    qsizetype number = 0;
    for (QStringView line : block.lines) {
        // Blank lines between others stay as they are and use up no number: "a", "", "b" become
        // "1. a", "", "2. b". A block of one blank line does get its marker.
        if (block.lines.size() > 1 && text::isBlank(line)) {
            lines << line.toString();
            continue;
        }
        const StrippedLine stripped = stripPrefix(line);
        lines << (allMatch ? text::concat(stripped.indent, stripped.body)
                            : text::concat(stripped.indent, stylePrefix(style, ++number), stripped.body));
    }
    return replaceBlock(block, s, lines);
}

TextEdit toggleTask(QStringView text, qsizetype caret)
{
    static const Regex unchecked(u"^\\s*[-*+]\\s+\\[ \\]");
    static const Regex checked(u"^\\s*[-*+]\\s+\\[[xX]\\]");
    caret = text::clampedCaret(text, caret);
    const Range range = lineRange(text, {caret, 0});
    const QStringView line = text.sliced(range.location, range.length);

    QString replaced;
    if (const auto match = unchecked.firstMatch(line)) {
        const qsizetype end = match->range().end();
        // Replacing only within the matched prefix leaves a "[ ]" later in the line alone.
        replaced = text::concat(line.first(end).toString().replace(u"[ ]"_qs, u"[x]"_qs), line.sliced(end));
    } else if (const auto match = checked.firstMatch(line)) {
        const qsizetype end = match->range().end();
        const QString box = line.first(end).toString().replace(u"[x]"_qs, u"[ ]"_qs).replace(u"[X]"_qs, u"[ ]"_qs);
        replaced = text::concat(box, line.sliced(end));
    } else {
        // A line without a box becomes an open task, losing any other marker: "1. buy" turns into
        // "- [ ] buy".
        const StrippedLine stripped = stripPrefix(line);
        replaced = text::concat(stripped.indent, u"- [ ] ", stripped.body);
    }
    // Keeps the caret's distance from the line's end. Ticking a box leaves the length unchanged,
    // so the caret stays put.
    const qsizetype moved = caret + (replaced.size() - line.size());
    const qsizetype after = std::clamp(moved, range.location, range.location + replaced.size());
    return {range, std::move(replaced), {after, 0}};
}

TextEdit shiftLines(QStringView text, Range selection, bool outdent, QStringView unit)
{
    const Range s = text::clampedRange(text, selection);
    const LineBlock block = lineBlock(text, s);
    const qsizetype unitCharacters = text::graphemeCount(unit);
    QStringList lines;
    for (QStringView line : block.lines) {
        if (!outdent) {
            // Empty lines among several gain no trailing white space, but a lone empty line is
            // indented.
            lines << (line.isEmpty() && block.lines.size() > 1 ? QString() : text::concat(unit, line));
        } else if (line.startsWith(u'\t')) {
            lines << line.sliced(1).toString();
        } else {
            // Removes at most as many spaces as the unit has characters, and fewer if the line has
            // fewer: with a unit of four, two leading spaces both go.
            qsizetype spaces = 0;
            while (spaces < line.size() && spaces < unitCharacters && line[spaces] == u' ') ++spaces;
            lines << line.sliced(spaces).toString();
        }
    }
    QString replacement = lines.join(u'\n');
    Range after{block.range.location, replacement.size()};
    if (s.isEmpty()) {
        const qsizetype firstLineDelta = lines.first().size() - block.lines.first().size();
        // A caret in the removed indent stops at the line start: with the line at 10, the caret at
        // 12 and four spaces gone, 8 is raised to 10.
        after = {std::max(block.range.location, s.location + firstLineDelta), 0};
    }
    return {block.range, std::move(replacement), after};
}

}  // namespace scrivlet::MarkdownEditing
