#include "export/diagram_fences.h"

#include <QStringTokenizer>
#include <QStringView>

#include <optional>

namespace agendo::ui {

namespace {

// A fence line: at most three spaces, then three or more of one marker.
struct Fence {
    qsizetype indent;
    QChar marker;
    qsizetype length;
    // What follows the marker run.
    QStringView rest;
};

std::optional<Fence> fenceOf(QStringView line)
{
    qsizetype indent = 0;
    while (indent < line.size() && line[indent] == u' ') ++indent;
    // Four columns, or a tab, make it indented code (or a list's text).
    if (indent > 3 || indent == line.size() || (line[indent] != u'`' && line[indent] != u'~')) return std::nullopt;
    const QChar marker = line[indent];
    qsizetype end = indent;
    while (end < line.size() && line[end] == marker) ++end;
    if (end - indent < 3) return std::nullopt;
    return Fence{indent, marker, end - indent, line.mid(end)};
}

}  // namespace

QStringList topLevelDiagramSources(const QString& text)
{
    // As the parser reads it.
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(QChar(0), QChar(0xFFFD));
    QStringView lines(normalized);
    // The text's last line feed ends its last line; it starts none.
    if (lines.endsWith(u'\n')) lines.chop(1);

    QStringList sources;
    std::optional<Fence> open;
    QString source;
    const auto close = [&] {
        if (open && !source.isNull() && !sources.contains(source)) sources.append(source);
        open.reset();
        source = QString();
    };
    for (QStringView line : QStringTokenizer(lines, u'\n')) {
        const std::optional<Fence> fence = fenceOf(line);
        if (!open) {
            // A backtick fence's info never holds a backtick.
            if (fence && !(fence->marker == u'`' && fence->rest.contains(u'`'))) {
                open = fence;
                // Null for a block that is no diagram.
                source = fence->rest.trimmed() == u"mermaid" ? QStringLiteral("") : QString();
            }
            continue;
        }
        if (fence && fence->marker == open->marker && fence->length >= open->length && fence->rest.trimmed().isEmpty()) {
            close();
            continue;
        }
        if (source.isNull()) continue;
        qsizetype cut = 0;
        while (cut < open->indent && cut < line.size() && line[cut] == u' ') ++cut;
        source += line.mid(cut);
        source += u'\n';
    }
    close();
    return sources;
}

}  // namespace agendo::ui
