#include "html/img_tag.h"

#include "text/unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace scrivlet::html {

const ImgTagDialect ImgTagDialect::inlineDisplay{false, true, false};
const ImgTagDialect ImgTagDialect::imageReferences{true, false, true};

namespace {

bool isLetter(QChar c, char16_t lower) { return text::matchesAsciiIgnoringCase(c.unicode(), lower); }

bool isWhiteSpace(QChar c) { return text::isRegexWhiteSpace(c.unicode()); }

// What a regular expression's \b counts as part of a word.
bool isWordCharacter(UChar32 c)
{
    return u_hasBinaryProperty(c, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(c) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0
           || c == 0x200C || c == 0x200D;
}

// Combining marks and format characters are invisible to \b: it looks past them.
bool isTransparentToWordBoundary(UChar32 c)
{
    return u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND) || u_charType(c) == U_FORMAT_CHAR;
}

}  // namespace

ImgTagScanner::ImgTagScanner(QStringView text, ImgTagDialect dialect)
    : text_(text), dialect_(dialect), lastClose_(text.lastIndexOf(u'>'))
{
}

std::optional<ImgTag> ImgTagScanner::nextTag(qsizetype from)
{
    for (qsizetype at = std::max(from, noTagBefore_); at < text_.size(); ++at) {
        at = text_.indexOf(u'<', at);
        if (at < 0) break;
        if (auto tag = tagAt(at)) return tag;
        at = std::max(at, noTagBefore_ - 1);
    }
    noTagBefore_ = text_.size();
    return std::nullopt;
}

std::optional<ImgTag> ImgTagScanner::tagAt(qsizetype at)
{
    const qsizetype n = text_.size();
    if (at < noTagBefore_ || at + 5 > n || text_[at] != u'<' || !isLetter(text_[at + 1], u'i')
        || !isLetter(text_[at + 2], u'm') || !isLetter(text_[at + 3], u'g') || !isWhiteSpace(text_[at + 4])) {
        return std::nullopt;
    }
    // The src attribute has to start before the first ">": try each place up to there.
    qsizetype k = at + 5;
    for (; k < n && text_[k] != u'>'; ++k) {
        if (k + 3 > n || !isLetter(text_[k], u's') || !isLetter(text_[k + 1], u'r') || !isLetter(text_[k + 2], u'c')) continue;
        if (dialect_.srcStartsWord && !startsWord(k, at)) continue;
        Range source;
        const auto closingQuote = sourceValueEnd(k, source);
        if (!closingQuote || *closingQuote >= lastClose_) continue;
        const qsizetype close = text_.indexOf(u'>', *closingQuote + 1);
        return ImgTag{{at, close + 1 - at}, source};
    }
    // Every tag starting before k would try the same places and fail the same way.
    noTagBefore_ = k;
    return std::nullopt;
}

// The closing quote of `src = "value"` whose name starts at `attribute`, with the value's range.
std::optional<qsizetype> ImgTagScanner::sourceValueEnd(qsizetype attribute, Range& source) const
{
    const qsizetype n = text_.size();
    auto isQuote = [&](QChar c) { return c == u'"' || (dialect_.singleQuotes && c == u'\''); };
    qsizetype i = attribute + 3;
    while (i < n && isWhiteSpace(text_[i])) ++i;
    if (i >= n || text_[i] != u'=') return std::nullopt;
    ++i;
    while (i < n && isWhiteSpace(text_[i])) ++i;
    if (i >= n || !isQuote(text_[i])) return std::nullopt;
    const qsizetype valueStart = i + 1;
    qsizetype end = valueStart;
    while (end < n && !isQuote(text_[end])) ++end;
    if (end >= n || (end == valueStart && !dialect_.emptySource)) return std::nullopt;
    source = {valueStart, end - valueStart};
    return end;
}

bool ImgTagScanner::startsWord(qsizetype at, qsizetype tagStart) const
{
    const char16_t* units = text_.utf16();
    qsizetype i = at;
    while (i > tagStart) {
        UChar32 c;
        U16_PREV(units, tagStart, i, c);
        if (!isTransparentToWordBoundary(c)) return !isWordCharacter(c);
    }
    return true;
}

}  // namespace scrivlet::html
