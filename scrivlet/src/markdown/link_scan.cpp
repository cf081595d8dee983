#include "markdown/link_scan.h"

#include "text/unicode_text.h"

#include <unordered_map>
#include <vector>

namespace scrivlet::LinkFinder {
namespace {

bool holds(Range range, qsizetype index) { return range.location <= index && index < range.end(); }

// The first position at or after `from` whose unit `stops` accepts, or the text's size.
// Asked at positions that never decrease, it reads each unit once.
template <typename Stops>
class ForwardSearch {
public:
    ForwardSearch(QStringView text, Stops stops) : text_(text), stops_(stops) {}

    qsizetype from(qsizetype position)
    {
        if (position > found_) {
            found_ = position;
            while (found_ < text_.size() && !stops_(text_[found_])) ++found_;
        }
        return found_;
    }

private:
    QStringView text_;
    Stops stops_;
    qsizetype found_ = -1;
};

template <typename Stops>
qsizetype firstStop(QStringView text, qsizetype from, Stops stops)
{
    while (from < text.size() && !stops(text[from])) ++from;
    return from;
}

class MarkdownLinks {
public:
    explicit MarkdownLinks(QStringView text) : text_(text) {}

    // The match starting at `s`, if any.
    std::optional<MarkdownLinkMatch> at(qsizetype s)
    {
        const bool isImage = text_[s] == u'!';
        const qsizetype open = isImage ? s + 1 : s;
        if (open >= text_.size() || text_[open] != u'[') return std::nullopt;
        const auto labelEnd = closingBracket(open);
        if (!labelEnd || *labelEnd + 1 >= text_.size() || text_[*labelEnd + 1] != u'(') return std::nullopt;
        const auto destinationEnd = closingParenthesis(*labelEnd + 2);
        if (!destinationEnd) return std::nullopt;
        const qsizetype destination = *labelEnd + 2;
        return MarkdownLinkMatch{{s, *destinationEnd + 1 - s}, {destination, *destinationEnd - destination}, isImage};
    }

private:
    using KnownEnds = std::unordered_map<qsizetype, std::optional<qsizetype>>;

    // A label's brackets or a destination's parentheses: text up to `close`, where `open`
    // starts a nested run up to the next `close`. A nested label may hold "[" itself.
    struct Nesting {
        char16_t open;
        char16_t close;
        bool nestedMayOpen;
    };
    static constexpr Nesting label{u'[', u']', true};
    static constexpr Nesting destination{u'(', u')', false};

    static bool isBracketStop(QChar c) { return c == u']' || c == u'\n'; }

    // The "]" that ends the label opened at `open`. A "[" inside opens a nested label that runs
    // to the next "]", so every "[" of a run of them ends where the first one does, or at the
    // next "]": the walks of many openings meet and are remembered where they meet.
    std::optional<qsizetype> closingBracket(qsizetype open)
    {
        const qsizetype close = nextBracket_.from(open + 1);
        if (close >= text_.size() || text_[close] != u']') return std::nullopt;
        if (nextOpening_.from(open + 1) > close) return close;
        return runEnd(label, close + 1, labelEnds_);
    }

    // The ")" that ends a destination starting at `from`; one level of parentheses may nest.
    std::optional<qsizetype> closingParenthesis(qsizetype from) { return runEnd(destination, from, destinationEnds_); }

    // The `close` that ends a run at `from`, on one line. Every position the walk passes on its
    // way leads to the same end, so each is remembered in `known`.
    std::optional<qsizetype> runEnd(const Nesting& nesting, qsizetype from, KnownEnds& known)
    {
        const auto isStop = [&](QChar c) { return c == nesting.open || c == nesting.close || c == u'\n'; };
        const auto isNestedStop = [&](QChar c) {
            return c == nesting.close || c == u'\n' || (!nesting.nestedMayOpen && c == nesting.open);
        };
        std::vector<qsizetype> walked;
        std::optional<qsizetype> end;
        for (;;) {
            if (const auto found = known.find(from); found != known.end()) {
                end = found->second;
                break;
            }
            walked.push_back(from);
            const qsizetype stop = firstStop(text_, from, isStop);
            if (stop >= text_.size() || text_[stop] == u'\n') break;
            if (text_[stop] == nesting.close) {
                end = stop;
                break;
            }
            const qsizetype nestedEnd = firstStop(text_, stop + 1, isNestedStop);
            if (nestedEnd >= text_.size() || text_[nestedEnd] != nesting.close) break;
            from = nestedEnd + 1;
        }
        for (qsizetype position : walked) known[position] = end;
        return end;
    }

    QStringView text_;
    ForwardSearch<bool (*)(QChar)> nextBracket_{text_, isBracketStop};
    ForwardSearch<bool (*)(QChar)> nextOpening_{text_, [](QChar c) { return c == u'['; }};
    KnownEnds labelEnds_;
    KnownEnds destinationEnds_;
};

bool startsWithIgnoringCase(QStringView text, qsizetype at, QStringView ascii)
{
    if (at + ascii.size() > text.size()) return false;
    for (qsizetype i = 0; i < ascii.size(); ++i) {
        if (!text::matchesAsciiIgnoringCase(text[at + i].unicode(), ascii[i].unicode())) return false;
    }
    return true;
}

// The length of the scheme of an autolink target at `at`, or 0.
qsizetype autolinkScheme(QStringView text, qsizetype at)
{
    for (QStringView scheme : {u"https://", u"http://", u"ftp://", u"mailto:"}) {
        if (startsWithIgnoringCase(text, at, scheme)) return scheme.size();
    }
    return 0;
}

}  // namespace

std::optional<MarkdownLinkMatch> markdownLinkHolding(QStringView text, qsizetype index)
{
    MarkdownLinks links(text);
    for (qsizetype s = 0; s < text.size() && s <= index;) {
        if (text[s] != u'[' && text[s] != u'!') {
            ++s;
            continue;
        }
        const auto match = links.at(s);
        if (!match) {
            ++s;
            continue;
        }
        if (holds(match->range, index)) return match;
        s = match->range.end();
    }
    return std::nullopt;
}

std::optional<AutolinkMatch> autolinkHolding(QStringView text, qsizetype index)
{
    ForwardSearch bodyEnd(text, [](QChar c) { return c == u'>' || text::isRegexWhiteSpace(c.unicode()); });
    for (qsizetype s = 0; s < text.size() && s <= index; ++s) {
        if (text[s] != u'<') continue;
        const qsizetype scheme = autolinkScheme(text, s + 1);
        if (scheme == 0) continue;
        const qsizetype body = s + 1 + scheme;
        const qsizetype end = bodyEnd.from(body);
        if (end == body || end >= text.size() || text[end] != u'>') continue;
        const AutolinkMatch match{{s, end + 1 - s}, {s + 1, end - s - 1}};
        if (holds(match.range, index)) return match;
        s = end;
    }
    return std::nullopt;
}

}  // namespace scrivlet::LinkFinder
