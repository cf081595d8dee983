/*
 * Finds the link that holds a position in a text, and turns link targets into external URLs.
 * link() tries a Markdown link, then an autolink in angle brackets, then a bare URL, and the first
 * form that holds the position wins. A URL written as a Markdown destination is therefore reported
 * with the range of the whole link. externalURL() works from a target string alone.
 */
#include <scrivlet/image_naming.h>
#include <scrivlet/link_finder.h>

#include "markdown/link_scan.h"
#include "text/percent_encoding.h"
#include "text/unicode_regex.h"

#include <algorithm>

namespace scrivlet::LinkFinder {
namespace {

const Regex& bareURLRegex()
{
    static const Regex regex(u"(?<![\\w/@.])(?:(?:https?|ftp)://|www\\.|mailto:)[^\\s<>\"'`]+",
                             Regex::CaseInsensitive);
    return regex;
}

bool holds(Range range, qsizetype index) { return range.location <= index && index < range.end(); }

QStringView slice(QStringView text, Range range) { return text.sliced(range.location, range.length); }

// Trailing punctuation, and a ")" that no "(" of the URL opens, belong to the sentence.
QStringView withoutTrailingPunctuation(QStringView url)
{
    qsizetype opening = url.count(u'(');
    qsizetype closing = url.count(u')');
    while (!url.isEmpty()) {
        const QChar last = url.back();
        if (QStringView(u".,;:!?*_~").contains(last)) {
            url.chop(1);
        } else if (last == u')' && opening < closing) {
            url.chop(1);
            --closing;
        } else {
            break;
        }
    }
    return url;
}

}  // namespace

std::optional<Link> link(QStringView text, qsizetype index)
{
    if (const auto match = markdownLinkHolding(text, index)) {
        return Link{ImageNaming::decodeMarkdownPath(slice(text, match->destination)), match->range, match->isImage};
    }
    if (const auto match = autolinkHolding(text, index)) return Link{slice(text, match->target).toString(), match->range, false};
    for (const RegexMatch& match : RegexMatcher(bareURLRegex()).allMatches(text)) {
        // Matches come from left to right, so once one starts after the index no later one can
        // hold it.
        if (match.range().location > index) break;
        const QStringView url = withoutTrailingPunctuation(slice(text, match.range()));
        const Range range{match.range().location, url.size()};
        if (url.isEmpty() || !holds(range, index)) continue;
        QString target = url.toString();
        // Only the target gains the scheme; the range still covers the text as written, so their
        // lengths may differ.
        if (url.startsWith(u"www.", Qt::CaseInsensitive)) target.prepend(u"https://"_qs);
        return Link{target, range, false};
    }
    return std::nullopt;
}

std::optional<QUrl> externalURL(QStringView target)
{
    static constexpr QStringView schemes[] = {u"http://", u"https://", u"mailto:", u"ftp://"};
    const bool external = std::any_of(std::begin(schemes), std::end(schemes),
                                      [&](QStringView scheme) { return target.startsWith(scheme, Qt::CaseInsensitive); });
    if (!external) return std::nullopt;
    // A target that already parses is returned without further encoding, so its escapes are not
    // escaped again. Only a rejected one is percent-encoded and tried a second time.
    QUrl url(target.toString(), QUrl::StrictMode);
    if (url.isValid()) return url;
    const std::optional<QString> encoded = percent::encoded(target, percent::Allowed::Query);
    if (!encoded) return std::nullopt;
    url = QUrl(*encoded, QUrl::StrictMode);
    if (url.isValid()) return url;
    return std::nullopt;
}

}  // namespace scrivlet::LinkFinder
