/*
 * Turns tables into separator-delimited text and back. Reading goes through one quote-aware
 * scanner, parseDelimited, which both the separator detection and the table builder call after
 * trimming outer newlines. Table cells hold a pipe as \| while delimited fields hold it bare, so
 * writing removes the backslash and reading puts it back.
 */
#include <scrivlet/markdown_table.h>

#include "text/unicode_text.h"

namespace scrivlet {
namespace {

QStringView trimmedOfNewlines(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && text::isNewline(s[begin].unicode())) ++begin;
    while (end > begin && text::isNewline(s[end - 1].unicode())) --end;
    // Text made of newlines alone yields an empty view, since the second loop stops at begin.
    return s.sliced(begin, end - begin);
}

QString csvField(const QString& cell, QChar separator)
{
    QString field = cell;
    // Unescaping comes before the test for quotes: with a pipe as separator, a\|b turns into a|b
    // and must then be quoted.
    field.replace(u"\\|"_qs, u"|"_qs);
    if (!field.contains(separator) && !field.contains(u'"') && !field.contains(u'\n')) return field;
    field.replace(u"\""_qs, u"\"\""_qs);
    return u'"' + field + u'"';
}

QString tableCell(QStringView field)
{
    QString cell = text::trimmed(field).toString();
    cell.replace(u"|"_qs, u"\\|"_qs);
    // A quoted field may span lines, but a table row is one line, so its newlines become spaces.
    cell.replace(u'\n', u' ');
    return cell;
}

}  // namespace

QString MarkdownTable::csv(QChar separator) const
{
    auto line = [separator](const TableRow& row) {
        QString out;
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += separator;
            out += csvField(row[c], separator);
        }
        return out;
    };
    QString out = line(header);
    for (const TableRow& row : rows) {
        out += u'\n';
        out += line(row);
    }
    return out;
}

std::vector<TableRow> MarkdownTable::parseDelimited(QStringView input, QChar separator)
{
    QString text = input.toString();
    // Rows end at \n alone, so without this a \r would stay in the last field of each Windows
    // line.
    text.replace(u"\r\n"_qs, u"\n"_qs);

    std::vector<TableRow> result;
    TableRow row;
    QString field;
    bool inQuotes = false;
    auto endField = [&] {
        row.push_back(field);
        field.clear();
    };
    auto endRow = [&] {
        endField();
        // A row of one empty field is a blank line.
        if (row.size() != 1 || !row.front().isEmpty()) result.push_back(std::move(row));
        row.clear();
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c != u'"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else {
                inQuotes = false;
            }
        } else if (c == u'"' && field.isEmpty()) {
            // A quote opens a quoted field just at the field's start; in 5"x it is plain text.
            inQuotes = true;
        } else if (c == separator) {
            endField();
        } else if (c == u'\n') {
            endRow();
        } else {
            field += c;
        }
    }
    // The last row may lack a newline. Text ending in one leaves both empty, so no extra row
    // appears, while "a," still gets its empty second field.
    if (!field.isEmpty() || !row.empty()) endRow();
    return result;
}

std::optional<QChar> MarkdownTable::detectDelimiter(QStringView input)
{
    const QStringView text = trimmedOfNewlines(input);
    if (!text.contains(u'\n')) return std::nullopt;
    // Tab is tried first, so a tabbed table with commas in its cells is read by its tabs.
    for (QChar separator : {QChar(u'\t'), QChar(u',')}) {
        const std::vector<TableRow> rows = parseDelimited(text, separator);
        if (rows.size() < 2 || rows.front().size() < 2) continue;
        const size_t fields = rows.front().size();
        // A separator counts if it gives two or more rows, all with the header's number of fields,
        // at least two.
        if (std::all_of(rows.begin(), rows.end(), [fields](const TableRow& row) { return row.size() == fields; }))
            return separator;
    }
    return std::nullopt;
}

std::optional<MarkdownTable> MarkdownTable::fromDelimited(QStringView text, QChar separator)
{
    std::vector<TableRow> rows = parseDelimited(trimmedOfNewlines(text), separator);
    if (rows.empty() || rows.front().empty()) return std::nullopt;
    for (TableRow& row : rows)
        for (QString& field : row) field = tableCell(field);
    TableRow header = std::move(rows.front());
    rows.erase(rows.begin());
    // Uneven rows are accepted here; the constructor pads them.
    return MarkdownTable(std::move(header), std::nullopt, std::move(rows));
}

}  // namespace scrivlet
