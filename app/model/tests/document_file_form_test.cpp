#include "model/document_file_form.h"

#include <QRegularExpression>
#include <QTextDocument>

#include <gtest/gtest.h>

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

// Over generated texts of every mix of breaks: the plain text is what the
// editor shows, spelling it back gives the file's text again, and replacing
// any one line leaves every other line with its own break.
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

        const std::vector<Line> lines = linesOf(file);
        const std::size_t replaced = random() % lines.size();
        std::vector<Line> expected = lines;
        expected[replaced].text = QStringLiteral("typed");
        if (replaced + 1 < lines.size()) {
            expected[replaced].lineBreak = fileText(QStringLiteral("\n"), QString(), {false, plain.form.lineBreak, {}}).text;
        }
        std::vector<Line> edited = lines;
        edited[replaced].text = QStringLiteral("typed");
        QString editedPlain;
        for (std::size_t i = 0; i < edited.size(); ++i) editedPlain += edited[i].text + (i + 1 < edited.size() ? "\n" : "");
        const QString mark = plain.form.byteOrderMark ? QStringLiteral("\uFEFF") : QString();
        ASSERT_EQ(fileText(editedPlain, plain.text, plain.form).text, mark + joined(expected)) << "round " << round;
    }
}

TEST(DocumentFileForm, NewLinesEndWithTheFilesMostFrequentBreak)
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
