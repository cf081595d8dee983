/*
 * Checks textDifference against a slower reference that works on code points, for every ordered
 * pair of texts from a small alphabet. allTexts builds the texts, referenceDifference gives the
 * expected range and replacement in UTF-16 units, and the test also applies the result to the old
 * text to see that it yields the new one.
 */
#include "model/text_difference.h"

#include <gtest/gtest.h>

#include <QList>

namespace agendo::ui {
namespace {

// Every text of up to `length` characters drawn from `alphabet`.
QStringList allTexts(const QStringList& alphabet, int length)
{
    // The empty text seeds both lists, so insertion into nothing and deletion of everything are
    // covered too.
    QStringList texts{QString()};
    QStringList shorter{QString()};
    for (int i = 0; i < length; ++i) {
        QStringList longer;
        for (const QString& text : shorter) {
            for (const QString& letter : alphabet) longer.append(text + letter);
        }
        texts += longer;
        shorter = longer;
    }
    return texts;
}

// QString positions count UTF-16 units, and a code point above 0xFFFF takes two of them.
qsizetype utf16Length(const QList<uint>& codePoints, qsizetype from, qsizetype to)
{
    qsizetype length = 0;
    for (qsizetype i = from; i < to; ++i) length += codePoints[i] > 0xFFFF ? 2 : 1;
    return length;
}

// The reference works on whole code points, so it can't split a pair.
TextDifference referenceDifference(const QString& before, const QString& after)
{
    const QList<uint> a = before.toUcs4();
    const QList<uint> b = after.toUcs4();
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype prefix = 0;
    while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
    // The suffix may only use what the prefix left. For "aa" to "a" the prefix is 1, so the suffix
    // stays 0 and the range is one unit at 1 with an empty replacement.
    qsizetype suffix = 0;
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix]) ++suffix;
    const qsizetype location = utf16Length(a, 0, prefix);
    return {{location, utf16Length(a, prefix, a.size() - suffix)},
            QString::fromUcs4(reinterpret_cast<const char32_t*>(b.constData()) + prefix, b.size() - prefix - suffix)};
}

TEST(TextDifference, MatchesACodePointReferenceOverAllShortTexts)
{
    // A pair that shares its high surrogate with another pair, and one that shares its low one.
    const QStringList alphabet = {"a", "\u00E9", "\U0001F600", "\U0001F601", "\U0001F200"};
    // With five letters this gives 1 + 5 + 25 + 125 = 156 texts, so 24336 pairs.
    const QStringList texts = allTexts(alphabet, 3);
    for (const QString& before : texts) {
        for (const QString& after : texts) {
            const TextDifference difference = textDifference(before, after);
            const TextDifference expected = referenceDifference(before, after);
            ASSERT_EQ(difference.range, expected.range) << before.toStdString() << " → " << after.toStdString();
            ASSERT_EQ(difference.replacement, expected.replacement);
            ASSERT_EQ(QString(before).replace(difference.range.location, difference.range.length,
                                              difference.replacement),
                      after);
        }
    }
}

}  // namespace
}  // namespace agendo::ui
