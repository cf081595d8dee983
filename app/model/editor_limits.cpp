/*
 * Decides whether a text may be edited and words the notice if not. The total size is tested
 * first, then the longest line; the first limit passed picks the message, and a text of exactly a
 * limit's size passes both tests. Both notices share the digit-grouping helper.
 */
#include "model/editor_limits.h"

#include <QLocale>

#include <algorithm>
#include <utility>

namespace agendo::ui {
namespace {

qsizetype longestLine(const QString& text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    // A line's length leaves out its line feed, so "ab\nabcd" gives 2 here and 4 from the stretch
    // after the last break.
    for (qsizetype end = text.indexOf(u'\n'); end >= 0; end = text.indexOf(u'\n', start)) {
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return std::max(longest, text.size() - start);
}

QString millions(qsizetype n)
{
    return QString::number(double(n) / 1e6, 'f', 1);
}

QString grouped(qsizetype n)
{
    return QLocale(QLocale::English).toString(n);
}

}  // namespace

std::pair<QString, QString> sizeAndLimitFigures(qsizetype size, qsizetype limit)
{
    const QString million = QStringLiteral(" million");
    // Compared as rounded text, not as numbers: 4,000,001 and 4,000,000 both read "4.0" and are
    // given in full, while 12,345,678 reads "12.3" against "4.0".
    if (millions(size) != millions(limit)) return {millions(size) + million, millions(limit) + million};
    return {grouped(size), grouped(limit)};
}

std::optional<QString> tooLargeToEditNotice(const QString& text)
{
    if (text.size() > largestEditedText) {
        const auto [size, limit] = sizeAndLimitFigures(text.size(), largestEditedText);
        return QStringLiteral("This document is too large to edit here: it has %1 characters, the editor "
                              "takes up to %2. The file is left as it is on disk.")
            .arg(size, limit);
    }
    // A longer text was refused above, so only texts up to the limit are scanned.
    const qsizetype line = longestLine(text);
    if (line > longestEditedLine)
        return QStringLiteral("This document is too large to edit here: a line has %1 characters, the editor "
                              "takes lines of up to %2. The file is left as it is on disk.")
            .arg(grouped(line), grouped(longestEditedLine));
    return std::nullopt;
}

}  // namespace agendo::ui
