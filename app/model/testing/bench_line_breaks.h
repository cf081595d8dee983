// Files of other tools for the benchmarks: a text of line feeds spelled with
// CR LF, or mixed as files edited on two systems are.
#pragma once

#include <QString>

namespace agendo::ui {

enum class BenchLineBreaks { lineFeed = 0, crLineFeed = 1, mixed = 2 };

// `text` with every line ending in `breaks`; mixed: every third line a line feed, the others CR LF.
inline QString spelledWith(const QString& text, BenchLineBreaks breaks)
{
    if (breaks == BenchLineBreaks::lineFeed) return text;
    QString spelled;
    spelled.reserve(text.size() + text.size() / 16);
    qsizetype line = 0;
    for (QChar c : text) {
        if (c == u'\n' && (breaks == BenchLineBreaks::crLineFeed || ++line % 3 != 0)) spelled += u'\r';
        spelled += c;
    }
    return spelled;
}

}  // namespace agendo::ui
