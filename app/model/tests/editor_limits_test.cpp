/*
 * Checks which texts tooLargeToEditNotice() lets through and what it says about the others. A text
 * within both the line limit and the whole-text limit yields no notice, and one past either yields
 * a notice giving its size and the limit. The first test walks a table of texts at and just past
 * each limit, and the second reads the figures back out of the notice and compares them with the
 * real counts.
 */
#include "model/editor_limits.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>

namespace agendo::ui {
namespace {

TEST(EditorLimits, TextsUpToTheLimitsAreEditedLongerOnesGetANoticeThatSaysWhy)
{
    const QString atLineLimit(longestEditedLine, u'a');
    // Short lines up to the text limit exactly.
    const QString atTextLimit = QString(QStringLiteral("words\n")).repeated(largestEditedText / 6) +
                                QString(largestEditedText % 6, u'b');
    // With the limit at 4,000,000, 666,666 lines of six characters make 3,999,996 and four b's
    // fill the rest, so no line comes near the line limit.
    ASSERT_EQ(atTextLimit.size(), largestEditedText);
    // The CR row has 199,999 letters and a CR before its LF, so it fits even with the CR counted.
    // The 12,345,678 letters form a single line, past both limits, and the notice expected is the
    // one about the whole text.
    const struct {
        const char* name;
        QString text;
        const char* notice;  // the notice's start, or null when the editor takes the text
    } cases[] = {
        {"empty", QString(), nullptr},
        {"a line at the limit, alone", atLineLimit, nullptr},
        {"a line at the limit between others", "x\n" + atLineLimit + "\ny", nullptr},
        {"a line at the limit with its CR, before LF", atLineLimit.chopped(1) + "\r\n", nullptr},
        {"a text at the limit", atTextLimit, nullptr},
        {"a line one past the limit, last", "x\n" + atLineLimit + u'a',
         "This document is too large to edit here: a line has 200,001 characters, the editor takes lines of up to "
         "200,000. The file is left as it is on disk."},
        {"a line one past the limit, first", atLineLimit + "a\nshort\n", "This document is too large to edit here: a line"},
        {"a text one past the limit", atTextLimit + u'c',
         "This document is too large to edit here: it has 4,000,001 characters, the editor takes up to 4,000,000. "
         "The file is left as it is on disk."},
        {"a text well past the limit", QString(12'345'678, u'a'),
         "This document is too large to edit here: it has 12.3 million characters, the editor takes up to 4.0 "
         "million. The file is left as it is on disk."},
    };
    for (const auto& c : cases) {
        const std::optional<QString> notice = tooLargeToEditNotice(c.text);
        if (!c.notice) {
            EXPECT_FALSE(notice) << c.name;
            continue;
        }
        ASSERT_TRUE(notice) << c.name;
        EXPECT_TRUE(notice->startsWith(QString::fromUtf8(c.notice))) << c.name << ": " << notice->toStdString();
    }
}

// The notice's two figures, the text's size and the limit: each names its count, rounded to a
// tenth of a million at most, and they never read the same.
TEST(EditorLimits, TheNoticesFiguresDifferForEveryTextPastTheLimit)
{
    // Groups 2 and 4 capture only when " million" follows the figure, which tells a rounded figure
    // from an exact one.
    static const QRegularExpression figures(
        QStringLiteral("it has ([0-9.,]+)( million)? characters, the editor takes up to ([0-9.,]+)( million)?\\."));
    const auto count = [](const QString& figure, bool inMillions) {
        return inMillions ? figure.toDouble() * 1e6 : QString(figure).remove(u',').toDouble();
    };
    // These sit around the points where a tenth of a million rounds over: 49,999 past is
    // 4,049,999, which would round to 4.0 million, the same as the limit.
    for (const qsizetype past : {1, 2, 999, 49'999, 50'000, 50'001, 99'999, 100'000, 149'999, 150'001, 960'000,
                                 1'000'000, 6'000'000}) {
        const qsizetype size = largestEditedText + past;
        const std::optional<QString> notice = tooLargeToEditNotice(QString(size, u'a'));
        ASSERT_TRUE(notice) << size;
        const QRegularExpressionMatch match = figures.match(*notice);
        ASSERT_TRUE(match.hasMatch()) << notice->toStdString();
        EXPECT_NE(match.captured(1), match.captured(3)) << notice->toStdString();
        // Rounding to a tenth of a million moves a count by 50,000 at most: 4,960,000 shown as 5.0
        // million is 40,000 off.
        EXPECT_LE(std::abs(count(match.captured(1), match.hasCaptured(2)) - double(size)), 50'000.0) << notice->toStdString();
        EXPECT_LE(std::abs(count(match.captured(3), match.hasCaptured(4)) - double(largestEditedText)), 50'000.0)
            << notice->toStdString();
    }
}

}  // namespace
}  // namespace agendo::ui
