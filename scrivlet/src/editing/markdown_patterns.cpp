/*
 * Recognizes the Markdown markers at the start of a line and splits them from the text behind. The
 * patterns are built on first use and then shared, and the commands rely on their group order to
 * cut lines apart.
 */
#include "editing/markdown_editing_internal.h"

#include "text/unicode_text.h"

namespace scrivlet::MarkdownEditing {

const Regex& listRegex()
{
    static const Regex regex(u"^(\\s*)([-*+]|\\d+[.)])(\\s+)(\\[[ xX]\\]\\s+)?");
    return regex;
}

const Regex& quoteRegex()
{
    static const Regex regex(u"^(\\s*)>\\s?");
    return regex;
}

const Regex& headingRegex()
{
    static const Regex regex(u"^(#{1,6})\\s+");
    return regex;
}

std::optional<qint64> markerNumber(QStringView marker)
{
    // Drops the closing "." or ")", so a bullet leaves no digits to parse. An empty marker has
    // nothing to chop.
    return marker.isEmpty() ? std::nullopt : text::parseDecimal(marker.chopped(1));
}

StrippedLine stripPrefix(QStringView line)
{
    // Only the outermost marker goes: "> - a" leaves "- a" as the body.
    if (const auto list = listRegex().firstMatch(line)) {
        return {line.sliced(0, list->group(indentGroup).length), line.sliced(list->range().end())};
    }
    if (const auto quote = quoteRegex().firstMatch(line)) {
        return {line.sliced(0, quote->group(1).length), line.sliced(quote->range().end())};
    }
    qsizetype blanks = 0;
    while (blanks < line.size() && (line[blanks] == u' ' || line[blanks] == u'\t')) ++blanks;
    return {line.first(blanks), line.sliced(blanks)};
}

bool matchesStyle(QStringView line, LineStyle style)
{
    static const Regex numbered(u"^\\d+[.)]\\s");
    static const Regex task(u"^[-*+]\\s+\\[[ xX]\\]\\s");
    const QStringView t = text::trimmed(line);
    switch (style) {
    case LineStyle::Bullet:
        // A task is no plain bullet, so applying Bullet to "- [ ] a" gives "- a" instead of
        // removing the marker.
        return (t.startsWith(u"- ") || t.startsWith(u"* ") || t.startsWith(u"+ ")) && !task.firstMatch(t);
    case LineStyle::Numbered: return numbered.firstMatch(t).has_value();
    case LineStyle::Task: return task.firstMatch(t).has_value();
    case LineStyle::Quote: return t.startsWith(u'>');
    }
    return false;
}

}  // namespace scrivlet::MarkdownEditing
