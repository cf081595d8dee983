/*
 * Colours Markdown source by giving each line format ranges in the syntax layer. highlight walks
 * the lines asked for: a front matter or code line gets one format for its full length, while
 * consecutive ordinary lines gather in a RunFormats. When such a run ends, RunPainter applies the
 * line rules, then the inline patterns, each merged over what is there, and the result is cut back
 * into ranges per line. The order of the passes therefore decides which colour wins. Fonts and
 * palette are read during the walk, so a change to them shows only once the lines are highlighted
 * again.
 */
#include "editor/syntax_highlighter.h"

#include "editor/format_layers.h"
#include "editor/markdown_document_layout.h"

#include <scrivlet/markdown_table.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace agendo::ui {

namespace {

// MultilineOption lets ^ and $ match at every line of a joined run. With assertions on, a pattern
// that does not compile stops the program instead of quietly matching nothing.
QRegularExpression compile(const char* pattern, QRegularExpression::PatternOptions extra = {})
{
    QRegularExpression rx(QString::fromUtf8(pattern),
                          QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption | extra);
    Q_ASSERT_X(rx.isValid(), "SyntaxHighlighter", pattern);
    rx.optimize();
    return rx;
}

// The patterns down to tablePipe are matched against a single line, the others against a whole
// run. As a dot stops at a line feed, code spans, bold, italic and struck text must close on the
// line they open on, while an img tag may run on, since [^>] accepts line feeds.
struct Expressions {
    // The hashes need a blank or the line's end after them, so "#tag" is no heading.
    QRegularExpression heading = compile(R"(^(#{1,6})(\s+.*)?$)");
    QRegularExpression hr = compile(R"(^\s{0,3}([-*_])(\s*\1){2,}\s*$)");
    QRegularExpression refLink = compile(R"(^\s{0,3}\[[^\]]+\]:\s+\S+.*$)");
    QRegularExpression quote = compile(R"(^(\s*>)+)");
    QRegularExpression alert =
        compile(R"(^\s*>\s*\[!(NOTE|TIP|IMPORTANT|WARNING|CAUTION)\])", QRegularExpression::CaseInsensitiveOption);
    QRegularExpression list = compile(R"(^\s*([-*+]|\d+[.)])\s+(\[[ xX]\]\s)?)");
    QRegularExpression checkedBox = compile(R"(\[[xX]\])");
    QRegularExpression tablePipe = compile(R"((?<!\\)\|)");
    // The closing backticks must be as many as the opening ones: "``a`b``" is one span with "a`b"
    // inside.
    QRegularExpression codeSpan = compile(R"((`+)(?!`)(.+?)(?<!`)\1(?!`))");
    QRegularExpression bold = compile(R"((\*\*|__)(?=\S)(.+?)(?<=\S)\1)");
    // A marker right after a word character opens nothing, so snake_case_name stays plain.
    QRegularExpression italic = compile(R"((?<![*_\w\\])([*_])(?![\s*_])(.+?)(?<![\s*_\\])\1(?![*_\w]))");
    QRegularExpression strike = compile(R"(~~(?=\S)(.+?)(?<=\S)~~)");
    QRegularExpression link = compile(R"((!?)\[([^\]\n]*)\]\(([^)\n]*)\))");
    QRegularExpression imgTag = compile(R"re(<img\s[^>]*src="([^"]+)")re");
    // A bare address right after "(" is left out, which keeps a link's destination in the url
    // colour.
    QRegularExpression autolink = compile(R"(<(https?://[^>\s]+)>|(?<![(<\w])(https?://[^\s)>\]]+))");
    // In the long form the last four characters must include a digit: "BUG-red-fox-a1b2" matches,
    // "BUG-red-fox-abcd" does not.
    QRegularExpression itemId = compile(
        R"(\b(?:FEAT|BUG|TASK)-(?:\d{1,9}|[A-Za-z]{2,12}-[A-Za-z]{2,12}-(?=[A-Za-z0-9]{0,3}\d)[A-Za-z0-9]{4})\b)");
    QRegularExpression footnote = compile(R"(\[\^[^\]\s]+\])");
    QRegularExpression html = compile(R"(</?[a-zA-Z][a-zA-Z0-9-]*(\s[^>\n]*)?/?>)");
    // Inline math matches with its content, but of display math only the "$$" signs do.
    QRegularExpression math = compile(R"((?<![\\$])\$(?!\s)([^$\n]+?)(?<!\s)\$(?!\d)|\$\$)");
};

const Expressions& expressions()
{
    static const Expressions instance;
    return instance;
}

QTextCharFormat foreground(const QColor& colour)
{
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

QTextCharFormat withFont(const QFont& font)
{
    QTextCharFormat format;
    // Takes over only the properties set on the font, so a merge leaves the others as earlier
    // passes set them.
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    return format;
}

QTextCharFormat missingImageUnderline(const QColor& colour)
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::DotLine);
    format.setUnderlineColor(colour);
    return format;
}

// The formats of a run of consecutive lines, one per character, addressed by offsets into the
// run's text (the lines joined by line feeds).
class RunFormats {
public:
    void addLine(const QString& text)
    {
        starts_.push_back(text_.size());
        text_ += text;
        text_ += QLatin1Char('\n');
        // Growing with the text gives every character, line feeds included, a format at its own
        // offset.
        formats_.resize(text_.size());
    }
    bool isEmpty() const { return starts_.empty(); }
    const QString& text() const { return text_; }

    // Merging replaces only the properties `format` sets, so a link inside bold text takes the
    // link colour and stays bold. The range is clipped to the run, so callers may pass one that
    // reaches past its ends.
    void apply(qsizetype from, qsizetype length, const QTextCharFormat& format)
    {
        qsizetype to = std::min<qsizetype>(from + length, formats_.size());
        for (qsizetype i = std::max<qsizetype>(from, 0); i < to; ++i) formats_[i].merge(format);
    }
    const QTextCharFormat& at(qsizetype offset) const { return formats_[offset]; }

    // The formats of the run's k-th line as layout ranges of equal formats.
    QList<QTextLayout::FormatRange> lineRanges(std::size_t k) const
    {
        qsizetype start = starts_[k];
        // The last character of a line is its line feed, which gets no range: for "ab" and "cd"
        // the run is 6 long and the second line covers offsets 3 to 5, the end excluded.
        qsizetype end = (k + 1 < starts_.size() ? starts_[k + 1] : text_.size()) - 1;
        QList<QTextLayout::FormatRange> ranges;
        for (qsizetype i = start; i < end;) {
            qsizetype j = i + 1;
            while (j < end && formats_[j] == formats_[i]) ++j;
            // Characters no rule touched get no range and keep the document's own look.
            if (formats_[i].propertyCount() > 0) ranges.append({int(i - start), int(j - i), formats_[i]});
            i = j;
        }
        return ranges;
    }
    std::size_t lineCount() const { return starts_.size(); }
    qsizetype lineStart(std::size_t k) const { return starts_[k]; }

private:
    QString text_;
    std::vector<qsizetype> starts_;
    std::vector<QTextCharFormat> formats_;
};

// Applies one highlighting pass to a run of ordinary lines.
class RunPainter {
public:
    // Holds only references, so the highlighter and the run must outlive it. lineRules has to run
    // for the lines before inlinePass, whose colours go on top.
    RunPainter(const SyntaxHighlighter& highlighter, RunFormats& run)
        : h_(highlighter), p_(highlighter.palette()), run_(run) {}

    // A heading, a rule or a reference definition settles the line and returns. Quote, list and
    // table rules add up, so a list inside a table row gets both colours. The rule is tested
    // before the list because "- - -" would match both.
    void lineRules(std::size_t k)
    {
        const Expressions& rx = expressions();
        qsizetype base = run_.lineStart(k);
        qsizetype end = k + 1 < run_.lineCount() ? run_.lineStart(k + 1) : run_.text().size();
        // `line` leaves out the line feed that `wholeLine` counts. Matches are in the line's
        // offsets and need `base` added to address the run.
        QStringView line = QStringView(run_.text()).mid(base, end - base - 1);
        qsizetype wholeLine = end - base;

        if (auto m = rx.heading.match(line); m.hasMatch()) {
            run_.apply(base, wholeLine, withFont(h_.boldFont()));
            run_.apply(base, wholeLine, foreground(p_.heading));
            run_.apply(base + m.capturedStart(1), m.capturedLength(1), foreground(p_.marker));
            return;
        }
        if (rx.hr.match(line).hasMatch()) {
            run_.apply(base, wholeLine, foreground(p_.marker));
            return;
        }
        if (rx.refLink.match(line).hasMatch()) {
            run_.apply(base, wholeLine, foreground(p_.url));
            return;
        }
        if (auto m = rx.quote.match(line); m.hasMatch()) {
            run_.apply(base, wholeLine, foreground(p_.quote));
            run_.apply(base + m.capturedStart(), m.capturedLength(), foreground(p_.marker));
            if (rx.alert.match(line).hasMatch()) run_.apply(base, wholeLine, withFont(h_.boldFont()));
        }
        if (auto m = rx.list.match(line); m.hasMatch()) {
            run_.apply(base + m.capturedStart(1), m.capturedLength(1), foreground(p_.list));
            if (m.capturedLength(2) > 0) {
                run_.apply(base + m.capturedStart(2), m.capturedLength(2), foreground(p_.list));
                // The text after a ticked box is toned down: in "- [x] done" the list match covers
                // 6 characters and the remaining 4 take the secondary colour.
                if (rx.checkedBox.match(line).hasMatch())
                    run_.apply(base + m.capturedEnd(), line.size() - m.capturedEnd(), foreground(p_.secondary));
            }
        }
        if (scrivlet::MarkdownTable::looksLikeRow(line)) {
            if (scrivlet::MarkdownTable::isDelimiterRow(line)) {
                run_.apply(base, wholeLine, foreground(p_.marker));
            } else {
                for (auto it = rx.tablePipe.globalMatch(line); it.hasNext();) {
                    auto m = it.next();
                    run_.apply(base + m.capturedStart(), 1, foreground(p_.marker));
                }
            }
        }
    }

    // Code spans come first because every later pattern consults codeSpans_ to stay out of them.
    // Among the others the later one wins where both set a property, so their order matters.
    void inlinePass()
    {
        const Expressions& rx = expressions();
        QTextCharFormat marker = foreground(p_.marker);

        for (auto it = rx.codeSpan.globalMatch(run_.text()); it.hasNext();) {
            auto m = it.next();
            QTextCharFormat code = withFont(h_.codeFont());
            code.setBackground(p_.codeBackground);
            run_.apply(m.capturedStart(), m.capturedLength(), code);
            run_.apply(m.capturedStart(2), m.capturedLength(2), foreground(p_.code));
            qsizetype ticks = m.capturedLength(1);
            // Painted after the span's content and background, so the backticks take the marker
            // colour and keep the background.
            run_.apply(m.capturedStart(), ticks, marker);
            run_.apply(m.capturedEnd() - ticks, ticks, marker);
            codeSpans_.push_back({m.capturedStart(), m.capturedEnd()});
        }

        forEach(rx.bold, [&](const QRegularExpressionMatch& m) {
            run_.apply(m.capturedStart(), m.capturedLength(), withFont(h_.boldFont()));
            qsizetype markerLength = m.capturedLength(1);
            if (m.capturedLength() >= 2 * markerLength) {
                run_.apply(m.capturedStart(), markerLength, marker);
                run_.apply(m.capturedEnd() - markerLength, markerLength, marker);
            }
        });
        forEach(rx.italic, [&](const QRegularExpressionMatch& m) {
            // Reads the weight that the bold pass or a heading left on the character after the
            // marker, so bold must run before italic. In "**a *b* c**" the b is found bold and
            // gets the bold italic font, as the plain italic one might reset the weight.
            bool insideBold = run_.at(m.capturedStart() + 1).fontWeight() == h_.boldFont().weight();
            run_.apply(m.capturedStart(), m.capturedLength(),
                       withFont(insideBold ? h_.boldItalicFont() : h_.italicFont()));
            if (m.capturedLength() > 1) {
                run_.apply(m.capturedStart(), 1, marker);
                run_.apply(m.capturedEnd() - 1, 1, marker);
            }
        });
        forEach(rx.strike, [&](const QRegularExpressionMatch& m) {
            QTextCharFormat strike;
            strike.setFontStrikeOut(true);
            run_.apply(m.capturedStart(), m.capturedLength(), strike);
            if (m.capturedLength() > 3) {
                run_.apply(m.capturedStart(), 2, marker);
                run_.apply(m.capturedEnd() - 2, 2, marker);
            }
        });
        forEach(rx.link, [&](const QRegularExpressionMatch& m) {
            // The whole link is coloured as marker first, then its text and destination are
            // painted over, which leaves just the brackets and any "!" in the marker colour.
            run_.apply(m.capturedStart(), m.capturedLength(), marker);
            run_.apply(m.capturedStart(2), m.capturedLength(2), foreground(p_.link));
            run_.apply(m.capturedStart(3), m.capturedLength(3), foreground(p_.url));
            if (m.capturedLength(1) > 0) markIfMissing(m, 3);
        });
        // Sets just an underline, which survives the html pass below because that one changes only
        // the foreground.
        forEach(rx.imgTag, [&](const QRegularExpressionMatch& m) { markIfMissing(m, 1); });
        forEach(rx.autolink, [&](const QRegularExpressionMatch& m) {
            run_.apply(m.capturedStart(), m.capturedLength(), foreground(p_.link));
        });
        forEach(rx.itemId, [&](const QRegularExpressionMatch& m) {
            run_.apply(m.capturedStart(), m.capturedLength(), foreground(p_.link));
            run_.apply(m.capturedStart(), m.capturedLength(), withFont(h_.boldFont()));
        });
        forEach(rx.footnote, [&](const QRegularExpressionMatch& m) {
            run_.apply(m.capturedStart(), m.capturedLength(), foreground(p_.link));
        });
        forEach(rx.html, [&](const QRegularExpressionMatch& m) {
            run_.apply(m.capturedStart(), m.capturedLength(), foreground(p_.html));
        });
        forEach(rx.math, [&](const QRegularExpressionMatch& m) {
            run_.apply(m.capturedStart(), m.capturedLength(), foreground(p_.math));
        });
    }

private:
    struct Span {
        qsizetype start;
        qsizetype end;
    };

    // Runs `paint` on every match that does not overlap a code span.
    template <class Paint>
    void forEach(const QRegularExpression& rx, Paint paint)
    {
        for (auto it = rx.globalMatch(run_.text()); it.hasNext();) {
            auto m = it.next();
            if (!overlapsCodeSpan(m.capturedStart(), m.capturedEnd())) paint(m);
        }
    }

    bool overlapsCodeSpan(qsizetype start, qsizetype end) const
    {
        // The spans are in order and apart, so the first one ending after `start` is the only one
        // to test. With spans 2 to 6 and 10 to 14, a match from 6 to 10 is free, while one from 5
        // to 8 overlaps. A match around a whole span overlaps too.
        auto span = std::upper_bound(codeSpans_.begin(), codeSpans_.end(), start,
                                     [](qsizetype offset, const Span& s) { return offset < s.end; });
        return span != codeSpans_.end() && span->start < end;
    }

    void markIfMissing(const QRegularExpressionMatch& m, int group)
    {
        // Without an imageExists callback no image is marked. The callback gets the destination as
        // it is written in the text.
        if (!h_.imageExists || h_.imageExists(m.captured(group))) return;
        run_.apply(m.capturedStart(group), m.capturedLength(group), missingImageUnderline(p_.missingImage));
    }

    const SyntaxHighlighter& h_;
    const HighlightPalette& p_;
    RunFormats& run_;
    std::vector<Span> codeSpans_;
};

QColor fenceContentColour(const HighlightPalette& palette, const QString& language)
{
    QString lower = language.toLower();
    if (lower.isEmpty()) return palette.secondary;
    // The sum of the code points picks the colour, so a language keeps its colour between runs and
    // in either case: "js" and "JS" both give 106 + 115 = 221. The remainder needs at least one
    // fence colour in the palette.
    std::size_t sum = 0;
    for (char32_t scalar : lower.toUcs4()) sum += scalar;
    return palette.fence[sum % palette.fence.size()];
}

void setLineFormats(QTextDocument& document, const QTextBlock& block, QList<QTextLayout::FormatRange> ranges)
{
    setLayerFormats(document, block, FormatLayer::syntax, std::move(ranges));
}

}  // namespace

SyntaxHighlighter::SyntaxHighlighter() : palette_(HighlightPalette::light())
{
    setBaseFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

// Derives every variant from one font, so the set stays consistent; call this rather than changing
// a variant alone.
void SyntaxHighlighter::setBaseFont(const QFont& font)
{
    baseFont_ = font;
    boldFont_ = font;
    boldFont_.setBold(true);
    italicFont_ = font;
    italicFont_.setItalic(true);
    boldItalicFont_ = boldFont_;
    boldItalicFont_.setItalic(true);
    // A fixed-pitch font serves for code as it is. Otherwise the system's fixed font is used
    // slightly smaller, 11.4 points beside a 12 point text.
    if (QFontInfo(font).fixedPitch()) {
        codeFont_ = font;
    } else {
        codeFont_ = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        codeFont_.setPointSizeF(font.pointSizeF() * 0.95);
        codeFont_.setWeight(QFont::Normal);
    }
}

void SyntaxHighlighter::reserveSpaceBelow(QTextDocument& document, const QTextBlock& block, qsizetype line) const
{
    std::optional<qreal> space = spacingAfterLine ? spacingAfterLine(line) : std::nullopt;
    // A line's range holds its line break: only a last line without text has none.
    bool hasCharacters = block.length() > 1 || block.next().isValid();
    // Zero is stored as well when there is no space to keep, which clears what an earlier pass
    // reserved.
    MarkdownDocumentLayout::setReservedSpace(document, block, space && *space > 0 && hasCharacters ? *space : 0);
}

void SyntaxHighlighter::highlight(QTextDocument& document, const scrivlet::BlockScanner& scan,
                                  scrivlet::LineSpan lines)
{
    // Lines beyond the end of either the scan or the document are left out, so the lookups below
    // stay in range.
    qsizetype lineCount = std::min<qsizetype>(qsizetype(scan.lineStarts.size()), document.blockCount());
    if (document.isEmpty() || lineCount == 0) return;
    qsizetype first = std::max<qsizetype>(lines.first, 0);
    qsizetype last = std::min(lines.last, lineCount - 1);
    if (last < first) return;

    RunFormats run;
    std::vector<QTextBlock> runBlocks;
    // Paints the gathered lines and starts an empty run, whose offsets begin at 0 again. It does
    // nothing when no line is waiting, so consecutive code lines may each call it.
    auto flushRun = [&] {
        if (run.isEmpty()) return;
        RunPainter painter(*this, run);
        for (std::size_t k = 0; k < run.lineCount(); ++k) painter.lineRules(k);
        painter.inlinePass();
        for (std::size_t k = 0; k < runBlocks.size(); ++k)
            setLineFormats(document, runBlocks[k], run.lineRanges(k));
        run = RunFormats();
        runBlocks.clear();
    };

    QTextBlock block = document.findBlockByNumber(int(first));
    for (qsizetype line = first; line <= last && block.isValid(); ++line, block = block.next()) {
        int length = block.length() - 1;
        reserveSpaceBelow(document, block, line);
        // Front matter and code flush the waiting run first, so an inline pattern cannot match
        // across them from the text before to the text after.
        if (scan.frontMatter && scan.frontMatter->contains(line)) {
            flushRun();
            setLineFormats(document, block, {{0, length, foreground(palette_.frontMatter)}});
        } else if (auto index = scan.codeBlockIndex(line)) {
            flushRun();
            const scrivlet::LineSpan& code = scan.codeBlocks[*index];
            bool isFence = line == code.first || line == code.last;
            QTextCharFormat format = withFont(codeFont_);
            format.setBackground(palette_.codeBackground);
            format.setForeground(isFence ? palette_.marker : fenceContentColour(palette_, scan.codeLanguages[*index]));
            setLineFormats(document, block, {{0, length, format}});
        } else {
            run.addLine(formattedText(block));
            runBlocks.push_back(block);
        }
    }
    // A run that reaches the last line has no later line to flush it.
    flushRun();
}

}  // namespace agendo::ui
