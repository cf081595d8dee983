// The typed table shortcut: a line such as "@t:3,4" (3 body rows, 4 columns) that Tab expands
// into an empty pipe table whose cells are sized to the editor's width. The table keeps those
// widths through its minimumWidths for as long as the editor passes them back in.
#pragma once

#include <scrivlet/markdown_table.h>

#include <QString>
#include <QStringView>

#include <optional>

#pragma GCC visibility push(default)

namespace scrivlet::TableShortcut {

struct Limits {
    qsizetype lowest;
    qsizetype highest;
    constexpr bool contains(qsizetype value) const { return value >= lowest && value <= highest; }
};

inline constexpr Limits rowLimit{1, 50};
inline constexpr Limits columnLimit{1, 20};
inline constexpr qsizetype minimumCellWidth = 8;   // display columns
inline constexpr qsizetype maximumCellWidth = 24;  // display columns

struct Spec {
    qsizetype rows = 0;     // body rows
    qsizetype columns = 0;
    QString indent;         // the spaces and tabs before the shortcut

    friend bool operator==(const Spec&, const Spec&) = default;
};

// "@t:ROWS" or "@t:ROWS,COLUMNS" (one to four digits each, spaces or tabs around the comma)
// alone on the line after optional indentation; counts outside the limits are refused.
std::optional<Spec> parse(QStringView line);
// An empty table of spec.rows body rows and spec.columns columns, every column cellWidth wide.
MarkdownTable table(const Spec& spec, qsizetype editorWidth);
// Spreads the editor's width (less the indentation) over the columns: 8 to 24 columns a cell.
qsizetype cellWidth(qsizetype columns, qsizetype editorWidth, qsizetype indent);

}  // namespace scrivlet::TableShortcut

#pragma GCC visibility pop
