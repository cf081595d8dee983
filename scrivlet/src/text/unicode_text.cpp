/*
 * Character classes, trimming, line and range arithmetic, grapheme walking, case mapping and
 * decimal parsing, all over UTF-16 views. ICU supplies the character properties, the case mapping
 * and the cluster boundaries; the rest is index arithmetic on code units. The trimming functions
 * return views into the caller's buffer, so that buffer must outlive the result. A cluster walk
 * keeps its own position next to the ICU iterator, and the free grapheme functions each build a
 * new walker per call.
 */
#include "text/unicode_text.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <limits>

namespace scrivlet::text {
namespace {

const UChar* units(QStringView s) { return reinterpret_cast<const UChar*>(s.utf16()); }

// ICU takes int32_t lengths; QString can hold more, ICU cannot.
int32_t icuLength(QStringView s)
{
    return static_cast<int32_t>(std::min<qsizetype>(s.size(), std::numeric_limits<int32_t>::max()));
}

bool splitsSurrogatePair(QStringView text, qsizetype offset)
{
    // The two bounds checks come first because both neighbours of the offset are read; offsets 0
    // and size() split nothing.
    return offset > 0 && offset < text.size() && text[offset - 1].isHighSurrogate() && text[offset].isLowSurrogate();
}

using CaseMapping = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

QString mapCase(QStringView s, CaseMapping map)
{
    UErrorCode status = U_ZERO_ERROR;
    // A first call without a buffer only measures: ICU reports the length through
    // U_BUFFER_OVERFLOW_ERROR, so that one failure is expected. Upper-casing "ß" yields 2 here.
    const int32_t needed = map(nullptr, 0, units(s), icuLength(s), "", &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return s.toString();
    QString out(needed, Qt::Uninitialized);
    // ICU functions return at once when handed a failure status, so the overflow left by the
    // measuring call has to be cleared.
    status = U_ZERO_ERROR;
    map(reinterpret_cast<UChar*>(out.data()), needed, units(s), icuLength(s), "", &status);
    // The buffer has no room for ICU's terminator; that gives only a warning, which U_SUCCESS
    // accepts.
    return U_SUCCESS(status) ? out : s.toString();
}

}  // namespace

bool isWhiteSpace(char32_t c)
{
    // The tab is a control character, not category Zs, so only this ASCII branch can accept it.
    if (c < 0x80) return c == u' ' || c == u'\t';
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isRegexWhiteSpace(char32_t c)
{
    if (c < 0x80) return c == u' ' || (c >= u'\t' && c <= u'\r');
    return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool matchesAsciiIgnoringCase(char16_t c, char16_t ascii)
{
    if (c == ascii) return true;
    // Without this test the subtraction below would pair unrelated characters: '[' (0x5B) less
    // 0x20 is ';' (0x3B).
    if (ascii < u'a' || ascii > u'z') return false;
    return c == ascii - 0x20 || (ascii == u's' && c == 0x17F);
}

bool isLineBreak(char32_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

QStringView trimmed(QStringView s)
{
    // Every white-space character lies in the BMP, so testing single units is exact.
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isWhiteSpace(s[begin].unicode())) ++begin;
    while (end > begin && isWhiteSpace(s[end - 1].unicode())) --end;
    // For text that is all white space, begin has reached end and the result is an empty view.
    return s.sliced(begin, end - begin);
}

Range lineRange(QStringView text, Range range)
{
    const qsizetype n = text.size();
    auto isBreak = [&](qsizetype i) { return isLineBreak(text[i].unicode()); };

    // A start between CR and LF belongs to the line that the pair ends.
    qsizetype start = range.location;
    // In "a\r\nb" a start of 2 moves to 1, and the scan then reaches 0. Otherwise the CR would
    // stop the scan and "\n" would count as a line of its own.
    if (start > 0 && start < n && text[start] == u'\n' && text[start - 1] == u'\r') --start;
    while (start > 0 && !isBreak(start - 1)) --start;

    // Look from the last unit of the range, so that a range ending in a break stays on its line.
    qsizetype end = range.length > 0 ? range.end() - 1 : range.location;
    while (end < n && !isBreak(end)) ++end;
    // In "a\r\nb" the scan stops at the CR at 1 and the end becomes 3. A last line without a
    // terminator ends at n.
    if (end < n) end += (text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') ? 2 : 1;
    return {start, end - start};
}

Range clampedRange(QStringView text, Range range)
{
    const qsizetype n = text.size();
    const qsizetype location = std::clamp<qsizetype>(range.location, 0, n);
    // The length is limited by the room left after the clamped location, so a huge length is never
    // added to an offset. {40, 3} on four units becomes {4, 0}.
    const qsizetype length = std::clamp<qsizetype>(range.length, 0, n - location);
    // An empty range is handled as a caret; widening both ends inside a pair would turn it into a
    // selection of that character.
    if (length == 0) return {clampedCaret(text, location), 0};
    const qsizetype start = splitsSurrogatePair(text, location) ? location - 1 : location;
    // In "a😀b" the range {2, 2} starts inside the pair and ends at 4, giving {1, 3}.
    const qsizetype end = splitsSurrogatePair(text, location + length) ? location + length + 1 : location + length;
    return {start, end - start};
}

qsizetype clampedCaret(QStringView text, qsizetype caret)
{
    const qsizetype offset = std::clamp<qsizetype>(caret, 0, text.size());
    return splitsSurrogatePair(text, offset) ? offset - 1 : offset;
}

struct Graphemes::Iterator {
    UBreakIterator* handle = nullptr;
    ~Iterator()
    {
        if (handle) ubrk_close(handle);
    }
};

Graphemes::Graphemes(QStringView text) : iterator_(std::make_unique<Iterator>()), size_(icuLength(text))
{
    UErrorCode status = U_ZERO_ERROR;
    iterator_->handle = ubrk_open(UBRK_CHARACTER, "", units(text), icuLength(text), &status);
    if (U_FAILURE(status)) {
        if (iterator_->handle) ubrk_close(iterator_->handle);
        iterator_->handle = nullptr;
    }
}

// Defaulted here, where Iterator is complete, because unique_ptr needs the full type to delete it.
Graphemes::~Graphemes() = default;

std::optional<Range> Graphemes::next()
{
    if (position_ >= size_) return std::nullopt;
    // Without break data (never on a working ICU install) each code unit counts as a cluster.
    qsizetype end =
        iterator_->handle ? ubrk_following(iterator_->handle, static_cast<int32_t>(position_)) : position_ + 1;
    if (end == UBRK_DONE || end > size_) end = size_;
    const Range cluster{position_, end - position_};
    // Each step searches from position_, not from where the ICU iterator stands, so isBoundary()
    // may be called between steps without disturbing the walk.
    position_ = end;
    return cluster;
}

bool Graphemes::isBoundary(qsizetype offset)
{
    // Both ends of the text, and offsets beyond them, count as boundaries.
    if (offset <= 0 || offset >= size_ || !iterator_->handle) return true;
    return ubrk_isBoundary(iterator_->handle, static_cast<int32_t>(offset));
}

qsizetype graphemeCount(QStringView s)
{
    Graphemes graphemes(s);
    qsizetype count = 0;
    while (graphemes.next()) ++count;
    return count;
}

qsizetype graphemeOffset(QStringView s, qsizetype count)
{
    Graphemes graphemes(s);
    qsizetype offset = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const auto cluster = graphemes.next();
        if (!cluster) break;
        offset = cluster->end();
    }
    return offset;
}

bool isGraphemeBoundary(QStringView s, qsizetype offset)
{
    return Graphemes(s).isBoundary(offset);
}

QStringView trimmedNewlines(QStringView s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && isNewline(s[begin].unicode())) ++begin;
    while (end > begin && isNewline(s[end - 1].unicode())) --end;
    return s.sliced(begin, end - begin);
}

QStringView trimmedWithNewlines(QStringView s)
{
    // Both sets are tested in one pass because they can alternate: trimming line breaks and then
    // spaces from "\n \nx" would leave "\nx".
    auto trims = [](QChar c) { return isWhiteSpace(c.unicode()) || isNewline(c.unicode()); };
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && trims(s[begin])) ++begin;
    while (end > begin && trims(s[end - 1])) --end;
    return s.sliced(begin, end - begin);
}

QString lowercased(QStringView s) { return mapCase(s, u_strToLower); }
QString uppercased(QStringView s) { return mapCase(s, u_strToUpper); }

std::optional<qint64> parseDecimal(QStringView digits)
{
    if (digits.isEmpty()) return std::nullopt;
    qint64 value = 0;
    // 18 digits always fit; only longer numbers need the (slow, dividing) overflow test.
    const bool mayOverflow = digits.size() > 18;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = c.unicode() - u'0';
        // Tests before multiplying, so value never overflows. At 922337203685477580 a next digit 7
        // passes, as (max - 7) / 10 is the same number, while 8 lowers the limit by one and is
        // refused.
        if (mayOverflow && value > (std::numeric_limits<qint64>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace scrivlet::text
