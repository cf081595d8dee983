/*
 * Collects the "#" headings of a Markdown text and turns them into an indented list of links. A
 * block scan supplies the line starts and rules out lines in code blocks and front matter. The
 * table of contents strips inline markup from each title before deriving its anchor.
 */
#include <scrivlet/block_scanner.h>
#include <scrivlet/headings.h>
#include <scrivlet/wiki_links.h>

#include "text/regex_replace.h"
#include "text/unicode_text.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace scrivlet::MarkdownEditing {
namespace {

std::optional<Heading> heading(QStringView raw, qsizetype line, qsizetype location)
{
    qsizetype hashes = 0;
    while (hashes < raw.size() && raw[hashes] == u'#') ++hashes;
    // A line of hashes alone passes the next check, then fails for its empty title.
    if (hashes > 6) return std::nullopt;
    // The character after the hashes must be a space: a space that a combining mark joins is not.
    if (raw.size() > hashes && (raw[hashes] != u' ' || !text::isGraphemeBoundary(raw, hashes + 1))) return std::nullopt;
    // Closing hashes are dropped with the space before them: "## Plan ##" gives "Plan".
    QStringView title = text::trimmed(raw.sliced(hashes));
    while (title.endsWith(u'#')) title = text::trimmed(title.chopped(1));
    if (title.isEmpty()) return std::nullopt;
    return Heading{int(hashes), title.toString(), line, location};
}

}  // namespace

std::vector<Heading> headings(QStringView text)
{
    const BlockScanner scan = BlockScanner::scan(text);
    const auto lineCount = qsizetype(scan.lineStarts.size());
    std::vector<Heading> out;
    for (qsizetype i = 0; i < lineCount; ++i) {
        const qsizetype start = scan.lineStarts[size_t(i)];
        // The empty line after a final line feed starts at text.size(), so the bound comes before
        // the read.
        if (start >= text.size() || text[start] != u'#') continue;
        if (scan.isInCodeOrFrontMatter(i)) continue;
        const qsizetype end = i + 1 < lineCount ? scan.lineStarts[size_t(i) + 1] : text.size();
        if (auto h = heading(text::trimmedNewlines(text.sliced(start, end - start)), i, start)) out.push_back(std::move(*h));
    }
    return out;
}

QString plainHeading(QStringView text)
{
    static const Regex link(u"\\[([^\\]]*)\\]\\([^)]*\\)");
    QString plain = text.toString();
    // Markers go first, so the match ranges below refer to the stripped text: "[*a*](b)" becomes
    // "[a](b)", then "a".
    plain.removeIf([](QChar c) { return c == u'*' || c == u'_' || c == u'`' || c == u'~'; });
    return replacingMatches(link, plain, [&](const RegexMatch& match) {
        return QStringView(plain).sliced(match.group(1).location, match.group(1).length);
    });
}

QString tableOfContents(QStringView text)
{
    const std::vector<Heading> all = headings(text);
    if (all.empty()) return {};
    // The smallest level sets the margin: with levels 2 and 3, the items are indented by 0 and 2
    // spaces.
    const int top = std::min_element(all.begin(), all.end(), [](const Heading& a, const Heading& b) {
                        return a.level < b.level;
                    })->level;
    QHash<QString, int> uses;
    QStringList lines;
    for (const Heading& h : all) {
        const QString plain = plainHeading(h.text);
        const QString slug = WikiLinkResolver::slug(plain);
        QString anchor = slug;
        // A slug seen before gets a counter: three equal slugs "s" give "s", "s-1" and "s-2".
        if (const auto seen = uses.find(slug); seen != uses.end()) anchor += u'-' + QString::number(++*seen);
        else uses.insert(slug, 0);
        lines << QString(2 * (h.level - top), u' ') + u"- ["_qs + plain + u"](#"_qs + anchor + u')';
    }
    return lines.join(u'\n');
}

}  // namespace scrivlet::MarkdownEditing
