// Table costs the editor pays while typing: re-formatting a big table with wide characters, the
// Tab key in a 2,000-line table (locate the caret, then the next-cell command, which re-formats
// the whole table), and the per-line row probe run on every highlighted line.
#include <scrivlet/markdown_table.h>
#include <scrivlet/table_editor.h>

#include "corpus.h"

#include <QStringList>

#include <benchmark/benchmark.h>

namespace scrivlet {
namespace {

// Cells mixing ASCII, accented Latin, CJK, emoji and escaped pipes, 6 to 30 units each.
QString wideCell(int row, int column)
{
    static const QString samples[] = {
        u"plain words"_qs, u"Café crème brûlée"_qs, u"日本語のテキスト"_qs, u"🙂 emoji 👨‍👩‍👧 family"_qs,
        u"a \\| escaped pipe"_qs, u"한국어 문장"_qs, u"1,234.50"_qs, u"e\u0301 combining"_qs,
    };
    return samples[(row * 7 + column) % 8] + QString::number(row * 100 + column);
}

MarkdownTable wideTable(int rows, int columns)
{
    TableRow header;
    for (int c = 0; c < columns; ++c) header.push_back(u"Column "_qs + QString::number(c + 1));
    std::vector<TableRow> body;
    for (int r = 0; r < rows; ++r) {
        TableRow row;
        for (int c = 0; c < columns; ++c) row.push_back(wideCell(r, c));
        body.push_back(std::move(row));
    }
    return MarkdownTable(std::move(header), std::nullopt, std::move(body));
}

void BM_FormatWideTable200x20(benchmark::State& state)
{
    const MarkdownTable table = wideTable(200, 20);
    qsizetype size = 0;
    for (auto _ : state) {
        const QString text = table.formatted();
        size = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["units"] = double(size);
}
BENCHMARK(BM_FormatWideTable200x20)->Unit(benchmark::kMillisecond);

// A document of prose around one table of 2,000 lines (header, delimiter, 1,998 body rows of 5
// short cells), as the user leaves it between two Tabs: not yet re-aligned.
QString documentWithLongTable()
{
    QStringList lines;
    for (int i = 0; i < 200; ++i) lines << u"Some prose before the table, line "_qs + QString::number(i);
    lines << u"| Id | Name | Qty | Price | Note |"_qs << u"|---|:--|--:|--:|:-:|"_qs;
    for (int r = 0; r < 1998; ++r)
        lines << u"| "_qs + QString::number(r) + u" | item "_qs + QString::number(r) + u" | "_qs + QString::number(r % 17) +
                     u" | 1,2"_qs + QString::number(r % 10) + u".00 | note |"_qs;
    for (int i = 0; i < 200; ++i) lines << u"Some prose after the table, line "_qs + QString::number(i);
    return lines.join(u'\n');
}

void BM_LocateAndNextCellIn2000LineTable(benchmark::State& state)
{
    const QString text = documentWithLongTable();
    const qsizetype caret = text.indexOf(u"| item 1000 |") + 4;
    for (auto _ : state) {
        const auto location = TableEditor::locate(text, caret);
        benchmark::DoNotOptimize(TableEditor::apply(TableCommand::Kind::NextCell, *location));
    }
}
BENCHMARK(BM_LocateAndNextCellIn2000LineTable)->Unit(benchmark::kMillisecond);

void BM_LocateIn2000LineTable(benchmark::State& state)
{
    const QString text = documentWithLongTable();
    const qsizetype caret = text.indexOf(u"| item 1000 |") + 4;
    for (auto _ : state) benchmark::DoNotOptimize(TableEditor::locate(text, caret));
}
BENCHMARK(BM_LocateIn2000LineTable)->Unit(benchmark::kMillisecond);

// looksLikeRow over every line of the 25,000-line corpus with a table row every tenth line.
void BM_RowProbePerLine(benchmark::State& state)
{
    QList<QString> lines = bench::largeDocument().split(u'\n');
    for (qsizetype i = 5; i < lines.size(); i += 10) lines[i] = u"| cell \\| one | 日本 | `a|b` | 12 |"_qs;
    qsizetype rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const QString& line : lines) rows += MarkdownTable::looksLikeRow(line);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_RowProbePerLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace scrivlet
