#include <scrivlet/markdown_editing.h>

#include "text/unicode_text.h"

namespace scrivlet::MarkdownEditing {
namespace {

// Prefix and suffix tests by whole characters: a marker followed by a combining mark is no
// marker, so '*\u0301b*' is not taken for an emphasis to unwrap.
bool startsWithMarker(QStringView s, QStringView marker)
{
    return s.startsWith(marker) && text::isGraphemeBoundary(s, marker.size());
}

bool endsWithMarker(QStringView s, QStringView marker)
{
    return s.endsWith(marker) && text::isGraphemeBoundary(s, s.size() - marker.size());
}

// The selection without its edge white space and line breaks, never cutting a character: a space
// carrying a combining mark stays with the text. A break left inside would carry the closing marker
// onto the next line.
Range trimmedWithin(QStringView s)
{
    const QStringView t = text::trimmedWithNewlines(s);
    if (t.isEmpty()) return {-1, 0};
    qsizetype begin = t.data() - s.data();
    const qsizetype end = begin + t.size();
    if (!text::isGraphemeBoundary(s, begin)) {
        text::Graphemes graphemes(s);
        while (const auto cluster = graphemes.next()) {
            if (cluster->end() > begin) {
                begin = cluster->location;
                break;
            }
        }
    }
    return {begin, end - begin};
}

}  // namespace

TextEdit toggleInline(QStringView text, Range selection, QStringView marker, QStringView placeholder)
{
    const Range s = text::clampedRange(text, selection);
    const qsizetype c = marker.size();
    const QStringView selected = text.sliced(s.location, s.length);

    if (!s.isEmpty() && s.location >= c && s.end() + c <= text.size() && text.sliced(s.location - c, c) == marker
        && text.sliced(s.end(), c) == marker) {
        return {{s.location - c, s.length + 2 * c}, selected.toString(), {s.location - c, s.length}};
    }
    if (s.length >= 2 * c && startsWithMarker(selected, marker) && endsWithMarker(selected, marker)) {
        const QStringView inner = selected.sliced(c, s.length - 2 * c);
        return {s, inner.toString(), {s.location, inner.size()}};
    }
    if (!s.isEmpty()) {
        const Range core = trimmedWithin(selected);
        const QStringView leading = core.location < 0 ? QStringView() : selected.first(core.location);
        const QStringView trailing = core.location < 0 ? selected : selected.sliced(core.end());
        const QStringView inner = core.location < 0 ? QStringView() : selected.sliced(core.location, core.length);
        QString replacement = text::concat(leading, marker, inner, marker, trailing);
        return {s, std::move(replacement), {s.location + leading.size() + c, inner.size()}};
    }
    return {s, text::concat(marker, placeholder, marker), {s.location + c, placeholder.size()}};
}

TextEdit link(QStringView text, Range selection, QStringView url)
{
    const Range s = text::clampedRange(text, selection);
    const QString label = s.isEmpty() ? u"link text"_qs : text.sliced(s.location, s.length).toString();
    if (!url.isEmpty()) {
        QString replacement = text::concat(u"[", label, u"](", url, u")");
        const Range after =
            s.isEmpty() ? Range{s.location + 1, label.size()} : Range{s.location + replacement.size(), 0};
        return {s, std::move(replacement), after};
    }
    const Range after = s.isEmpty() ? Range{s.location + 1, label.size()} : Range{s.location + label.size() + 3, 3};
    return {s, text::concat(u"[", label, u"](url)"), after};
}

}  // namespace scrivlet::MarkdownEditing
