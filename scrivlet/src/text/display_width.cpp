#include <scrivlet/display_width.h>

#include "text/unicode_text.h"

#include <unicode/uchar.h>

#include <array>

namespace scrivlet::DisplayWidth {
namespace {

constexpr char32_t zeroWidthJoiner = 0x200D;
constexpr char32_t zeroWidthSpace = 0x200B;
constexpr char32_t emojiPresentationSelector = 0xFE0F;

struct ScalarRange {
    char32_t from;
    char32_t to;
};

// Ascending, so a lookup can stop at the first range that ends at or after the scalar.
constexpr std::array<ScalarRange, 13> wideRanges{{
    {0x1100, 0x115F},    // Hangul Jamo leading consonants
    {0x2E80, 0x303E},    // CJK radicals to CJK symbols and punctuation (U+303F is narrow)
    {0x3041, 0x4DBF},    // Hiragana to CJK extension A
    {0x4E00, 0xA4CF},    // CJK unified ideographs to Yi
    {0xAC00, 0xD7A3},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE30, 0xFE4F},    // CJK compatibility forms
    {0xFF00, 0xFF60},    // fullwidth forms
    {0xFFE0, 0xFFE6},    // fullwidth signs
    {0x1F300, 0x1F64F},  // pictographs and emoticons
    {0x1F900, 0x1F9FF},  // supplemental symbols and pictographs
    {0x20000, 0x2FFFD},  // CJK extensions (plane 2)
    {0x30000, 0x3FFFD},  // CJK extensions (plane 3)
}};

// Below U+0300 there are no marks, joiners, emoji or wide characters, and every code unit is a
// cluster of its own except CR LF: such text is measured without a break iterator.
constexpr char16_t firstUnitNeedingClusters = 0x0300;

// Whether a scalar forms a grapheme cluster of its own whatever its neighbours are: only
// extenders, joiners, spacing marks, prepended marks, Hangul jamo, regional indicators and CR or
// LF ever join one.
bool standsAlone(UChar32 scalar)
{
    switch (u_getIntPropertyValue(scalar, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_LV:
    case U_GCB_LVT: return true;
    default: return false;
    }
}

qsizetype clusterWidth(QStringView text)
{
    qsizetype width = 0;
    text::Graphemes clusters(text);
    while (const auto cluster = clusters.next()) width += ofCharacter(text.sliced(cluster->location, cluster->length));
    return width;
}

}  // namespace

bool isWide(char32_t scalar)
{
    for (const ScalarRange& range : wideRanges) {
        if (scalar < range.from) return false;
        if (scalar <= range.to) return true;
    }
    return false;
}

int ofCharacter(QStringView cluster)
{
    if (cluster.isEmpty()) return 0;
    char32_t first = 0;
    qsizetype scalars = 0;
    bool joined = false;
    for (qsizetype i = 0; i < cluster.size(); ++i) {
        char32_t value = cluster[i].unicode();
        if (QChar::isHighSurrogate(value) && i + 1 < cluster.size() && cluster[i + 1].isLowSurrogate()) {
            value = QChar::surrogateToUcs4(cluster[i], cluster[i + 1]);
            ++i;
        }
        if (value == emojiPresentationSelector) return 2;
        if (scalars++ == 0) first = value;
        joined = joined || value == zeroWidthJoiner;
    }
    if (u_hasBinaryProperty(static_cast<UChar32>(first), UCHAR_EMOJI_PRESENTATION)) return 2;
    if (scalars > 1 && joined) return 2;
    const int8_t category = u_charType(static_cast<UChar32>(first));
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK) return 0;
    if (first == zeroWidthJoiner || first == zeroWidthSpace) return 0;
    return isWide(first) ? 2 : 1;
}

qsizetype of(QStringView text)
{
    bool simple = true;
    qsizetype crLfPairs = 0;
    for (qsizetype i = 0; i < text.size() && simple; ++i) {
        const char16_t unit = text[i].unicode();
        simple = unit < firstUnitNeedingClusters;
        if (unit == u'\n' && i > 0 && text[i - 1] == u'\r') ++crLfPairs;
    }
    if (simple) return text.size() - crLfPairs;

    // Opening a break iterator costs more than measuring a short cell, so text whose scalars
    // cannot join their neighbours (most CJK, Hangul syllables and single emoji) is measured a
    // scalar at a time.
    qsizetype width = 0;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype start = i;
        UChar32 scalar = text[i++].unicode();
        if (U16_IS_LEAD(scalar) && i < text.size() && text[i].isLowSurrogate())
            scalar = U16_GET_SUPPLEMENTARY(scalar, text[i++].unicode());
        if (!standsAlone(scalar)) return clusterWidth(text);
        width += ofCharacter(text.sliced(start, i - start));
    }
    return width;
}

}  // namespace scrivlet::DisplayWidth
