/*
 * Checks word, character and reading-time counts, first against fixed examples. The character
 * count is then compared with a plain count over grapheme clusters for random text, which covers
 * joins the examples miss. A last test computes the same text on several threads at once and
 * expects the single-threaded result.
 */
#include <scrivlet/text_stats.h>

#include "marked_text.h"
#include "text/unicode_text.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <future>
#include <random>

namespace scrivlet {

// Has to stand outside the unnamed namespace: GoogleTest finds it by argument-dependent lookup in
// the namespace of TextStats.
inline void PrintTo(const TextStats& s, std::ostream* os)
{
    *os << "TextStats{" << s.words << " words, " << s.characters << " characters, " << s.readingMinutes << " min}";
}

namespace {

QString repeated(const QString& word, int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i) words << word;
    return words.join(u' ');
}

TEST(TextStats, CountsWordsCharactersAndMinutes)
{
    struct Case {
        QString text;
        TextStats stats;
    };
    // Values are words, characters, minutes. Ideographs and emoji are words of their own, so "a日b"
    // has three. LF and CR LF are not counted as characters, but a lone CR is. Minutes round up at
    // 200 words each: 201 words take 2. The 399 characters are 200 letters and 199 spaces.
    const Case cases[] = {
        {u""_qs, {0, 0, 0}},
        {u"Hello, world"_qs, {2, 12, 1}},
        {u"a\r\nb"_qs, {2, 2, 1}},
        {u"a\rb\n\nc"_qs, {3, 4, 1}},
        {u"日本語"_qs, {3, 3, 1}},
        {u"a日b"_qs, {3, 3, 1}},
        {u"😀😀 x"_qs, {3, 4, 1}},
        {u"e\u0301te\u0301 🇫🇷\u00a0x"_qs, {3, 7, 1}},
        {u"tab\tsep\u2003em\u3000ideo"_qs, {4, 15, 1}},
        {u"  \n\t "_qs, {0, 4, 0}},
        {repeated(u"w"_qs, 200), {200, 399, 1}},
        {repeated(u"w"_qs, 201), {201, 401, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(TextStats::compute(c.text), c.stats) << c.text.toStdString();
}

// What the character count means, taken straight from the break iterator.
qsizetype referenceCharacters(QStringView text)
{
    qsizetype count = 0;
    text::Graphemes clusters(text);
    while (const auto cluster = clusters.next()) {
        const QStringView c = text.sliced(cluster->location, cluster->length);
        if (c != u"\n" && c != u"\r\n") ++count;
    }
    return count;
}

TEST(TextStats, CharacterCountAgreesWithTheBreakIterator)
{
    // Pieces that join their neighbours in every way the cluster rules allow.
    const QString pieces[] = {
        u"a"_qs, u"\r"_qs, u"\n"_qs, u" "_qs, u"©"_qs, u"\u0301"_qs, u"\u200d"_qs, u"\ufe0f"_qs, u"🇫"_qs, u"🇷"_qs,
        u"\u1100"_qs, u"\u1161"_qs, u"\u11a8"_qs, u"한"_qs, u"\u0600"_qs, u"\u0903"_qs, u"👩"_qs, u"😀"_qs, u"\u00ad"_qs,
        u"\u0085"_qs, u"\u2028"_qs, u"x"_qs,
    };
    // The fixed seed makes a failing round repeatable with the same standard library.
    std::mt19937 random(4104);
    // The upper bound is inclusive, hence the - 1.
    std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 5000; ++round) {
        QString text;
        for (int i = length(random); i > 0; --i) text += pieces[pick(random)];
        ASSERT_EQ(TextStats::compute(text).characters, referenceCharacters(text)) << text.toStdString();
    }
}

TEST(TextStats, FourThreadsGetTheSameResults)
{
    QString text;
    for (int i = 0; i < 2000; ++i) text += u"Line "_qs + QString::number(i) + u" with 日本語, e\u0301, 🇫🇷 and words.\r\n"_qs;
    const TextStats expected = TextStats::compute(text);
    std::vector<std::future<std::vector<TextStats>>> runs;
    for (int t = 0; t < 4; ++t) {
        // The async policy forces real threads. They share text by reference, which works because
        // nothing changes it and the results are collected before it goes out of scope.
        runs.push_back(std::async(std::launch::async, [&text] {
            std::vector<TextStats> results;
            for (int i = 0; i < 20; ++i) results.push_back(TextStats::compute(text));
            return results;
        }));
    }
    for (auto& run : runs) {
        for (const TextStats& result : run.get()) EXPECT_EQ(result, expected);
    }
    // "Line", the number, "with", three ideographs, ",", "é,", the flag, "and", "words."
    EXPECT_EQ(expected.words, 2000 * 11);
}

}  // namespace
}  // namespace scrivlet
