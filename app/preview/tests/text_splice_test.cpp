// The splice an edit sends, against a code point by code point reference over
// generated texts with surrogate pairs at every alignment.
#include "preview/text_splice.h"

#include <QList>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace agendo::ui;

namespace {

// The same splice found by comparing whole code points.
TextSplice referenceSplice(const QString& before, const QString& after)
{
    const QList<uint> a = before.toUcs4();
    const QList<uint> b = after.toUcs4();
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    qsizetype suffix = 0;
    while (suffix < std::min(a.size(), b.size()) - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const auto units = [](const QList<uint>& points, qsizetype from, qsizetype to) {
        return QString::fromUcs4(points.constData() + from, to - from);
    };
    const qsizetype start = units(a, 0, prefix).size();
    return {start, before.size() - units(a, a.size() - suffix, a.size()).size(),
            units(b, prefix, b.size() - suffix)};
}

QString randomText(QRandomGenerator& random, int length)
{
    static const QString pieces[] = {"a", "b", "\n", QString::fromUtf8("😀"), QString::fromUtf8("😁"), QString::fromUtf8("é")};
    QString text;
    for (int i = 0; i < length; ++i) text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

}  // namespace

TEST(TextSplice, MatchesTheCodePointReferenceAndRebuildsTheNewText)
{
    QRandomGenerator random(7);
    for (int round = 0; round < 5000; ++round) {
        const QString before = randomText(random, random.bounded(12));
        const QList<uint> points = before.toUcs4();
        const qsizetype from = random.bounded(int(points.size()) + 1);
        const qsizetype to = from + random.bounded(int(points.size() - from) + 1);
        const QString after = QString::fromUcs4(points.constData(), from) + randomText(random, random.bounded(4))
                              + QString::fromUcs4(points.constData() + to, points.size() - to);

        const TextSplice splice = TextSplice::between(before, after);
        ASSERT_EQ(splice, referenceSplice(before, after)) << qPrintable(before) << " -> " << qPrintable(after);
        EXPECT_EQ(before.left(splice.start) + splice.insert + before.mid(splice.end), after);
    }
}
