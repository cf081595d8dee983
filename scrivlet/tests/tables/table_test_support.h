// Helpers shared by the table tests.
#pragma once

#include <scrivlet/markdown_table.h>

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace scrivlet {

inline void PrintTo(const MarkdownTable& table, std::ostream* os)
{
    *os << '\n' << table.formatted().toStdString() << '\n';
}

inline QList<QStringView> views(const QStringList& lines)
{
    QList<QStringView> out;
    for (const QString& line : lines) out.push_back(line);
    return out;
}

inline std::optional<MarkdownTable> parseLines(const QStringList& lines) { return MarkdownTable::parse(views(lines)); }

// A table parsed from lines that must form one.
inline MarkdownTable tableOf(const QStringList& lines)
{
    const auto table = parseLines(lines);
    EXPECT_TRUE(table.has_value()) << lines.join(u'\n').toStdString();
    return table.value_or(MarkdownTable());
}

}  // namespace scrivlet
