#include "model/editor_limits.h"

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

TEST(EditorLimits, TextsUpToTheLimitsAreEditedLongerOnesGetANoticeThatSaysWhy)
{
    const QString atLineLimit(longestEditedLine, u'a');
    // Short lines up to the text limit exactly.
    const QString atTextLimit = QString(QStringLiteral("words\n")).repeated(largestEditedText / 6) +
                                QString(largestEditedText % 6, u'b');
    ASSERT_EQ(atTextLimit.size(), largestEditedText);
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
         "This document is too large to edit here: it has 4.0 million characters, the editor takes up to 4.0 "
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

}  // namespace
}  // namespace agendo::ui
