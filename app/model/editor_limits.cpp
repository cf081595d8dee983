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

// The text's size and the limit in millions, or in full where the millions would read the same.
std::pair<QString, QString> sizeAndLimit(qsizetype size)
{
    const QString million = QStringLiteral(" million");
    if (millions(size) != millions(largestEditedText))
        return {millions(size) + million, millions(largestEditedText) + million};
    return {grouped(size), grouped(largestEditedText)};
}

}  // namespace

std::optional<QString> tooLargeToEditNotice(const QString& text)
{
    if (text.size() > largestEditedText) {
        const auto [size, limit] = sizeAndLimit(text.size());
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
