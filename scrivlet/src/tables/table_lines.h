// Line-level rules that parsing a table and locating the caret in one share.
#pragma once

#include "text/unicode_text.h"

#include <QString>
#include <QStringView>

namespace scrivlet::tables {

// Calls visit(position) for every pipe of the line that no backslash escapes, in order, until
// visit returns false. A backslash escapes the unit after it, another backslash included.
template <typename Visit>
void forEachUnescapedPipe(QStringView line, Visit visit)
{
    bool escaped = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (escaped) {
            escaped = false;
        } else if (line[i] == u'\\') {
            escaped = true;
        } else if (line[i] == u'|' && !visit(i)) {
            return;
        }
    }
}

// A line that opens or closes a fenced code block: "```" or "~~~" after white space.
inline bool isFenceLine(QStringView line)
{
    const QStringView trimmed = text::trimmed(line);
    return trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~");
}

// The spaces and tabs a table line is indented by, exactly as written.
inline QString indentOf(QStringView line)
{
    qsizetype end = 0;
    while (end < line.size() && (line[end] == u' ' || line[end] == u'\t')) ++end;
    return line.first(end).toString();
}

}  // namespace scrivlet::tables
