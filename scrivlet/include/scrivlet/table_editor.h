// Editing pipe tables in place: where the caret is in a table (its text range, the parsed table,
// the row, column and offset in the cell), the fourteen table commands that rewrite the table
// and put the caret into the cell they lead to, cell ranges inside formatted tables, and turning
// plain comma- or tab-separated text into a table.
//
// Every function is pure; a command returns one TextEdit that replaces the table's lines.
#pragma once

#include <scrivlet/markdown_table.h>
#include <scrivlet/range.h>
#include <scrivlet/text_edit.h>

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

#pragma GCC visibility push(default)

namespace scrivlet {

struct TableCommand {
    enum class Kind {
        Align,
        InsertRowAbove,
        InsertRowBelow,
        InsertColumnLeft,
        InsertColumnRight,
        DeleteRow,
        DeleteColumn,
        MoveRowUp,
        MoveRowDown,
        MoveColumnLeft,
        MoveColumnRight,
        Format,
        NextCell,
        PreviousCell,
    };

    Kind kind = Kind::Format;
    TableAlignment alignment = TableAlignment::None;  // what Align sets; None for every other kind

    constexpr TableCommand(Kind kind) : kind(kind) {}
    static constexpr TableCommand align(TableAlignment alignment) { return TableCommand(Kind::Align, alignment); }

    // The menu and undo text ("Insert Row Above").
    QString title() const;
    // The title with everything after its first character lowercased, for tooltips.
    QString sentenceTitle() const;

    friend constexpr bool operator==(const TableCommand& a, const TableCommand& b)
    {
        return a.kind == b.kind && (a.kind != Kind::Align || a.alignment == b.alignment);
    }

private:
    constexpr TableCommand(Kind kind, TableAlignment alignment) : kind(kind), alignment(alignment) {}
};

struct TableLocation {
    // From the first character of the header line to the last of the table's last line, without
    // the line break after it.
    Range range;
    MarkdownTable table;     // normalized; no layout hints unless set with the two copies below
    qsizetype row = 0;       // index into table.allRows(): 0 on the header and the delimiter line
    qsizetype column = 0;    // the cell under the caret, always a column of the table
    qsizetype offset = 0;    // UTF-16 units from the cell's first non-blank character to the caret
    bool onDelimiter = false;
    qsizetype headerLine = 0;  // line indexes among the lines that were searched
    qsizetype lastLine = 0;

    TableLocation withLayoutWidth(std::optional<qsizetype> width) const;
    TableLocation withMinimumWidths(std::optional<std::vector<qsizetype>> widths) const;
    // Moves a location found in a window of lines into the coordinates of the whole text.
    TableLocation shifted(qsizetype lines, qsizetype characters) const;

    friend bool operator==(const TableLocation&, const TableLocation&) = default;
};

namespace TableEditor {

// The table around the caret, given the text's lines (without line breaks, as if joined by
// single "\n"), the caret's line and its UTF-16 column in that line. Nothing when the caret line
// is no table row or the run of row lines around it has no delimiter row at or above the caret.
std::optional<TableLocation> locate(const QList<QStringView>& lines, qsizetype caretLine, qsizetype column);
// As above for a whole text and a caret offset; nothing inside a fenced code block.
std::optional<TableLocation> locate(QStringView text, qsizetype caret);

// The edit a command makes at a location, or nothing where it does not apply (deleting the
// only row or column, moving past an edge, a row command on the delimiter line).
std::optional<TextEdit> apply(TableCommand command, const TableLocation& location);
// Locates the table at the selection's start and applies the command there.
std::optional<TextEdit> apply(TableCommand command, QStringView text, Range selection);

// The table's formatted() text and, inside it, the cell's text selected (when `select` is set
// and the cell has text) or the caret `offset` units into the cell's text.
std::pair<QString, Range> render(const MarkdownTable& table, qsizetype row, qsizetype column, qsizetype offset,
                                 bool select);
// The range of a cell's text (row of allRows()) inside formatted() of the same table; an empty
// cell gives the caret right after its "| " or " | ".
Range cellRange(const MarkdownTable& table, qsizetype row, qsizetype column);

// A table from a selected plain text: tab-separated when it holds a tab, else comma-separated.
std::optional<MarkdownTable> convert(QStringView text);

// The cell under UTF-16 column `column` of a row line and the offset where that cell's text
// starts. Escaped pipes do not count; the cell index stays within 0...columnCount - 1.
std::pair<qsizetype, qsizetype> cellAt(QStringView line, qsizetype column, qsizetype columnCount);

}  // namespace TableEditor
}  // namespace scrivlet

#pragma GCC visibility pop
