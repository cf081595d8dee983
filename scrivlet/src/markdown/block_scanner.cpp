/*
 * Finds the fenced code blocks, "$$" math blocks and front matter of a Markdown text and keeps
 * them current while the text is edited. A full scan records where each line starts, tests each
 * line on its own for delimiters, then runs the delimiter lines through a small state machine that
 * pairs them into blocks. Edits patch the stored starts and delimiter lines, and the pairing is
 * repeated only if delimiter lines were replaced or inserted. Lookups are binary searches, so
 * starts, delimiter lines and spans must stay in ascending order.
 */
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
QString languageOf(QStringView info)
{
    const QStringView words = text::trimmed(info);
    const qsizetype space = words.indexOf(u' ');
    return (space < 0 ? words : words.first(space)).toString();
}

// Where a fence may start in a line's content: after zero to three spaces, or nothing.
std::optional<qsizetype> fenceStart(QStringView content)
{
    // Counting stops at four, so 4 stands for four or more. A line of spaces alone has no start
    // either, which lets the caller read content[*start] without a bounds check.
    qsizetype spaces = 0;
    while (spaces < content.size() && spaces < 4 && content[spaces] == u' ') ++spaces;
    if (spaces == 4 || spaces == content.size()) return std::nullopt;
    return spaces;
}

// Makes the blocks from the delimiter lines, in order; every other line leaves them alone.
class Blocks {
public:
    explicit Blocks(BlockScanner& out) : out_(out) {}

    void line(qsizetype index, const Delimiter& d)
    {
        if (index == 0 && d.opensFrontMatter) {
            inFrontMatter_ = true;
            return;
        }
        if (inFrontMatter_) {
            if (d.closesFrontMatter) {
                out_.frontMatter = LineSpan{0, index};
                inFrontMatter_ = false;
            }
            return;
        }
        fence(index, d);
        if (!open_) math(index, d);
    }

    // A fence left open runs to the last line and still counts as a block; a "$$" left open gives
    // none.
    void finish(qsizetype lastLine)
    {
        if (!open_) return;
        out_.codeBlocks.push_back({open_->line, std::max(open_->line, lastLine)});
        out_.codeLanguages.push_back(std::move(open_->language));
    }

private:
    // Opens or closes a code block. While one is open, a line with the other character, a shorter
    // run or text after the run is content, so four backticks are not closed by three. Each block
    // pushed gets its language pushed too, since both lists share one index.
    void fence(qsizetype index, const Delimiter& d)
    {
        if (d.fenceRun == 0) return;
        if (!open_) {
            if (d.fenceUnit == u'`' && d.fenceRestHasBacktick) return;
            open_ = OpenFence{index, d.fenceUnit, d.fenceRun, d.fenceLanguage};
            // A "$$" that was waiting for its end is given up, so math and code blocks can't
            // overlap.
            openMath_.reset();
        } else if (d.fenceUnit == open_->unit && d.fenceRun >= open_->run && d.fenceRestBlank) {
            out_.codeBlocks.push_back({open_->line, index});
            out_.codeLanguages.push_back(std::move(open_->language));
            open_.reset();
        }
    }

    void math(qsizetype index, const Delimiter& d)
    {
        // A lone "$$" carries both flags, so the state decides: it closes an open block and
        // otherwise opens one.
        if (openMath_) {
            if (!d.closesMath) return;
            out_.mathBlocks.push_back({*openMath_, index});
            openMath_.reset();
        } else if (d.opensMath) {
            openMath_ = index;
        }
    }

    BlockScanner& out_;
    std::optional<OpenFence> open_;
    std::optional<qsizetype> openMath_;
    bool inFrontMatter_ = false;
};

// The blocks of a text of `lineCount` lines whose delimiter lines `scan` holds.
void makeBlocks(BlockScanner& scan, qsizetype lineCount)
{
    scan.codeBlocks.clear();
    scan.codeLanguages.clear();
    scan.mathBlocks.clear();
    scan.frontMatter.reset();
    Blocks blocks(scan);
    for (const DelimiterLine& d : scan.delimiterLines) blocks.line(d.line, d.delimiter);
    blocks.finish(lineCount - 1);
}

// A line's content without the CR that may end it.
QStringView lineContent(QStringView line)
{
    return line.endsWith(u'\r') ? line.chopped(1) : line;
}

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
            // Mask 0b10010 means line feeds at i + 1 and i + 4, so i + 2 and i + 5 are added,
            // lowest first; the next step clears the lowest set bit.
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

// Judges a line with no knowledge of its neighbours: the flags say what it could open or close,
// and Blocks decides. A line that could do neither gives nothing and isn't stored.
std::optional<Delimiter> Delimiter::of(QStringView content)
{
    Delimiter d;
    if (content.size() >= 3 && (content.startsWith(u"---") || content.startsWith(u"..."))) {
        d.closesFrontMatter = true;
        d.opensFrontMatter = content.startsWith(u"---") && onlySpaces(content.sliced(3));
    }
    if (const auto start = fenceStart(content); start && (content[*start] == u'`' || content[*start] == u'~')) {
        const char16_t unit = content[*start].unicode();
        qsizetype end = *start;
        while (end < content.size() && content[end] == unit) ++end;
        if (end - *start >= 3) {
            const QStringView rest = content.sliced(end);
            d.fenceUnit = unit;
            d.fenceRun = end - *start;
            d.fenceRestHasBacktick = rest.contains(u'`');
            d.fenceRestBlank = onlySpacesAndTabs(rest);
            d.fenceLanguage = languageOf(rest);
        }
    }
    if (content.contains(u"$$")) {
        const QStringView t = text::trimmed(content);
        d.closesMath = t.endsWith(u"$$");
        // "$$ a" opens, while "$$a$$" is complete on its own line and must not start a block.
        d.opensMath = t.startsWith(u"$$") && !text::trimmed(t.sliced(2)).endsWith(u"$$");
    }
    if (d == Delimiter()) return std::nullopt;
    return d;
}

BlockScanner BlockScanner::scan(QStringView text)
{
    BlockScanner result;
    const qsizetype n = text.size();
    // Markdown lines average about 40 units, so this rarely reallocates.
    result.lineStarts.reserve(static_cast<size_t>(n / 40 + 1));
    result.lineStarts.push_back(0);
    appendLineStarts(text, result.lineStarts);

    const qsizetype lineCount = qsizetype(result.lineStarts.size());
    for (qsizetype index = 0; index < lineCount; ++index) {
        const qsizetype start = result.lineStarts[size_t(index)];
        const qsizetype end = index + 1 < lineCount ? result.lineStarts[size_t(index) + 1] - 1 : n;
        if (auto d = Delimiter::of(lineContent(text.sliced(start, end - start))))
            result.delimiterLines.push_back({index, std::move(*d)});
    }
    makeBlocks(result, lineCount);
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

// For an edit that neither adds nor removes a line feed and leaves the line's delimiter as it was,
// since only later starts move. `at` is looked up in the starts from before the edit.
void BlockScanner::applyInLineEdit(qsizetype at, qsizetype delta)
{
    if (delta == 0 || lineStarts.empty()) return;
    const auto first = lineStarts.begin() + line(at) + 1;
    for (auto it = first; it < lineStarts.end(); ++it) *it += delta;
}

// Puts `lines` in place of lines first to lastBefore, both included. They come without line feeds
// (one unit is added for each) but may end in a CR. At least one line is needed; an empty list
// changes nothing.
void BlockScanner::replaceLines(qsizetype first, qsizetype lastBefore, const std::vector<QStringView>& lines)
{
    if (lineStarts.empty() || lines.empty()) return;
    const qsizetype lineCount = qsizetype(lineStarts.size());
    first = std::clamp<qsizetype>(first, 0, lineCount - 1);
    lastBefore = std::clamp(lastBefore, first, lineCount - 1);

    std::vector<DelimiterLine> edited;
    for (qsizetype k = 0; k < qsizetype(lines.size()); ++k)
        if (auto d = Delimiter::of(lineContent(lines[size_t(k)]))) edited.push_back({first + k, std::move(*d)});
    const auto byLine = [](const DelimiterLine& d, qsizetype line) { return d.line < line; };
    const auto from = std::lower_bound(delimiterLines.begin(), delimiterLines.end(), first, byLine);
    const auto to = std::lower_bound(from, delimiterLines.end(), lastBefore + 1, byLine);

    std::vector<qsizetype> editedStarts;
    qsizetype end = lineStarts[size_t(first)];
    for (QStringView line : lines) {
        editedStarts.push_back(end);
        end += line.size() + 1;
    }
    // What the lines after the edited ones moved by.
    const qsizetype delta = lastBefore + 1 < lineCount ? end - lineStarts[size_t(lastBefore) + 1] : 0;
    const qsizetype diff = qsizetype(lines.size()) - (lastBefore - first + 1);
    // Same number of lines and equal delimiters, language included: the blocks can't have changed,
    // so starts alone are updated.
    if (diff == 0 && std::equal(from, to, edited.begin(), edited.end())) {
        // The edited lines' own starts are shifted too, then set.
        applyInLineEdit(lineStarts[size_t(first)], delta);
        std::copy(editedStarts.begin(), editedStarts.end(), lineStarts.begin() + first);
        return;
    }
    // Later starts are shifted before the new ones go in, as those are already final. The
    // delimiter lines below follow the same order.
    const auto later = lineStarts.erase(lineStarts.begin() + first, lineStarts.begin() + lastBefore + 1);
    for (auto it = later; it < lineStarts.end(); ++it) *it += delta;
    lineStarts.insert(later, editedStarts.begin(), editedStarts.end());

    const bool noDelimiterEdited = from == to && edited.empty();
    const auto kept = delimiterLines.erase(from, to);
    for (auto it = kept; it < delimiterLines.end(); ++it) it->line += diff;
    delimiterLines.insert(kept, std::make_move_iterator(edited.begin()), std::make_move_iterator(edited.end()));
    if (!noDelimiterEdited) {
        makeBlocks(*this, qsizetype(lineStarts.size()));
        return;
    }
    // Every block then ends at a delimiter line outside the edited lines or at the last line, and
    // those from the edited lines on moved by the lines that came or went.
    const auto shift = [&](qsizetype& line) {
        if (line >= first) line += diff;
    };
    for (std::vector<LineSpan>* spans : {&codeBlocks, &mathBlocks}) {
        for (LineSpan& span : *spans) {
            shift(span.first);
            shift(span.last);
        }
    }
    if (frontMatter) shift(frontMatter->last);
}

}  // namespace scrivlet
