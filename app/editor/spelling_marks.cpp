/*
 * Finds misspelled words line by line and stores them as underlines in the spelling layer.
 * markSpelling first gets the HTML on its lines from htmlMarkupOfLines, which reads neighbouring
 * lines as one text, then passes each line's share to misspelledWords. That function cuts the line
 * at Unicode word boundaries and asks the word test only about segments no other rule leaves out.
 * Ranges are in the line's own offsets, whereas markSpelling takes spareAt as a document offset.
 */
#include "editor/spelling_marks.h"

#include "editor/format_layers.h"
#include "editor/html_markup.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>

namespace agendo::ui {

namespace {

using scrivlet::Range;

// Autolinks ("<x@y.org>") and bare tags are no prose; tags with attributes are read over several
// lines (htmlMarkupOfLines). Math is TeX: display math runs from "$$" to the next "$$" or the end
// of the line (a block over several lines is left out whole), inline math is "$…$" as the
// highlighter colours it, and control words ("\frac") are TeX too.
const QRegularExpression& notProse()
{
    // A pair of single dollars is math only with no blank just inside it and no digit after it, so
    // "$5 and $6" stays prose. Of a link, the match starts at "](", which leaves the link's text
    // to be checked.
    static const QRegularExpression rx(
        QStringLiteral(R"((?:https?|ftp)://\S+|mailto:\S+|www\.\S+|\]\([^)]*\)|<[^\s<>]*>)"
                       R"(|\$\$.*?(?:\$\$|$)|(?<![\\$])\$(?!\s)[^$\n]+?(?<!\s)\$(?!\d)|\\[A-Za-z]+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

// A word segment holds the underscores around it, which mark emphasis: the word lies inside them.
Range withoutEmphasis(Range segment, QStringView line)
{
    // "_word_" comes in as {0, 6} and leaves as {1, 4}. A segment of underscores alone ends up
    // empty, which isCheckedWord rejects.
    while (segment.length > 0 && line[segment.location] == u'_') {
        ++segment.location;
        --segment.length;
    }
    while (segment.length > 0 && line[segment.end() - 1] == u'_') --segment.length;
    return segment;
}

// Digits or an underscore within make a name (an id, a file, a variable), not a word.
bool isCheckedWord(QStringView word)
{
    // The boundary finder also yields blanks and punctuation as segments; needing a letter keeps
    // them from the word test.
    bool letter = false;
    for (QChar c : word) {
        if (c.isDigit() || c == u'_') return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

QTextCharFormat misspellingFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(Qt::red);
    tagAsSpelling(format);
    return format;
}

}  // namespace

QList<Range> misspelledWords(QStringView line, const WordTest& isMisspelled, std::optional<qsizetype> spareAt,
                             const QList<Range>& markup)
{
    std::vector<Range> skipped(markup.begin(), markup.end());
    for (auto it = notProse().globalMatch(line); it.hasNext();) {
        auto match = it.next();
        skipped.push_back({match.capturedStart(), match.capturedLength()});
    }
    auto inSkipped = [&](qsizetype at) {
        return std::any_of(skipped.begin(), skipped.end(),
                           [at](const Range& r) { return at >= r.location && at < r.end(); });
    };

    QList<Range> misspelled;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, line.data(), line.size());
    qsizetype start = 0;
    qsizetype backticks = 0;  // before `start`
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        QStringView segment = line.mid(start, end - start);
        const Range word = withoutEmphasis({start, end - start}, line);
        const QStringView text = line.mid(word.location, word.length);
        // Both ends count, so a word is still spared with the caret right behind it: in "a teh"
        // the offsets 2 to 5 all spare "teh".
        bool spared = spareAt && start <= *spareAt && *spareAt <= end;
        // The word test stands last because it may cost a dictionary lookup, which the cheaper
        // tests often save.
        if (backticks % 2 == 0 && !spared && isCheckedWord(text) && !inSkipped(word.location) && isMisspelled(text))
            misspelled.append(word);
        // Added only after the segment is judged: in "`foo` bar" the count is 1 at foo, which is
        // passed over, and 2 at bar, which is checked.
        backticks += segment.count(u'`');
        start = end;
    }
    return misspelled;
}

std::vector<QList<Range>> htmlMarkupOfLines(const QTextDocument& document, const scrivlet::BlockScanner& scan,
                                            scrivlet::LineSpan lines)
{
    // Only lines that both the scan and the document have are read.
    const qsizetype lineCount = std::min<qsizetype>(qsizetype(scan.lineStarts.size()), document.blockCount());
    lines.last = std::min(lines.last, lineCount - 1);
    if (lines.first > lines.last) return {};
    std::vector<QList<Range>> markup(size_t(lines.last - lines.first + 1));
    const auto joins = [&](qsizetype line) {
        return !scan.isInCodeOrFrontMatter(line) && !document.findBlockByNumber(int(line)).text().trimmed().isEmpty();
    };
    scrivlet::LineSpan around = lines;
    while (around.first > 0 && lines.first - around.first < htmlTagLines && joins(around.first - 1)) --around.first;
    while (around.last + 1 < lineCount && around.last - lines.last < htmlTagLines && joins(around.last + 1)) ++around.last;

    QString text;
    std::vector<qsizetype> starts;
    for (QTextBlock block = document.findBlockByNumber(int(around.first));
         block.isValid() && block.blockNumber() <= around.last; block = block.next()) {
        starts.push_back(text.size());
        text += formattedText(block);
        text += u'\n';
    }
    for (const Range& part : htmlMarkup(text)) {
        // The lines the part lies on, each given its share in its own offsets.
        auto line = std::upper_bound(starts.begin(), starts.end(), part.location) - 1;
        // With lines starting at 0, 10 and 25, a part {6, 12} gives the first line {6, 4}, its
        // line feed included, and the second {0, 8}.
        for (; line != starts.end() && *line < part.end(); ++line) {
            const qsizetype index = around.first + (line - starts.begin());
            if (!lines.contains(index)) continue;
            const qsizetype from = std::max(part.location, *line) - *line;
            const qsizetype to = std::min(part.end(), line + 1 == starts.end() ? text.size() : *(line + 1)) - *line;
            markup[size_t(index - lines.first)].append({from, to - from});
        }
    }
    return markup;
}

void markSpelling(QTextDocument& document, const scrivlet::BlockScanner& scan, scrivlet::LineSpan lines,
                  const WordTest& isMisspelled, std::optional<qsizetype> spareAt)
{
    qsizetype last = std::min<qsizetype>(lines.last, qsizetype(scan.lineStarts.size()) - 1);
    std::vector<QList<Range>> markup;
    if (isMisspelled) markup = htmlMarkupOfLines(document, scan, lines);
    QTextBlock block = document.findBlockByNumber(int(lines.first));
    for (qsizetype line = lines.first; line <= last && block.isValid(); ++line, block = block.next()) {
        // Stays empty for code and math over several lines but is still stored below, which
        // removes marks set before the line became such.
        QList<QTextLayout::FormatRange> marks;
        if (isMisspelled && !scan.isInCodeOrFrontMatter(line) && !scan.mathBlockIndex(line)) {
            static const QTextCharFormat format = misspellingFormat();
            std::optional<qsizetype> spareInLine;
            // contains() takes in the block's separator, so an offset at the end of the line's
            // text belongs to this line.
            if (spareAt && block.contains(int(*spareAt))) spareInLine = *spareAt - block.position();
            const size_t index = size_t(line - lines.first);
            const QList<Range> inLine = index < markup.size() ? markup[index] : QList<Range>();
            for (const Range& word : misspelledWords(formattedText(block), isMisspelled, spareInLine, inLine))
                marks.append({int(word.location), int(word.length), format});
        }
        setLayerFormats(document, block, FormatLayer::spelling, std::move(marks));
    }
}

}  // namespace agendo::ui
