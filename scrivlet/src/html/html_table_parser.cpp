/*
 * Turns the first HTML table of a text into rows of cell strings ready for a Markdown table.
 * rows() cuts the text at the first "<table", then runs nextElement twice, one loop inside the
 * other: over rows, and over the cells in each row's content. Each search resumes at the end of
 * the previous element. Every cell goes through decode, which reduces its markup to plain text
 * with "<br>" between lines. Nothing is kept between calls.
 */
#include <scrivlet/html_table_parser.h>

#include "html/html_parser.h"
#include "text/unicode_regex.h"
#include "text/unicode_text.h"

#include <QStringList>

namespace scrivlet::HTMLTableParser {
namespace {

// Stands for a line break inside decode. A newline would not do, because newlines in the HTML
// source are plain white space and get collapsed.
constexpr char16_t lineEnd = 0x0001;

// Offsets count from the start of the view that was searched, so a cell's offsets are relative to
// its row's content.
struct Element {
    Range content;  // between the opening tag's ">" and the closing tag
    qsizetype end = 0;
};

// The first `open…>…close` at or after `from`, as the lazy pattern "<open[^>]*>(.*?)<close>"
// finds it, but without retrying every later start: when the first start has no ">" or no
// closing tag after it, no later start has either.
std::optional<Element> nextElement(QStringView s, qsizetype from, bool (*opensAt)(QStringView, qsizetype),
                                   qsizetype openLength, bool (*closesAt)(QStringView, qsizetype),
                                   qsizetype closeLength)
{
    qsizetype start = s.indexOf(u'<', from);
    while (start >= 0 && !opensAt(s, start)) start = s.indexOf(u'<', start + 1);
    if (start < 0) return std::nullopt;
    const qsizetype gt = s.indexOf(u'>', start + openLength);
    if (gt < 0) return std::nullopt;
    qsizetype close = s.indexOf(u'<', gt + 1);
    while (close >= 0 && !closesAt(s, close)) close = s.indexOf(u'<', close + 1);
    if (close < 0) return std::nullopt;
    // In "<tr><td>a</td></tr>" the ">" is at 3 and "</tr>" at 14, so the content is {4, 10} and
    // the end is 19.
    return Element{{gt + 1, close - gt - 1}, close + closeLength};
}

bool isAt(QStringView s, qsizetype at, QStringView word)
{
    return s.sliced(at).startsWith(word, Qt::CaseInsensitive);
}

bool isCellLetter(QStringView s, qsizetype at)
{
    // The bound matters: after a match of "<t" the text may already be at its end.
    return at < s.size() && (s[at] == u'h' || s[at] == u'H' || s[at] == u'd' || s[at] == u'D');
}

bool opensRow(QStringView s, qsizetype at) { return isAt(s, at, u"<tr"); }
bool closesRow(QStringView s, qsizetype at) { return isAt(s, at, u"</tr>"); }
bool opensCell(QStringView s, qsizetype at) { return isAt(s, at, u"<t") && isCellLetter(s, at + 2); }
bool closesCell(QStringView s, qsizetype at)
{
    // The letter need not match the opening one, so "<th>a</td>" is a cell too.
    return isAt(s, at, u"</t") && isCellLetter(s, at + 3) && at + 4 < s.size() && s[at + 4] == u'>';
}

// Every "<…>" with something between the brackets removed ("<[^>]+>").
QString withoutTags(QStringView s)
{
    QString out;
    out.reserve(s.size());
    qsizetype copied = 0;
    for (qsizetype lt = s.indexOf(u'<'); lt >= 0; lt = s.indexOf(u'<', lt + 1)) {
        // An empty "<>" is kept as text, and the search goes on at the next "<".
        if (lt + 1 < s.size() && s[lt + 1] == u'>') continue;
        const qsizetype gt = s.indexOf(u'>', lt + 1);
        if (gt < 0) break;
        out += s.sliced(copied, lt - copied);
        copied = gt + 1;
        // Resuming after the ">" makes a "<" inside a tag part of that tag.
        lt = gt;
    }
    out += s.sliced(copied);
    return out;
}

// Runs of white space (\s) become one space; white space and line breaks at the ends go.
QString collapsedLine(QStringView piece)
{
    QString out;
    out.reserve(piece.size());
    bool inRun = false;
    for (QChar c : piece) {
        const bool space = text::isRegexWhiteSpace(c.unicode());
        if (!(space && inRun)) out += space ? QChar(u' ') : c;
        inRun = space;
    }
    return text::trimmedWithNewlines(out).toString();
}

// The order matters. Line ends are marked before the tags that show them are removed, and
// references are decoded after that, so "&lt;b&gt;" survives as the text "<b>". No-break spaces
// become ordinary ones in time to be collapsed.
QString decode(QStringView cell)
{
    static const Regex lineEndRx(u"<br\\s*/?>|</(p|div|li|h[1-6]|tr|blockquote|pre)\\s*>", Regex::CaseInsensitive);
    QString marked;
    marked.reserve(cell.size());
    qsizetype copied = 0;
    for (const RegexMatch& m : lineEndRx.allMatches(cell)) {
        marked += cell.sliced(copied, m.range().location - copied);
        marked += QChar(lineEnd);
        copied = m.range().end();
    }
    marked += cell.sliced(copied);

    const QString decoded = HTMLMarkdown::decodeEntities(withoutTags(marked)).replace(QChar(0x00A0), u' ');
    QStringList lines;
    for (QStringView piece : QStringView(decoded).split(QChar(lineEnd))) {
        QString line = collapsedLine(piece);
        // Blank lines vanish: "a</p><br>b" splits into "a", "" and "b" and gives "a<br>b".
        if (!line.isEmpty()) lines.append(std::move(line));
    }
    // A bare "|" would end the cell in a Markdown table.
    return lines.join(u"<br>").replace(u'|', u"\\|"_qs);
}

}  // namespace

// A result holds at least one row, and each row at least one cell, though a cell may be an empty
// string. Rows can differ in length.
std::optional<std::vector<std::vector<QString>>> rows(QStringView html)
{
    const qsizetype table = html.indexOf(u"<table", 0, Qt::CaseInsensitive);
    if (table < 0) return std::nullopt;
    const QStringView s = html.sliced(table);
    std::vector<std::vector<QString>> out;
    for (auto row = nextElement(s, 0, opensRow, 3, closesRow, 5); row;
         row = nextElement(s, row->end, opensRow, 3, closesRow, 5)) {
        const QStringView content = s.sliced(row->content.location, row->content.length);
        std::vector<QString> cells;
        for (auto cell = nextElement(content, 0, opensCell, 3, closesCell, 5); cell;
             cell = nextElement(content, cell->end, opensCell, 3, closesCell, 5)) {
            cells.push_back(decode(content.sliced(cell->content.location, cell->content.length)));
        }
        if (!cells.empty()) out.push_back(std::move(cells));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace scrivlet::HTMLTableParser
