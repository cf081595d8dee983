#include "model/document_file_form.h"

#include <scrivlet/line_diff.h>

#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace agendo::ui {
namespace {

const QString alphabet = QStringLiteral("a\n\r\u2029\uFDD0\uFDD1\uFEFF\u2028\u00E9");

// What the editor makes of a file's text: the lines of a QTextDocument given it, joined with line feeds.
QString editorsText(QString text)
{
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    QTextDocument document;
    document.setPlainText(text);
    return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

struct Line {
    QString text;
    QString lineBreak;  // empty on the last line
};

// The file's lines, split the slow and obvious way.
std::vector<Line> linesOf(QString text)
{
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\u2029\uFDD0\uFDD1]"));
    std::vector<Line> lines;
    qsizetype start = 0;
    for (const QRegularExpressionMatch& match : lineBreak.globalMatch(text)) {
        lines.push_back({text.mid(start, match.capturedStart() - start), match.captured()});
        start = match.capturedEnd();
    }
    lines.push_back({text.mid(start), QString()});
    return lines;
}

QString joined(const std::vector<Line>& lines)
{
    QString text;
    for (const Line& line : lines) text += line.text + line.lineBreak;
    return text;
}

QString randomText(std::mt19937& random, int length)
{
    QString text;
    for (int i = 0; i < length; ++i) text += alphabet[qsizetype(random() % alphabet.size())];
    return text;
}

QString spelledBreak(LineBreak lineBreak)
{
    return fileText(QStringLiteral("\n"), QString(), {false, lineBreak, {}}).text;
}

// Over generated texts of every mix of breaks: the plain text is what the
// editor shows, spelling it back gives the file's text again, and a line
// replaced in place keeps its own break, as does every other line.
TEST(DocumentFileForm, AgreesWithTheEditorAndASlowSplitOverGeneratedTexts)
{
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        const QString file = randomText(random, int(random() % 14));
        const FormedText plain = plainText(file);
        ASSERT_EQ(plain.text, editorsText(file)) << "round " << round;
        ASSERT_EQ(plain.form.byteOrderMark, file.startsWith(QChar(0xFEFF)));
        const FormedText spelled = fileText(plain.text, plain.text, plain.form);
        ASSERT_EQ(spelled.text, file) << "round " << round;
        ASSERT_EQ(spelled.form, plain.form) << "round " << round;

        std::vector<Line> edited = linesOf(file);
        edited[random() % edited.size()].text = QStringLiteral("typed");
        QString editedPlain;
        for (std::size_t i = 0; i < edited.size(); ++i) editedPlain += edited[i].text + (i + 1 < edited.size() ? "\n" : "");
        const QString mark = plain.form.byteOrderMark ? QStringLiteral("\uFEFF") : QString();
        ASSERT_EQ(fileText(editedPlain, plain.text, plain.form).text, mark + joined(edited)) << "round " << round;
    }
}

// The slow way: each line of `text` on its own, placed after the last line it
// shares with `saved` and before the next. A shared line keeps its break; the
// n-th line past the last shared one takes the break of the n-th saved line
// past it, when that line comes before the next shared one; else it is new.
QString referenceFileText(const QString& text, const QString& savedFile)
{
    const FormedText saved = plainText(savedFile);
    const std::vector<Line> savedLines = linesOf(savedFile);
    const QStringList lines = text.split(u'\n');
    const std::vector<scrivlet::LineDiff::Match> matches =
        scrivlet::LineDiff::lcsMatches(saved.text.split(u'\n'), lines);
    QStringList lineBreaks;
    for (qsizetype line = 0; line + 1 < lines.size(); ++line) {
        scrivlet::LineDiff::Match before{-1, -1};
        scrivlet::LineDiff::Match after{qsizetype(savedLines.size()), lines.size()};
        for (const scrivlet::LineDiff::Match& match : matches) {
            if (match.modified <= line) before = match;
            if (match.modified > line && after.modified == lines.size()) after = match;
        }
        const qsizetype savedLine = before.original + (line - before.modified);
        QString lineBreak = savedLine < after.original ? savedLines[std::size_t(savedLine)].lineBreak : QString();
        // The saved text's last line had none.
        lineBreak = lineBreak.isEmpty() ? spelledBreak(saved.form.lineBreak) : lineBreak;
        lineBreaks.append(lineBreak);
    }
    // A shared line keeps a break of the file unless it was the saved text's last line.
    const auto untouched = [&](qsizetype line) {
        return std::any_of(matches.begin(), matches.end(), [&](const auto& match) {
            return match.modified == line && !savedLines[std::size_t(match.original)].lineBreak.isEmpty();
        });
    };
    // CR, then an empty line's LF, would read as one CR LF: the empty line's
    // break becomes CR LF when only the line before keeps the file's, else that line's.
    for (qsizetype line = 0; line + 1 < lineBreaks.size(); ++line) {
        if (lineBreaks[line] == u"\r" && lines[line + 1].isEmpty() && lineBreaks[line + 1] == u"\n") {
            lineBreaks[untouched(line) && !untouched(line + 1) ? line + 1 : line] = QStringLiteral("\r\n");
        }
    }
    QString written = saved.form.byteOrderMark ? QStringLiteral("\uFEFF") : QString();
    for (qsizetype line = 0; line < lines.size(); ++line) written += lines[line] + lineBreaks.value(line);
    return written;
}

// Lines inserted, deleted and replaced among lines of equal text: the file's
// text agrees with the slow way and shows the edited text to the editor.
TEST(DocumentFileForm, EditsAmongEqualLinesAgreeWithTheSlowWay)
{
    const QStringList texts{QStringLiteral("a"), QStringLiteral("b"), QString()};
    const QStringList breaks{QStringLiteral("\n"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                             QStringLiteral("\u2029"), QStringLiteral("\uFDD0")};
    std::mt19937 random(5);
    for (int round = 0; round < 3000; ++round) {
        QString file = random() % 4 == 0 ? QStringLiteral("\uFEFF") : QString();
        for (int line = int(random() % 8); line > 0; --line) file += texts[random() % 3] + breaks[random() % 5];
        file += texts[random() % 3];
        const FormedText plain = plainText(file);
        QStringList lines = plain.text.split(u'\n');
        for (int edit = int(random() % 4); edit >= 0; --edit) {
            const qsizetype at = qsizetype(random() % std::size_t(lines.size()));
            switch (random() % 3) {
            case 0: lines.insert(at, random() % 2 ? texts[random() % 3] : QStringLiteral("new")); break;
            case 1: if (lines.size() > 1) lines.removeAt(at); break;
            default: lines[at] = random() % 2 ? texts[random() % 3] : QStringLiteral("typed"); break;
            }
        }
        const QString edited = lines.join(u'\n');
        const FormedText written = fileText(edited, plain.text, plain.form);
        ASSERT_EQ(written.text, referenceFileText(edited, file)) << "round " << round;
        ASSERT_EQ(plainText(written.text).text, edited) << "round " << round;
    }
}

// A line edited in place keeps its own break, a new line takes the file's, and every line reads back.
TEST(DocumentFileForm, EditedLinesKeepTheirBreaksAndNewLinesTakeTheFiles)
{
    const struct {
        const char16_t* file;
        const char16_t* typed;
        const char16_t* written;
    } cases[] = {
        {u"a\r\nb\r\n", u"a\nnew\nb\n", u"a\r\nnew\r\nb\r\n"},
        {u"a\rb", u"new\na\nb", u"new\ra\rb"},
        {u"a\r\nb\nc\r\n", u"a\nb\nc\nnew\n", u"a\r\nb\nc\r\nnew\r\n"},
        {u"a\nb\r\n", u"a\nb\nnew", u"a\nb\r\nnew"},
        {u"\uFEFFa\r\n", u"new\na\n", u"\uFEFFnew\r\na\r\n"},
        {u"a\u2029b\uFDD0c\uFDD1", u"a\nb\nnew\nc\n", u"a\u2029b\uFDD0new\nc\uFDD1"},
        {u"one line", u"one line\nnew", u"one line\nnew"},
        {u"a\r\nb\r\n", u"", u""},
        {u"mid\u2029after\n", u"mid word\nafter\n", u"mid word\u2029after\n"},
        {u"a\uFDD0b\uFDD1c\n", u"a!\nb!\nc\n", u"a!\uFDD0b!\uFDD1c\n"},
        {u"one\rtwo\nthree\n", u"one more\ntwo\nthree\n", u"one more\rtwo\nthree\n"},
        {u"a\r\nb\nc\r\nd\r\n", u"a\nb edited\nc\nd\n", u"a\r\nb edited\nc\r\nd\r\n"},
        // Two lines replaced by three: the third is new.
        {u"a\nb\u2029c\u2029d\n", u"a\nB\nC\nnew\nd\n", u"a\nB\u2029C\u2029new\nd\n"},
        // A CR and an emptied line's LF would read back as one break: the emptied line's
        // break becomes CR LF, or the CR when its own line is the new one.
        {u"a\rb\nc\n", u"a\n\nc\n", u"a\r\r\nc\n"},
        {u"a\nb\rc\n\n", u"a\nnew\n\n", u"a\nnew\r\n\n"},
        // The empty line is the saved text's last, breakless one: its break is new, the CR stays.
        {u"a\rb\nc\n", u"a\n\nd", u"a\r\r\nd"},
    };
    for (const auto& c : cases) {
        const QString file = QString::fromUtf16(c.file);
        const FormedText plain = plainText(file);
        EXPECT_EQ(fileText(QString::fromUtf16(c.typed), plain.text, plain.form).text, QString::fromUtf16(c.written))
            << file.toStdString();
    }
}

}  // namespace
}  // namespace agendo::ui
