#include <scrivlet/block_scanner.h>

#include "text/unicode_text.h"

#include <algorithm>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace scrivlet {
namespace {

struct OpenFence {
    qsizetype line = 0;
    char16_t unit = 0;
    qsizetype run = 0;
    QString language;
};

bool onlySpaces(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c == u' '; });
}

bool onlySpacesAndTabs(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// The first word of a fence's info string: ' swift title' gives "swift".
QString fenceLanguage(QStringView info)
{
    const QStringView words = text::trimmed(info);
    const qsizetype space = words.indexOf(u' ');
    return (space < 0 ? words : words.first(space)).toString();
}

// Where a fence may start in a line's content: after zero to three spaces, or nothing.
std::optional<qsizetype> fenceStart(QStringView content)
{
    qsizetype spaces = 0;
    while (spaces < content.size() && spaces < 4 && content[spaces] == u' ') ++spaces;
    if (spaces == 4 || spaces == content.size()) return std::nullopt;
    return spaces;
}

class Scan {
public:
    explicit Scan(BlockScanner& out) : out_(out) {}

    void line(qsizetype index, QStringView content)
    {
        if (index == 0 && opensFrontMatter(content)) {
            inFrontMatter_ = true;
            return;
        }
        if (inFrontMatter_) {
            if (content.size() >= 3 && (content.startsWith(u"---") || content.startsWith(u"..."))) {
                out_.frontMatter = LineSpan{0, index};
                inFrontMatter_ = false;
            }
            return;
        }
        fence(index, content);
        if (!open_) math(index, content);
    }

    void finish(qsizetype lastLine)
    {
        if (!open_) return;
        out_.codeBlocks.push_back({open_->line, std::max(open_->line, lastLine)});
        out_.codeLanguages.push_back(std::move(open_->language));
    }

private:
    static bool opensFrontMatter(QStringView content)
    {
        return content.size() >= 3 && content.startsWith(u"---") && onlySpaces(content.sliced(3));
    }

    void fence(qsizetype index, QStringView content)
    {
        const auto start = fenceStart(content);
        if (!start) return;
        const char16_t unit = content[*start].unicode();
        if (unit != u'`' && unit != u'~') return;
        qsizetype end = *start;
        while (end < content.size() && content[end] == unit) ++end;
        const qsizetype run = end - *start;
        if (run < 3) return;
        const QStringView rest = content.sliced(end);

        if (!open_) {
            if (unit == u'`' && rest.contains(u'`')) return;
            open_ = OpenFence{index, unit, run, fenceLanguage(rest)};
            openMath_.reset();
        } else if (unit == open_->unit && run >= open_->run && onlySpacesAndTabs(rest)) {
            out_.codeBlocks.push_back({open_->line, index});
            out_.codeLanguages.push_back(std::move(open_->language));
            open_.reset();
        }
    }

    void math(qsizetype index, QStringView content)
    {
        const QStringView t = text::trimmed(content);
        if (openMath_) {
            if (!t.endsWith(u"$$")) return;
            out_.mathBlocks.push_back({*openMath_, index});
            openMath_.reset();
        } else if (t.startsWith(u"$$") && !text::trimmed(t.sliced(2)).endsWith(u"$$")) {
            openMath_ = index;
        }
    }

    BlockScanner& out_;
    std::optional<OpenFence> open_;
    std::optional<qsizetype> openMath_;
    bool inFrontMatter_ = false;
};

// Appends the offset after every line feed. Rescanning follows every Return in the editor, so
// this sweeps 16 units per step: about 0.1 ms for a 1 MB text where a per-line search took 0.5.
void appendLineStarts(QStringView text, std::vector<qsizetype>& starts)
{
    const char16_t* units = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    for (; i + 16 <= n; i += 16) {
        const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i)), lineFeed);
        const __m128i high =
            _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8)), lineFeed);
        // One bit per unit: the 16-bit comparison results packed to bytes.
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
        while (mask != 0) {
            starts.push_back(i + std::countr_zero(mask) + 1);
            mask &= mask - 1;
        }
    }
#endif
    for (; i < n; ++i) {
        if (units[i] == u'\n') starts.push_back(i + 1);
    }
}

// Index of the span holding the line in ascending, non-overlapping spans.
std::optional<qsizetype> spanIndex(const std::vector<LineSpan>& spans, qsizetype line)
{
    const auto after = std::upper_bound(spans.begin(), spans.end(), line,
                                        [](qsizetype l, const LineSpan& span) { return l < span.first; });
    if (after == spans.begin()) return std::nullopt;
    const auto candidate = after - 1;
    if (!candidate->contains(line)) return std::nullopt;
    return candidate - spans.begin();
}

}  // namespace

BlockScanner BlockScanner::scan(QStringView text)
{
    BlockScanner result;
    const qsizetype n = text.size();
    // Markdown lines average about 40 units, so this rarely reallocates.
    result.lineStarts.reserve(static_cast<size_t>(n / 40 + 1));
    result.lineStarts.push_back(0);
    appendLineStarts(text, result.lineStarts);

    Scan scan(result);
    const qsizetype lineCount = qsizetype(result.lineStarts.size());
    for (qsizetype index = 0; index < lineCount; ++index) {
        const qsizetype start = result.lineStarts[size_t(index)];
        const qsizetype end = index + 1 < lineCount ? result.lineStarts[size_t(index) + 1] - 1 : n;
        const qsizetype contentEnd = (end > start && text[end - 1] == u'\r') ? end - 1 : end;
        scan.line(index, text.sliced(start, contentEnd - start));
    }
    scan.finish(lineCount - 1);
    return result;
}

qsizetype BlockScanner::line(qsizetype offset) const
{
    if (lineStarts.size() < 2) return 0;
    // The last line whose start is at or before the offset.
    const auto after = std::upper_bound(lineStarts.begin(), lineStarts.end(), offset);
    return after == lineStarts.begin() ? 0 : (after - lineStarts.begin()) - 1;
}

std::optional<qsizetype> BlockScanner::codeBlockIndex(qsizetype line) const
{
    return spanIndex(codeBlocks, line);
}

std::optional<qsizetype> BlockScanner::mathBlockIndex(qsizetype line) const
{
    return spanIndex(mathBlocks, line);
}

bool BlockScanner::isInCodeOrFrontMatter(qsizetype line) const
{
    if (frontMatter && frontMatter->contains(line)) return true;
    return codeBlockIndex(line).has_value();
}

void BlockScanner::applyInLineEdit(qsizetype at, qsizetype delta)
{
    if (delta == 0 || lineStarts.empty()) return;
    const auto first = lineStarts.begin() + line(at) + 1;
    for (auto it = first; it < lineStarts.end(); ++it) *it += delta;
}

bool BlockScanner::applyLineEdit(qsizetype at, QStringView removed, QStringView inserted, QStringView editedLines)
{
    if (lineStarts.empty()) return false;
    // Every fence holds ` or ~ and every math delimiter $, so lines without them leave the blocks
    // as they were; a front-matter delimiter needs only "---" or "..." at a line's start.
    const auto delimiterCharacter = [](QStringView s) {
        return s.contains(u'`') || s.contains(u'~') || s.contains(u'$');
    };
    if (delimiterCharacter(removed) || delimiterCharacter(inserted) || delimiterCharacter(editedLines)) return false;
    const qsizetype first = line(at);
    if (frontMatter) {
        if (first <= frontMatter->last) return false;
    } else {
        // Line 0 may open a front matter that never closes and hides every block below.
        if (first == 0) return false;
        for (QStringView edited : editedLines.tokenize(u'\n'))
            if (edited.startsWith(u"---") || edited.startsWith(u"...")) return false;
    }

    const qsizetype delta = inserted.size() - removed.size();
    const auto removedStarts = lineStarts.begin() + first + 1;
    const auto kept = lineStarts.erase(removedStarts, removedStarts + removed.count(u'\n'));
    for (auto it = kept; it < lineStarts.end(); ++it) *it += delta;
    std::vector<qsizetype> insertedStarts;
    for (qsizetype i = inserted.indexOf(u'\n'); i >= 0; i = inserted.indexOf(u'\n', i + 1))
        insertedStarts.push_back(at + i + 1);
    lineStarts.insert(kept, insertedStarts.begin(), insertedStarts.end());

    const qsizetype diff = qsizetype(insertedStarts.size()) - removed.count(u'\n');
    for (std::vector<LineSpan>* spans : {&codeBlocks, &mathBlocks}) {
        for (LineSpan& span : *spans) {
            if (span.first > first) span.first += diff;
            if (span.last >= first) span.last += diff;
        }
    }
    return true;
}

}  // namespace scrivlet
