// The cell texts of pasted HTML that holds a table, without building an element tree: the
// editor turns them into a MarkdownTable with the first row as header.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

#pragma GCC visibility push(default)

namespace scrivlet::HTMLTableParser {

// Every "<tr>…</tr>" after the first "<table" (several tables give one list), each as its
// "<th>"/"<td>" cells in order; rows may differ in length. A cell's text keeps its line breaks
// as "<br>" and escapes "|" as "\|". Nothing when there is no table or no row with a cell.
std::optional<std::vector<std::vector<QString>>> rows(QStringView html);

}  // namespace scrivlet::HTMLTableParser

#pragma GCC visibility pop
