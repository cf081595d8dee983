// The string facilities the toolkit's algorithms are written against: the white-space and
// newline sets, platform line ranges, grapheme clusters and case mapping, all on UTF-16
// offsets as QString counts them.
#pragma once

#include <scrivlet/range.h>

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace scrivlet::text {

// Space separators (general category Zs) and the tab; not line breaks.
bool isWhiteSpace(char32_t c);
// U+000A to U+000D, U+0085, U+2028 and U+2029.
bool isNewline(char32_t c);
// What ends a line of the platform's line ranges: U+000A, U+000D, U+0085, U+2028, U+2029.
bool isLineBreak(char32_t c);

// Joins texts into one QString with a single allocation.
template <typename... Parts>
QString concat(const Parts&... parts)
{
    const QStringView views[] = {QStringView(parts)...};
    qsizetype size = 0;
    for (QStringView v : views) size += v.size();
    QString out;
    out.reserve(size);
    for (QStringView v : views) out.append(v);
    return out;
}

// What a regular expression's \s matches: the White_Space property (line breaks included).
bool isRegexWhiteSpace(char32_t c);
// Whether a case-insensitive regular expression matches `c` to the ASCII character `ascii`
// (a lower-case letter or no letter): the upper-case letter too, and U+017F (long s) for "s".
bool matchesAsciiIgnoringCase(char16_t c, char16_t ascii);

// Trims white space (isWhiteSpace) at both ends.
QStringView trimmed(QStringView s);
inline bool isBlank(QStringView s) { return trimmed(s).isEmpty(); }
// Trims line breaks (isNewline) at both ends.
QStringView trimmedNewlines(QStringView s);
// Trims white space and line breaks at both ends.
QStringView trimmedWithNewlines(QStringView s);

// The lines that contain `range`, each with its terminator; a line ends after U+000A, U+000D,
// CR LF, U+0085, U+2028 or U+2029. `range` must lie within the text (see clampedRange).
Range lineRange(QStringView text, Range range);

// `range` moved inside the text and widened so that neither end splits a surrogate pair:
// callers hand us offsets, and a split pair would turn into U+FFFD when the file is saved.
Range clampedRange(QStringView text, Range range);
// A caret inside the text, moved before a surrogate pair it would split.
qsizetype clampedCaret(QStringView text, qsizetype caret);

// Walks the extended grapheme clusters of a text; the text must outlive the walker.
class Graphemes {
public:
    explicit Graphemes(QStringView text);
    ~Graphemes();
    Graphemes(const Graphemes&) = delete;
    Graphemes& operator=(const Graphemes&) = delete;

    // The next cluster, or nothing at the end of the text.
    std::optional<Range> next();
    bool isBoundary(qsizetype offset);

private:
    struct Iterator;
    std::unique_ptr<Iterator> iterator_;
    qsizetype position_ = 0;
    qsizetype size_ = 0;
};

qsizetype graphemeCount(QStringView s);
// The offset after the first `count` clusters (the end of the text when it has fewer).
qsizetype graphemeOffset(QStringView s, qsizetype count);
bool isGraphemeBoundary(QStringView s, qsizetype offset);

// Full Unicode case mapping without a locale ("ß" upper-cases to "SS").
QString lowercased(QStringView s);
QString uppercased(QStringView s);

// Base-10 value of ASCII digits within the signed 64-bit range; nothing for an empty text,
// any other character or a value out of range.
std::optional<qint64> parseDecimal(QStringView digits);

}  // namespace scrivlet::text
