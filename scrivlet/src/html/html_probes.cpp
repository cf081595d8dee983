// The cheap looks at pasted HTML that decide how a paste is handled, and putting the stored
// images' Markdown back into converted text.
#include <scrivlet/html_markdown.h>

#include "text/unicode_regex.h"

#include <algorithm>

namespace scrivlet::HTMLMarkdown {
namespace {

constexpr char16_t placeholderStart = 0xE000;
constexpr char16_t placeholderEnd = 0xE001;

// The length of the placeholder at `at` ("\uE000", digits, "\uE001"), or 0.
qsizetype placeholderLength(QStringView s, qsizetype at)
{
    qsizetype i = at + 1;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9') ++i;
    if (i == at + 1 || i >= s.size() || s[i] != placeholderEnd) return 0;
    return i + 1 - at;
}

// Whether replacing the placeholders one index after another can only ever replace what is
// there now: no text brings a placeholder of its own, and no stray U+E000 in the Markdown can
// join with what follows a replaced placeholder into a new one.
bool replacesInOnePass(QStringView markdown, const std::vector<QString>& texts)
{
    const bool textsHoldPlaceholders = std::any_of(texts.begin(), texts.end(),
                                                   [](const QString& t) { return t.contains(QChar(placeholderStart)); });
    if (textsHoldPlaceholders) return false;
    for (qsizetype i = markdown.indexOf(QChar(placeholderStart)); i >= 0;
         i = markdown.indexOf(QChar(placeholderStart), i + 1)) {
        if (placeholderLength(markdown, i) == 0) return false;
    }
    return true;
}

}  // namespace

QString fill(QStringView markdown, const std::vector<QString>& texts)
{
    if (!replacesInOnePass(markdown, texts)) {
        QString out = markdown.toString();
        for (size_t i = 0; i < texts.size(); ++i) out.replace(placeholder(qsizetype(i)), texts[i]);
        return out;
    }
    // One pass gives the same text as replacing index by index, without a pass per image.
    QString out;
    out.reserve(markdown.size());
    qsizetype copied = 0;
    for (qsizetype i = markdown.indexOf(QChar(placeholderStart)); i >= 0;
         i = markdown.indexOf(QChar(placeholderStart), i + 1)) {
        const qsizetype length = placeholderLength(markdown, i);
        const QStringView digits = markdown.sliced(i + 1, length - 2);
        // Only the canonical decimal form names an index: "\uE00001\uE001" is no placeholder.
        if (digits.size() > 18 || (digits.size() > 1 && digits[0] == u'0')) continue;
        const qsizetype index = digits.toLongLong();
        if (index >= qsizetype(texts.size())) continue;
        out += markdown.sliced(copied, i - copied);
        out += texts[size_t(index)];
        copied = i + length;
    }
    out += markdown.sliced(copied);
    return out;
}

bool hasImages(QStringView html)
{
    // "<img\b[^>]*\bsrc\s*=" without its backtracking: an image tag start, then an attribute
    // "src=" before the next ">". Both halves are found by linear scans and paired in order.
    static const Regex imageRx(u"<img\\b", Regex::CaseInsensitive);
    static const Regex sourceRx(u"\\bsrc\\s*=", Regex::CaseInsensitive);
    const std::vector<RegexMatch> images = imageRx.allMatches(html);
    if (images.empty()) return false;
    const std::vector<RegexMatch> sources = sourceRx.allMatches(html);
    size_t image = 0;
    qsizetype firstGreaterThan = -2;  // after the current image start; -2: not looked for yet
    for (const RegexMatch& source : sources) {
        const qsizetype at = source.range().location;
        while (image + 1 < images.size() && images[image + 1].range().end() <= at) {
            ++image;
            firstGreaterThan = -2;
        }
        const qsizetype imageEnd = images[image].range().end();
        if (imageEnd > at) continue;
        // Only the latest image start counts: a ">" after it also follows every earlier one.
        if (firstGreaterThan == -2) firstGreaterThan = html.indexOf(u'>', imageEnd);
        if (firstGreaterThan < 0 || firstGreaterThan >= at) return true;
    }
    return false;
}

bool hasLists(QStringView html)
{
    static const Regex itemRx(u"<li\\b", Regex::CaseInsensitive);
    return itemRx.firstMatch(html).has_value();
}

}  // namespace scrivlet::HTMLMarkdown
