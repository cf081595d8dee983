/*
 * Reads pipe tables from text and keeps their cells rectangular. Parsing takes the first line as
 * the header, demands a delimiter row as the second and splits the rest into body rows, all
 * through splitRow. The constructor and setAllRows both end in normalize, so header, alignments
 * and rows leave them with equal widths. Code that assigns the fields directly must call normalize
 * before it indexes by column.
 */
#include <scrivlet/markdown_table.h>

#include "tables/table_lines.h"
#include "text/unicode_regex.h"
#include "text/unicode_text.h"

#include <algorithm>

namespace scrivlet {
namespace {

// A delimiter row's first character that is neither white space nor a pipe must be ":" or "-":
// any other character starts a cell that cannot match. This keeps the regular expression off
// body rows, which locating a table in a long one tests by the thousand.
bool mayBeDelimiterRow(QStringView line)
{
    for (QChar c : line) {
        if (c == u'|' || text::isWhiteSpace(c.unicode())) continue;
        return c == u':' || c == u'-';
    }
    return false;
}

// Expects a cell that passed the delimiter pattern: ":--" is left, "--:" right, ":-:" center and
// "---" none.
TableAlignment alignmentOfDelimiterCell(QStringView cell)
{
    const bool left = cell.startsWith(u':');
    const bool right = cell.endsWith(u':');
    if (left && right) return TableAlignment::Center;
    if (left) return TableAlignment::Left;
    if (right) return TableAlignment::Right;
    return TableAlignment::None;
}

}  // namespace

QString rawValue(TableAlignment alignment)
{
    switch (alignment) {
    case TableAlignment::Left: return QStringLiteral("left");
    case TableAlignment::Center: return QStringLiteral("center");
    case TableAlignment::Right: return QStringLiteral("right");
    case TableAlignment::None: break;
    }
    return QStringLiteral("none");
}

// Inverts rawValue by trying each alignment, so the two cannot drift apart. The match is exact:
// "Left" gives nothing.
std::optional<TableAlignment> tableAlignment(QStringView raw)
{
    for (TableAlignment alignment : allTableAlignments)
        if (raw == rawValue(alignment)) return alignment;
    return std::nullopt;
}

MarkdownTable::MarkdownTable(TableRow header, std::optional<std::vector<TableAlignment>> alignments,
                             std::vector<TableRow> rows, QString indent)
    : header(std::move(header)),
      alignments(alignments ? std::move(*alignments) : std::vector<TableAlignment>{}),
      rows(std::move(rows)),
      indent(std::move(indent))
{
    // Missing alignments arrive here as an empty vector, which normalize fills with None.
    normalize();
}

std::vector<TableRow> MarkdownTable::allRows() const
{
    std::vector<TableRow> all;
    all.reserve(rows.size() + 1);
    // The header takes index 0, so body row r is found at r + 1.
    all.push_back(header);
    all.insert(all.end(), rows.begin(), rows.end());
    return all;
}

// The first row becomes the header. An empty list leaves a blank header as wide as the kept
// alignments, or one column if there are none.
void MarkdownTable::setAllRows(std::vector<TableRow> all)
{
    if (all.empty()) {
        header.clear();
        rows.clear();
    } else {
        header = std::move(all.front());
        rows.assign(std::make_move_iterator(all.begin() + 1), std::make_move_iterator(all.end()));
    }
    normalize();
}

void MarkdownTable::normalize()
{
    // The widest part sets the width, so resizing adds cells and cuts none: a two-cell header
    // above a three-cell row gains a blank third cell. The 1 keeps even an empty table at one
    // column.
    size_t n = std::max<size_t>({header.size(), alignments.size(), 1});
    for (const TableRow& row : rows) n = std::max(n, row.size());
    header.resize(n);
    alignments.resize(n, TableAlignment::None);
    for (TableRow& row : rows)
        if (row.size() < n) row.resize(n);
}

bool MarkdownTable::hasUnescapedPipe(QStringView line)
{
    bool found = false;
    tables::forEachUnescapedPipe(line, [&](qsizetype) {
        found = true;
        // One pipe settles the answer, so the walk stops here.
        return false;
    });
    return found;
}

TableRow MarkdownTable::splitRow(QStringView line)
{
    const QStringView s = text::trimmed(line);
    QStringView body = s;
    if (s.startsWith(u'|')) body = body.sliced(1);
    // A closing \| is cell text and stays. The size and emptiness tests keep a lone "|" from
    // losing its one pipe twice.
    if (s.size() > 1 && s.endsWith(u'|') && !s.endsWith(u"\\|") && !body.isEmpty()) body.chop(1);

    // Escapes stay in the cell as written, so a cell is the body's text between two unescaped
    // pipes, trimmed.
    TableRow cells;
    qsizetype cellStart = 0;
    tables::forEachUnescapedPipe(body, [&](qsizetype pipe) {
        cells.push_back(text::trimmed(body.sliced(cellStart, pipe - cellStart)).toString());
        cellStart = pipe + 1;
        return true;
    });
    // The text after the last pipe is a cell too, so the result has at least one: "| a | b |"
    // gives "a" and "b", an empty line one empty cell.
    cells.push_back(text::trimmed(body.sliced(cellStart)).toString());
    return cells;
}

std::optional<std::vector<TableAlignment>> MarkdownTable::delimiterAlignments(QStringView line)
{
    // The cheap tests run before the split and the pattern. A line of dashes without a pipe is no
    // delimiter row.
    if (!mayBeDelimiterRow(line) || !hasUnescapedPipe(line)) return std::nullopt;
    static const Regex delimiterCell(u"^:?-+:?$");
    RegexMatcher matcher(delimiterCell);
    std::vector<TableAlignment> alignments;
    for (const QString& cell : splitRow(line)) {
        // One bad cell, even an empty one, rejects the whole line.
        if (!matcher.firstMatch(cell)) return std::nullopt;
        alignments.push_back(alignmentOfDelimiterCell(cell));
    }
    return alignments;
}

bool MarkdownTable::looksLikeRow(QStringView line)
{
    return hasUnescapedPipe(line) && !tables::isFenceLine(line);
}

std::optional<MarkdownTable> MarkdownTable::parse(const QList<QStringView>& lines)
{
    if (lines.size() < 2 || !looksLikeRow(lines[0])) return std::nullopt;
    auto alignments = delimiterAlignments(lines[1]);
    if (!alignments) return std::nullopt;
    std::vector<TableRow> body;
    // Lines that do not look like rows are skipped and do not end the table.
    for (qsizetype i = 2; i < lines.size(); ++i)
        if (looksLikeRow(lines[i])) body.push_back(splitRow(lines[i]));
    return MarkdownTable(splitRow(lines[0]), std::move(alignments), std::move(body), tables::indentOf(lines[0]));
}

std::optional<MarkdownTable> MarkdownTable::parse(QStringView text)
{
    QList<QStringView> lines;
    // Blank lines are dropped first, so one between header and delimiter row does not stop the
    // parse.
    for (QStringView line : text.tokenize(u'\n'))
        if (!text::isBlank(line)) lines.push_back(line);
    return parse(lines);
}

}  // namespace scrivlet
