#include <scrivlet/display_width.h>
#include <scrivlet/text_stats.h>

#include "text/unicode_text.h"

#include <unicode/uchar.h>

#include <optional>

namespace scrivlet {
namespace {

bool isWhiteSpaceScalar(char32_t c)
{
    if (c < 0x80) return c == u' ' || (c >= 0x09 && c <= 0x0D);
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

qsizetype wordCount(QStringView text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (isWhiteSpaceScalar(c)) {
            inWord = false;
        } else if (DisplayWidth::isWide(c)) {
            ++words;
            inWord = false;
        } else if (!inWord) {
            ++words;
            inWord = true;
        }
    }
    return words;
}

// Below U+0300 no unit joins a neighbour below U+0300 into one cluster, CR LF apart: no mark,
// joiner, prepended mark, Hangul jamo or regional indicator lies there. So between two such
// units there is always a cluster boundary, and only the stretches around other units need the
// break iterator, which costs several times more per unit.
constexpr char16_t firstUnitThatMayJoin = 0x0300;

bool alwaysSplits(QStringView text, qsizetype i)
{
    return text[i - 1].unicode() < firstUnitThatMayJoin && text[i].unicode() < firstUnitThatMayJoin
        && !(text[i - 1] == u'\r' && text[i] == u'\n');
}

qsizetype characterCount(QStringView text)
{
    const qsizetype n = text.size();
    // Opened on the first stretch that needs it: one iterator over the whole text costs far less
    // than one per stretch.
    std::optional<text::Graphemes> clusters;
    qsizetype count = 0;
    for (qsizetype i = 0; i < n;) {
        const char16_t unit = text[i].unicode();
        if (unit < firstUnitThatMayJoin && (i + 1 == n || text[i + 1].unicode() < firstUnitThatMayJoin)) {
            if (unit == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
                i += 2;
                continue;
            }
            if (unit != u'\n') ++count;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && !alwaysSplits(text, end)) ++end;
        if (!clusters) clusters.emplace(text);
        for (qsizetype start = i, p = i + 1; p <= end; ++p) {
            if (p < end && !clusters->isBoundary(p)) continue;
            const QStringView cluster = text.sliced(start, p - start);
            if (cluster != u"\n" && cluster != u"\r\n") ++count;
            start = p;
        }
        i = end;
    }
    return count;
}

}  // namespace

TextStats TextStats::compute(QStringView text)
{
    TextStats stats;
    stats.words = wordCount(text);
    stats.characters = characterCount(text);
    stats.readingMinutes = (stats.words + 199) / 200;
    return stats;
}

}  // namespace scrivlet
