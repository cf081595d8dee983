/*
 * Finds Markdown images and HTML img tags in a text, and builds the Markdown for new ones. matches
 * goes through the lines, leaves out fenced and indented code, and joins the remaining lines into
 * paragraphs. Each paragraph goes to an InlineScan, which steps over code spans and escapes and
 * appends its finds to the shared result in text order. Ranges count UTF-16 units from the start
 * of the whole text, so removingReferences can cut by them directly.
 */
#include <scrivlet/image_references.h>

#include "text/code_spans.h"
#include "html/img_tag.h"
#include "text/percent_encoding.h"
#include "text/unicode_regex.h"

#include <algorithm>
#include <optional>

namespace scrivlet {

namespace ImageReference {

// A "]" would close the alternative text early, and a line feed would spread the reference over
// two lines.
QString alt(QStringView text)
{
    QString out = text.toString();
    out.remove(u']');
    out.replace(u'\n', u' ');
    return out;
}

QString block(QStringView filename, QStringView path, ImagePathStyle style)
{
    return u"\n!["_qs + alt(filename) + u"]("_qs + ImageNaming::markdownPath(path, style) + u")\n"_qs;
}

LinkTemplate linkTemplate(QStringView selection)
{
    const QString text = alt(selection);
    // With no text, the caret goes between the brackets, at 2. Otherwise the eight-unit address is
    // selected: for "cat" it starts at 3 + 4 = 7, after "![", the text and "](". The cleaned text
    // is measured, not the selection, since alt may have shortened it.
    const Range select = text.isEmpty() ? Range{2, 0} : Range{text.size() + 4, 8};
    return {u"!["_qs + text + u"](https://)"_qs, select};
}

}  // namespace ImageReference

namespace ImageReferenceScanner {
namespace {

bool isLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029; }

bool onlySpacesAndTabs(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

qsizetype runLength(QStringView s, qsizetype from, qsizetype end, QChar unit)
{
    qsizetype i = from;
    while (i < end && s[i] == unit) ++i;
    return i - from;
}

QStringView slice(QStringView text, Range range) { return text.sliced(range.location, range.length); }

// One paragraph (or a run of continued lines), scanned inline from its first line's start to
// its last line's content end.
class InlineScan {
public:
    // Indexes the backtick runs of the whole paragraph up front, because run() has to know whether
    // a later run of equal length closes a code span.
    InlineScan(QStringView text, Range range, std::vector<Match>& out)
        : text_(text), start_(range.location), end_(range.end()), out_(out),
          tags_(text.sliced(range.location, range.length), html::ImgTagDialect::imageReferences)
    {
        for (qsizetype i = start_; i < end_;) {
            const qsizetype run = runLength(text_, i, end_, u'`');
            if (run == 0) {
                ++i;
                continue;
            }
            backtickRuns_.add(i, run);
            i += run;
        }
    }

    // A construct that matches is skipped whole, so nothing inside it is reported again. One that
    // fails is passed by a single unit, so in "![a ![b](c)" the inner image is still found.
    void run()
    {
        for (qsizetype p = start_; p < end_;) {
            const QChar c = text_[p];
            if (c == u'!' && p + 1 < end_ && text_[p + 1] == u'[') {
                const auto image = markdownImage(p);
                if (image) out_.push_back(*image);
                p = image ? image->range.end() : p + 1;
            } else if (c == u'<') {
                const auto tag = imgTag(p);
                if (tag) out_.push_back(*tag);
                p = tag ? tag->range.end() : p + 1;
            } else if (c == u'\\') {
                // Skipping the escaped unit as well keeps "\!", "\<" and "\`" from opening
                // anything.
                p += 2;
            } else if (c == u'`') {
                const qsizetype run = runLength(text_, p, end_, u'`');
                const qsizetype close = backtickRuns_.next(run, p + run);
                // Without a closing run of the same length the backticks are plain text, and
                // scanning goes on right after them.
                p = close >= 0 ? close + run : p + run;
            } else {
                ++p;
            }
        }
    }

    std::optional<Match> imgTag(qsizetype p)
    {
        static const Regex altAttribute(u"\\balt\\s*=\\s*\"([^\"]*)\"", Regex::CaseInsensitive);
        // tags_ was built over the paragraph alone, so positions are shifted by start_ on the way
        // in and back again on the way out.
        const auto tag = tags_.tagAt(p - start_);
        if (!tag) return std::nullopt;
        const Range whole{start_ + tag->tag.location, tag->tag.length};
        const Range src{start_ + tag->source.location, tag->source.length};
        const QStringView tagText = slice(text_, whole);
        QString alt;
        // Only a double-quoted alt value is picked up; otherwise the text stays empty.
        if (const auto altMatch = RegexMatcher(altAttribute).firstMatch(tagText)) alt = slice(tagText, altMatch->group(1)).toString();
        const QStringView value = slice(text_, src);
        return Match{whole, src, percent::decoded(value).value_or(value.toString()), alt, true};
    }

    // s is a "!" followed by "[".
    std::optional<Match> markdownImage(qsizetype s)
    {
        // For "![a](b.png)" at 0, the bracket closes at 3, the destination runs from 5 to 10, and
        // the parenthesis at 10 makes the whole range 11 long.
        const auto close = closingBracket(s + 2);
        // The "(" has to follow the "]" directly.
        if (!close || *close + 1 >= end_ || text_[*close + 1] != u'(') return std::nullopt;
        const QStringView alt = text_.sliced(s + 2, *close - s - 2);

        qsizetype d = *close + 2;
        while (d < end_ && text_[d] == u' ') ++d;
        if (d >= end_) return std::nullopt;
        const auto destinationEnd = text_[d] == u'<' ? angleDestinationEnd(d) : plainDestinationEnd(d);
        if (!destinationEnd) return std::nullopt;
        const auto paren = closingParenthesis(*destinationEnd);
        if (!paren) return std::nullopt;

        // The range covers the destination as written, angle brackets included, while the match's
        // path is the decoded form.
        const Range destination{d, *destinationEnd - d};
        return Match{{s, *paren + 1 - s}, destination, ImageNaming::decodeMarkdownPath(slice(text_, destination)),
                     alt.toString(), false};
    }

    // The "]" that closes alternative text starting at `from`; nested and escaped brackets allowed.
    std::optional<qsizetype> closingBracket(qsizetype from) const
    {
        // Starts at 1 for the "[" that stands before `from`.
        int depth = 1;
        for (qsizetype i = from; i < end_; ++i) {
            const QChar c = text_[i];
            if (c == u'\\') {
                ++i;
            } else if (c == u'[') {
                // A nested "[" has to be balanced first; the "]" test below lowers the depth even
                // when it does not return.
                ++depth;
            } else if (c == u']' && --depth == 0) {
                return i;
            }
        }
        return std::nullopt;
    }

    std::optional<qsizetype> angleDestinationEnd(qsizetype d) const
    {
        for (qsizetype i = d + 1; i < end_; ++i) {
            // An angle destination may not cross a line feed. The result on success lies one past
            // the ">".
            if (text_[i] == u'\n') return std::nullopt;
            if (text_[i] == u'>') return i + 1;
        }
        return std::nullopt;
    }

    // Balanced or escaped parentheses may stay in a plain destination; blanks end it.
    std::optional<qsizetype> plainDestinationEnd(qsizetype d) const
    {
        int depth = 0;
        qsizetype i = d;
        for (; i < end_; ++i) {
            const QChar c = text_[i];
            if (c == u'\\') {
                ++i;
            } else if (c == u'(') {
                ++depth;
            } else if (c == u')') {
                // In "a(1).png)" the first ")" only brings the depth back to 0, and the second one
                // ends the destination.
                if (depth == 0) break;
                --depth;
            } else if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r') {
                break;
            }
        }
        // A backslash as the last unit carries i one past end_, so it is brought back.
        return std::min(i, end_);
    }

    // The ")" after a destination, passing over a quoted title and anything else.
    std::optional<qsizetype> closingParenthesis(qsizetype from) const
    {
        for (qsizetype i = from; i < end_; ++i) {
            const QChar c = text_[i];
            if (c == u')') return i;
            if (c != u'"' && c != u'\'') continue;
            // Parentheses within a quoted title do not count. A quote that is never closed uses up
            // the rest of the paragraph, and no match results.
            for (++i; i < end_ && text_[i] != c; ++i) {
                if (text_[i] == u'\\') ++i;
            }
        }
        return std::nullopt;
    }

    QStringView text_;
    // start_ and end_ are positions in the whole of text_, not in the paragraph.
    qsizetype start_;
    qsizetype end_;
    std::vector<Match>& out_;
    BacktickRuns backtickRuns_;
    html::ImgTagScanner tags_;
};

}  // namespace

std::vector<Match> matches(QStringView text)
{
    std::vector<Match> out;
    // The open fence's unit and run length; a run of 0 means no fence is open.
    QChar fenceUnit;
    qsizetype fenceRun = 0;
    std::optional<Range> paragraph;
    // Scans the paragraph gathered so far, if there is one. Since it runs before any later
    // paragraph begins, the matches stay in text order.
    auto flush = [&] {
        if (paragraph) InlineScan(text, *paragraph, out).run();
        paragraph.reset();
    };

    const qsizetype n = text.size();
    for (qsizetype start = 0; start < n;) {
        qsizetype contentEnd = start;
        while (contentEnd < n && !isLineBreak(text[contentEnd].unicode())) ++contentEnd;
        qsizetype next = contentEnd + 1;
        // CR LF counts as one break; taken as two, it would put a blank line after every line and
        // end each paragraph there.
        if (contentEnd + 1 < n && text[contentEnd] == u'\r' && text[contentEnd + 1] == u'\n') ++next;
        const QStringView content = text.sliced(start, contentEnd - start);
        const qsizetype indent = runLength(content, 0, content.size(), u' ');
        const QStringView rest = content.sliced(indent);
        const qsizetype lineStart = start;
        // Advanced before the checks below, because several of them leave the iteration with
        // continue.
        start = next;

        if (fenceRun > 0) {
            const qsizetype run = runLength(rest, 0, rest.size(), fenceUnit);
            // A closing fence is at least as long as the opening one and has only blanks after it,
            // so "````" closes "```" but "```cpp" does not. A fence left open lasts to the end of
            // the text.
            if (indent <= 3 && run >= fenceRun && onlySpacesAndTabs(rest.sliced(run))) fenceRun = 0;
            continue;
        }
        if (indent <= 3 && (rest.startsWith(u'`') || rest.startsWith(u'~'))) {
            const QChar unit = rest[0];
            const qsizetype run = runLength(rest, 0, rest.size(), unit);
            // A backtick later in the line rules out a backtick fence: "```a```" is a code span
            // within a paragraph.
            if (run >= 3 && (unit == u'~' || !rest.sliced(run).contains(u'`'))) {
                // A fence ends the paragraph above it even without a blank line between them.
                flush();
                fenceUnit = unit;
                fenceRun = run;
                continue;
            }
        }
        if (onlySpacesAndTabs(rest)) {
            flush();
        } else if (indent <= 3 && !content.startsWith(u'\t')) {
            paragraph = paragraph ? Range{paragraph->location, contentEnd - paragraph->location}
                                  : Range{lineStart, contentEnd - lineStart};
        } else if (paragraph) {
            // Indented lines continue a paragraph; on their own they are indented code.
            paragraph->length = contentEnd - paragraph->location;
        }
    }
    // The last paragraph may have no blank line after it to trigger the scan.
    flush();
    return out;
}

// `path` is compared with the decoded path of each match.
QString removingReferences(QStringView path, QStringView text)
{
    const std::vector<Match> all = matches(text);
    QString out = text.toString();
    // Removing from the back keeps the ranges of the earlier matches valid.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (it->path == path) out.remove(it->range.location, it->range.length);
    }
    return out;
}

}  // namespace ImageReferenceScanner
}  // namespace scrivlet
