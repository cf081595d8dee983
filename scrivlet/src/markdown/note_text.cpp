/*
 * Splits a note into lines, reduces it to its prose and folds text into a form that ignores case,
 * accents and character width. prose() builds on lines(): it drops the lines in code blocks and
 * front matter, takes the code spans out of the rest, and then blanks comments and URLs in the
 * joined result. words() cuts up what fold() returns, so its words are already folded.
 * containsCJK() reads the text as given.
 */
#include <scrivlet/block_scanner.h>
#include <scrivlet/note_text.h>

#include "text/code_spans.h"
#include "text/regex_replace.h"
#include "text/unicode_text.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

namespace scrivlet::NoteText {
namespace {

// The length is passed explicitly because a view need not end in a null unit.
icu::UnicodeString toIcu(QStringView s)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()));
}

QString fromIcu(const icu::UnicodeString& s)
{
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

// Fullwidth and halfwidth forms replaced by their ordinary forms ("Ａ" by "A", "ｶ" by "カ").
icu::UnicodeString widthFolded(const icu::UnicodeString& s, const icu::Normalizer2& nfkc)
{
    icu::UnicodeString out;
    for (int32_t i = 0; i < s.length();) {
        const UChar32 c = s.char32At(i);
        // Full NFKC would also rewrite other compatibility characters, such as "²" to "2".
        // Checking the decomposition type limits the change to wide and narrow forms.
        const auto type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        icu::UnicodeString ordinary;
        if ((type == U_DT_WIDE || type == U_DT_NARROW) && nfkc.getRawDecomposition(c, ordinary)) out += ordinary;
        else out += c;
        i += U16_LENGTH(c);
    }
    return out;
}

// Combining marks that attach to a base (canonical combining class above 0), as accents do.
icu::UnicodeString withoutDiacritics(const icu::UnicodeString& decomposed)
{
    icu::UnicodeString out;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // The input must be decomposed: a precomposed "é" is a letter and would pass unchanged.
        // Non-spacing marks of class 0 stay, among them vowel signs of several Indic scripts,
        // which are part of the spelling.
        if (u_charType(c) != U_NON_SPACING_MARK || u_getCombiningClass(c) == 0) out += c;
        i += U16_LENGTH(c);
    }
    return out;
}

// Marks count as word characters, so those that fold() keeps do not split a word. Punctuation
// does, the underscore and apostrophe included: "don't" gives "don" and "t".
bool isWordScalar(char32_t c)
{
    switch (u_charType(static_cast<UChar32>(c))) {
    case U_UPPERCASE_LETTER: case U_LOWERCASE_LETTER: case U_TITLECASE_LETTER: case U_MODIFIER_LETTER:
    case U_OTHER_LETTER: case U_NON_SPACING_MARK: case U_ENCLOSING_MARK: case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER: case U_LETTER_NUMBER: case U_OTHER_NUMBER:
        return true;
    default:
        return false;
    }
}

// Covers Hangul, kana and ideographs. The punctuation from U+3000 to U+303F and the halfwidth
// forms lie outside these ranges, so they do not count by themselves.
bool isCJK(char32_t c)
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF)
        || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0x20000 && c <= 0x2FA1F);
}

}  // namespace

// The three lists stay parallel: entry i of each describes line i, and prose() indexes them
// together.
Lines lines(QStringView text)
{
    const BlockScanner scan = BlockScanner::scan(text);
    const auto count = qsizetype(scan.lineStarts.size());
    Lines out;
    out.lines.reserve(count);
    out.inCode.reserve(size_t(count));
    out.inFrontMatter.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype start = scan.lineStarts[size_t(i)];
        // A line reaches to the start of the next one, so at first it includes its terminator,
        // which the loop then takes off, both units of a "\r\n" included.
        qsizetype end = i + 1 < count ? scan.lineStarts[size_t(i) + 1] : text.size();
        while (end > start && (text[end - 1] == u'\n' || text[end - 1] == u'\r')) --end;
        out.lines << text.sliced(start, end - start).toString();
        out.inCode.push_back(scan.codeBlockIndex(i).has_value());
        out.inFrontMatter.push_back(scan.frontMatter && scan.frontMatter->contains(i));
    }
    return out;
}

QString prose(QStringView text)
{
    static const Regex comment(u"<!--[\\s\\S]*?-->");
    static const Regex url(u"(?:[a-zA-Z][a-zA-Z0-9+.-]*://|www\\.|mailto:)[^\\s<>()]*");
    const Lines all = lines(text);
    QStringList kept;
    for (qsizetype i = 0; i < all.lines.size(); ++i) {
        // Code spans are removed line by line, so a backtick on one line cannot pair with one on
        // another.
        if (!all.inCode[size_t(i)] && !all.inFrontMatter[size_t(i)]) kept << removingCodeSpans(all.lines[i]);
    }
    auto space = [](const RegexMatch&) { return u" "_qs; };
    return replacingMatches(url, replacingMatches(comment, kept.join(u'\n'), space), space);
}

QString removingCodeSpans(QStringView text)
{
    if (!text.contains(u'`')) return text.toString();

    // Spans are made of characters: a backtick that a combining mark follows is no backtick.
    std::vector<Range> clusters;
    text::Graphemes graphemes(text);
    while (const auto cluster = graphemes.next()) clusters.push_back(*cluster);
    const auto count = qsizetype(clusters.size());
    auto isBacktick = [&](qsizetype i) { return clusters[size_t(i)].length == 1 && text[clusters[size_t(i)].location] == u'`'; };
    auto runLength = [&](qsizetype i) {
        qsizetype end = i;
        while (end < count && isBacktick(end)) ++end;
        return end - i;
    };

    // Runs are recorded from left to right by cluster index and length, so the loop below can look
    // up a closing run instead of scanning ahead from each opening one.
    BacktickRuns runs;
    for (qsizetype i = 0; i < count;) {
        if (!isBacktick(i)) {
            ++i;
            continue;
        }
        const qsizetype k = runLength(i);
        runs.add(i, k);
        i += k;
    }

    QString out;
    out.reserve(text.size());
    // Positions in this function count clusters; this translates the half-open span [from, to)
    // back to text units.
    auto copy = [&](qsizetype from, qsizetype to) {
        if (from >= to) return;
        const qsizetype begin = clusters[size_t(from)].location;
        out.append(text.sliced(begin, clusters[size_t(to) - 1].end() - begin));
    };
    qsizetype i = 0;
    qsizetype copiedFrom = 0;
    while (i < count) {
        if (!isBacktick(i)) {
            ++i;
            continue;
        }
        const qsizetype k = runLength(i);
        // A run that reaches the end of the text has nothing after it to close it, so it stays as
        // text.
        if (i + k >= count) break;
        const qsizetype close = runs.next(k, i + k);
        // Without a later run of the same length these backticks are literal. They are skipped as
        // a whole run and copied with the text around them.
        if (close < 0) {
            i += k;
            continue;
        }
        // For "a `b` c" the opening run is cluster 2 and the closing one cluster 4. "a " is
        // copied, one space stands for the span, and copying resumes at cluster 5, giving "a",
        // three spaces and "c".
        copy(copiedFrom, i);
        out += u' ';
        i = close + k;
        copiedFrom = i;
    }
    copy(copiedFrom, count);
    return out;
}

QString fold(QStringView text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::Normalizer2* nfkc = icu::Normalizer2::getNFKCInstance(status);
    // If ICU reports a failure, the text is only lowercased, so accents and width differences
    // remain.
    if (U_FAILURE(status)) return text::lowercased(text);

    // Each step prepares the next: "ＣＡＦÉ" becomes "CAFÉ", then "café", then "cafe" once
    // decomposition has split off the accent.
    icu::UnicodeString s = widthFolded(toIcu(text), *nfkc);
    s.foldCase();
    s = withoutDiacritics(nfd->normalize(s, status));
    // Recomposes what NFD took apart and the mark removal left, such as Hangul syllables.
    s = nfc->normalize(s, status);
    if (U_FAILURE(status)) return text::lowercased(text);
    return text::lowercased(fromIcu(s));
}

QStringList words(QStringView text)
{
    const QString folded = fold(text);
    QStringList out;
    QString word;
    for (char32_t c : folded.toUcs4()) {
        if (isWordScalar(c)) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            out << word;
            word.clear();
        }
    }
    // The last word may have no separator after it to trigger the append in the loop.
    if (!word.isEmpty()) out << word;
    return out;
}

bool containsCJK(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // The ideographs from U+20000 up take two units, so a pair must be joined before the range
        // test. An unpaired surrogate is tested as it is and lies in none of the ranges.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (isCJK(c)) return true;
    }
    return false;
}

}  // namespace scrivlet::NoteText
