/*
 * Checks wrapLongRuns against Qt's own line breaking on random text. plainRows and wrappedRows lay
 * out the same text in a fresh QTextLayout with the same options and return each row's start and
 * length, and the test requires equal lists.
 */
#include "editor/long_run_wrap.h"

#include <QFont>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace agendo::ui {
namespace {

using Rows = std::vector<std::pair<int, int>>;

using Preedit = std::optional<std::pair<int, QString>>;

// Both sides are set up here, so differing rows can't come from differing options. Preedit text
// takes up room in the rows without being part of the layout's text.
void wrapAtWords(QTextLayout& layout, const Preedit& preedit)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    if (preedit) layout.setPreeditArea(preedit->first, preedit->second);
}

Rows plainRows(const QString& text, qreal width, const Preedit& preedit)
{
    QTextLayout layout(text, QFont());
    wrapAtWords(layout, preedit);
    Rows rows;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        rows.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return rows;
}

Rows wrappedRows(const QString& text, qreal width, const Preedit& preedit)
{
    QTextLayout layout(text, QFont());
    wrapAtWords(layout, preedit);
    Rows rows;
    wrapLongRuns(layout, text, width, [&](QTextLine& line) {
        rows.emplace_back(line.textStart(), line.textLength());
        return true;
    });
    // The wrap mode must be in place again once wrapping is done, whatever was used in between.
    EXPECT_EQ(layout.textOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    return rows;
}

// Runs long and short of letters, spaces, tabs, no-break and zero-width spaces, combining marks,
// hyphens, CJK, Hangul and Thai: every row must start and end where Qt's own wrapping puts it.
TEST(LongRunWrap, RowsBreakWhereTheWordRuleBreaksThem)
{
    const QStringList pieces = {u"a"_qs,      u"b"_qs,      u"word "_qs,  u" "_qs,      u"\t"_qs,     u"\u00A0"_qs,
                                u"\u200B"_qs, u"\u0301"_qs, u"\u4E2D"_qs, u"\uAC00"_qs, u"-"_qs,      u"\u00AD"_qs,
                                u"W"_qs,      u"."_qs,      u"/"_qs,      u"\u3000"_qs, u"\u0E01"_qs, u"1"_qs};
    QRandomGenerator random(47);
    for (int round = 0; round < 400; ++round) {
        QString text;
        for (int stretch = random.bounded(1, 7); stretch > 0; --stretch) {
            if (random.bounded(2)) {
                text += pieces[random.bounded(pieces.size())].repeated(random.bounded(1, 2500));
            } else {
                for (int i = random.bounded(1, 200); i > 0; --i) text += pieces[random.bounded(pieces.size())];
            }
        }
        // Widths run from 1 to 899 pixels; at the low end hardly a character fits into a row.
        const qreal width = random.bounded(1, 900);
        Preedit preedit;
        // Every fifth round has preedit text, anywhere from the start to the very end of the text,
        // repeated one to three times: round 5 gives 5 % 3 + 1 = 3.
        if (round % 5 == 0) preedit.emplace(random.bounded(int(text.size()) + 1), u"pending text"_qs.repeated(round % 3 + 1));
        ASSERT_EQ(wrappedRows(text, width, preedit), plainRows(text, width, preedit))
            << "round " << round << ", " << text.size() << " characters at " << width << " pixels";
    }
}

}  // namespace
}  // namespace agendo::ui
