// The splice an edit sends, against a code point by code point reference over
// generated texts with surrogate pairs at every alignment.
#include "preview/text_splice.h"

#include <QRandomGenerator>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

using namespace agendo::ui;

namespace {

// The same splice found by comparing whole code points.
TextSplice referenceSplice(const QString& before, const QString& after)
{
    // One element per code point, so a comparison here has no surrogate pair to split.
    const std::u32string a = before.toStdU32String();
    const std::u32string b = after.toStdU32String();
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    std::size_t suffix = 0;
    // The bound keeps the suffix out of the prefix. From "aa" to "aaa" the prefix takes 2 and
    // leaves the suffix 0, so the splice is [2, 2) with "a" inserted.
    while (suffix < std::min(a.size(), b.size()) - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    // Back to UTF-16, because offsets count units: one emoji is a single code point here but has
    // size 2 there.
    const auto units = [](const std::u32string& points, std::size_t from, std::size_t to) {
        return QString::fromStdU32String(points.substr(from, to - from));
    };
    const qsizetype start = units(a, 0, prefix).size();
    return {start, before.size() - units(a, a.size() - suffix, a.size()).size(),
            units(b, prefix, b.size() - suffix)};
}

QString randomText(QRandomGenerator& random, int length)
{
    // The two emoji share their high surrogate and differ in the low one, so a plain unit
    // comparison would stop in the middle of a pair.
    static const QString pieces[] = {"a", "b", "\n", QString::fromUtf8("😀"), QString::fromUtf8("😁"), QString::fromUtf8("é")};
    QString text;
    for (int i = 0; i < length; ++i) text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

}  // namespace

TEST(TextSplice, MatchesTheCodePointReferenceAndRebuildsTheNewText)
{
    // The fixed seed gives the same texts on every run, so a failing round can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 5000; ++round) {
        const QString before = randomText(random, random.bounded(12));
        const std::u32string points = before.toStdU32String();
        // bounded() excludes its upper end; the + 1 lets a cut fall at the very end and keeps it
        // valid for an empty text.
        const std::size_t from = random.bounded(int(points.size()) + 1);
        const std::size_t to = from + random.bounded(int(points.size() - from) + 1);
        const QString after = QString::fromStdU32String(points.substr(0, from)) + randomText(random, random.bounded(4))
                              + QString::fromStdU32String(points.substr(to));

        const TextSplice splice = TextSplice::between(before, after);
        ASSERT_EQ(splice, referenceSplice(before, after)) << qPrintable(before) << " -> " << qPrintable(after);
        // Checked apart from the reference, so a mistake shared by both searches would still show.
        EXPECT_EQ(before.left(splice.start) + splice.insert + before.mid(splice.end), after);
    }
}
