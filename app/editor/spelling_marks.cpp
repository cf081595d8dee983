#include "editor/spelling_marks.h"

#include "editor/format_layers.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>

#include <algorithm>

namespace agendo::ui {

namespace {

using scrivlet::Range;

// Math is TeX: display math runs from "$$" to the next "$$" or the end of the line (a block over
// several lines is left out whole), inline math is "$…$" as the highlighter colours it, and
// control words ("\frac") are TeX too.
const QRegularExpression& notProse()
{
    static const QRegularExpression rx(
        QStringLiteral(R"((?:https?|ftp)://\S+|mailto:\S+|www\.\S+|\]\([^)]*\)|<[^>]*>)"
                       R"(|\$\$.*?(?:\$\$|$)|(?<![\\$])\$(?!\s)[^$\n]+?(?<!\s)\$(?!\d)|\\[A-Za-z]+)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return rx;
}

// A word segment holds the underscores around it, which mark emphasis: the word lies inside them.
Range withoutEmphasis(Range segment, QStringView line)
{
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

QList<Range> misspelledWords(QStringView line, const WordTest& isMisspelled, std::optional<qsizetype> spareAt)
{
    std::vector<Range> skipped;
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
        bool spared = spareAt && start <= *spareAt && *spareAt <= end;
        if (backticks % 2 == 0 && !spared && isCheckedWord(text) && !inSkipped(word.location) && isMisspelled(text))
            misspelled.append(word);
        backticks += segment.count(u'`');
        start = end;
    }
    return misspelled;
}

void markSpelling(QTextDocument& document, const scrivlet::BlockScanner& scan, scrivlet::LineSpan lines,
                  const WordTest& isMisspelled, std::optional<qsizetype> spareAt)
{
    qsizetype last = std::min<qsizetype>(lines.last, qsizetype(scan.lineStarts.size()) - 1);
    QTextBlock block = document.findBlockByNumber(int(lines.first));
    for (qsizetype line = lines.first; line <= last && block.isValid(); ++line, block = block.next()) {
        QList<QTextLayout::FormatRange> marks;
        if (isMisspelled && !scan.isInCodeOrFrontMatter(line) && !scan.mathBlockIndex(line)) {
            static const QTextCharFormat format = misspellingFormat();
            std::optional<qsizetype> spareInLine;
            if (spareAt && block.contains(int(*spareAt))) spareInLine = *spareAt - block.position();
            for (const Range& word : misspelledWords(formattedText(block), isMisspelled, spareInLine))
                marks.append({int(word.location), int(word.length), format});
        }
        setLayerFormats(document, block, FormatLayer::spelling, std::move(marks));
    }
}

}  // namespace agendo::ui
