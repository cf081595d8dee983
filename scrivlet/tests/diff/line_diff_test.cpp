/*
 * Tests the line and word diffs from the search on integer sequences up to hunks, resolving and
 * word segments. A simple full-trace search serves as the reference, and a thin adapter turns the
 * result of myers::matches into the same pair type, so the two can be compared directly. Comparing
 * exact pairs, not just their number, also pins down which of several equally short paths is
 * chosen. The later tests use small texts with results written out by hand. The random tests have
 * fixed seeds, so a failure can be repeated.
 */
#include <scrivlet/line_diff.h>

#include "marked_text.h"
#include "myers_diff.h"

#include <gtest/gtest.h>

#include <random>

namespace scrivlet {
namespace {

using LineDiff::Segment;
using Pairs = std::vector<std::pair<qsizetype, qsizetype>>;

// The search as first written: one copy of the whole frontier per step, walked back from the
// end. Quadratic in memory, and the yardstick for the linear-space search.
Pairs referenceMyers(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b)
{
    const auto n = qsizetype(a.size());
    const auto m = qsizetype(b.size());
    if (n == 0 || m == 0) return {};
    const qsizetype max = n + m;
    // Entry k holds the furthest x reached on diagonal k = x - y. Diagonals run from -max to max,
    // hence the shift by max in at().
    std::vector<qsizetype> v(size_t(2 * max + 2), 0);
    std::vector<std::vector<qsizetype>> trace;
    auto at = [&](std::vector<qsizetype>& frontier, qsizetype k) -> qsizetype& { return frontier[size_t(k + max)]; };
    bool done = false;
    for (qsizetype d = 0; d <= max && !done; ++d) {
        // Saved before step d changes it, so trace[d] is the frontier after d - 1 steps, which is
        // what the walk back reads.
        trace.push_back(v);
        // After d steps only diagonals of the same parity as d can be reached. Step d therefore
        // reads entries written by step d - 1 and can update the frontier in place.
        for (qsizetype k = -d; k <= d; k += 2) {
            // Coming from k + 1 keeps x and takes an element of b; coming from k - 1 skips one of
            // a. On a tie the strict comparison picks k - 1, and the walk back must decide the
            // same way.
            qsizetype x = (k == -d || (k != d && at(v, k - 1) < at(v, k + 1))) ? at(v, k + 1) : at(v, k - 1) + 1;
            qsizetype y = x - k;
            while (x < n && y < m && a[size_t(x)] == b[size_t(y)]) ++x, ++y;
            at(v, k) = x;
            if (x >= n && y >= m) {
                // One extra copy goes in at the end, which is why the walk back starts at size() -
                // 2, the last d. For "ab" and "ba" the trace has 4 entries and the walk starts at
                // d = 2.
                trace.push_back(v);
                done = true;
                break;
            }
        }
    }
    Pairs out;
    qsizetype x = n;
    qsizetype y = m;
    for (auto d = qsizetype(trace.size()) - 2; d >= 0; --d) {
        auto& frontier = trace[size_t(d)];
        const qsizetype k = x - y;
        // Repeats the forward choice on the same saved frontier, so it finds the diagonal that
        // step d really came from. For "ab" and "ba" the walk visits diagonals 0, 1 and 0 and
        // records the single pair {1, 0}.
        const qsizetype previous = k == -d ? k + 1 : k == d ? k - 1 : (at(frontier, k - 1) < at(frontier, k + 1) ? k + 1 : k - 1);
        const qsizetype px = at(frontier, previous);
        const qsizetype py = px - previous;
        while (x > px && y > py) out.push_back({--x, --y});
        // At d = 0 the previous point is the artificial start (0, -1), which must not become the
        // current point.
        if (d > 0) x = px, y = py;
    }
    // The pairs were collected from the end of both sequences, so they are turned into ascending
    // order.
    std::reverse(out.begin(), out.end());
    return out;
}

Pairs linearMyers(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b, qsizetype baseSteps,
                  qsizetype budget = qsizetype(1) << 40)
{
    Pairs out;
    // The braces take the budget first, the reverse of this function's parameter order. The
    // default budget is far above anything these short inputs need.
    for (const auto& match : myers::matches(a, b, {budget, baseSteps})) out.push_back({match.first, match.second});
    return out;
}

std::vector<std::uint64_t> sequence(const char* letters)
{
    std::vector<std::uint64_t> out;
    for (const char* c = letters; *c; ++c) out.push_back(*c);
    return out;
}

TEST(LineDiff, LinearSearchFollowsTheFullTracePath)
{
    const std::pair<const char*, const char*> table[] = {
        {"", ""},          {"a", ""},           {"", "b"},           {"a", "a"},        {"ab", "ba"},
        {"abc", "acb"},    {"abcabba", "cbabac"}, {"aaaa", "aa"},   {"abab", "baba"},  {"xaxbxc", "abc"},
        {"abcdef", "fedcba"}, {"aabbcc", "abcabc"}, {"ab", "cd"},   {"abcd", "bcda"},  {"aaabbb", "bbbaaa"},
    };
    for (const auto& [x, y] : table) {
        const std::vector<std::uint64_t> a = sequence(x);
        const std::vector<std::uint64_t> b = sequence(y);
        const Pairs expected = referenceMyers(a, b);
        // The base step setting may change how the search proceeds but not its result, so each
        // value must give the same pairs.
        for (qsizetype base : {1, 2, 3, 32}) EXPECT_EQ(linearMyers(a, b, base), expected) << x << " / " << y << " base " << base;
    }

    // Random pairs over small alphabets, where ties between equally short paths abound.
    std::mt19937 random(20240131);
    for (int round = 0; round < 2000; ++round) {
        const int alphabet = 2 + round % 4;
        // Every 20th round may draw up to 150 elements. Those rounds are also multiples of 4, so
        // they always use the two-letter alphabet, where ties are most frequent. Length 0 is
        // possible too.
        const bool long_ = round % 20 == 0;
        std::uniform_int_distribution<int> length(0, long_ ? 150 : 14);
        std::uniform_int_distribution<int> letter(0, alphabet - 1);
        std::vector<std::uint64_t> a(size_t(length(random))), b(size_t(length(random)));
        for (std::uint64_t& e : a) e = std::uint64_t(letter(random));
        for (std::uint64_t& e : b) e = std::uint64_t(letter(random));
        const Pairs expected = referenceMyers(a, b);
        for (qsizetype base : {1, 3, 32}) {
            ASSERT_EQ(linearMyers(a, b, base), expected) << "round " << round << " base " << base;
        }
    }
}

TEST(LineDiff, CappedSearchKeepsThePathToItsFurthestPoint)
{
    // A shared start, then nothing in common: the budget runs out in the unrelated part.
    std::vector<std::uint64_t> a = sequence("abcXYZXYZXYZ");
    std::vector<std::uint64_t> b = sequence("abcPQRPQRPQR");
    // The shared prefix is found before the 12 units of budget are spent, so its three pairs
    // survive; with no budget at all there is nothing to keep.
    EXPECT_EQ(linearMyers(a, b, 2, 12), (Pairs{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(linearMyers(a, b, 2, 0), Pairs{});

    // Whatever the budget, the matches are equal elements, increasing in both indexes.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> letter(0, 2);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::uint64_t> x(40), y(50);
        for (std::uint64_t& e : x) e = std::uint64_t(letter(random));
        for (std::uint64_t& e : y) e = std::uint64_t(letter(random));
        for (qsizetype budget : {qsizetype(1), qsizetype(10), qsizetype(50), qsizetype(200), qsizetype(1) << 40}) {
            const Pairs matches = linearMyers(x, y, 3, budget);
            for (size_t i = 0; i < matches.size(); ++i) {
                ASSERT_EQ(x[size_t(matches[i].first)], y[size_t(matches[i].second)]);
                if (i > 0) {
                    ASSERT_TRUE(matches[i].first > matches[i - 1].first && matches[i].second > matches[i - 1].second);
                }
            }
            // This budget stands for no limit, so the result must be the complete reference path
            // and not just a valid partial one.
            if (budget == qsizetype(1) << 40) {
                ASSERT_EQ(matches, referenceMyers(x, y));
            }
        }
    }
}

TEST(LineDiff, LcsMatchesTrimsCommonEndsAndComparesCanonically)
{
    using M = LineDiff::Match;
    EXPECT_EQ(LineDiff::lcsMatches({u"a"_qs, u"b"_qs, u"c"_qs}, {u"a"_qs, u"x"_qs, u"c"_qs}), (std::vector<M>{{0, 0}, {2, 2}}));
    // The precomposed é and e with U+0301 are canonically equivalent and must match, although
    // their code units differ.
    EXPECT_EQ(LineDiff::lcsMatches({u"é"_qs, u"b"_qs}, {u"e\u0301"_qs, u"c"_qs}), (std::vector<M>{{0, 0}}));
    // Either line alone would be a longest match; the expected one is the later original line, as
    // in the reference search.
    EXPECT_EQ(LineDiff::lcsMatches({u"a"_qs, u"b"_qs}, {u"b"_qs, u"a"_qs}), (std::vector<M>{{1, 0}}));
    EXPECT_EQ(LineDiff::lcsMatches({u"A"_qs}, {u"a"_qs}), std::vector<M>{});
    EXPECT_EQ(LineDiff::lcsMatches({}, {u"a"_qs}), std::vector<M>{});
}

TEST(LineDiff, Lines)
{
    // A text with n line feeds has n + 1 lines, so even the empty text has one. A CR before the
    // line feed stays part of its line.
    EXPECT_EQ(LineDiff::lines(u""), QStringList{u""_qs});
    EXPECT_EQ(LineDiff::lines(u"a\n"), (QStringList{u"a"_qs, u""_qs}));
    EXPECT_EQ(LineDiff::lines(u"a\r\n\nb"), (QStringList{u"a\r"_qs, u""_qs, u"b"_qs}));
}

TEST(LineDiff, Hunks)
{
    struct Case {
        const char* name;
        QString original, modified;
        std::vector<DiffHunk> hunks;
    };
    // A hunk lists its id, the original start and lines, then the modified start and lines. Starts
    // count from zero, and a pure insertion has an empty original list.
    const Case cases[] = {
        {"one changed line", u"a\nb\nc"_qs, u"a\nx\nc"_qs, {{0, 1, {u"b"_qs}, 1, {u"x"_qs}}}},
        {"two hunks around one equal line", u"a\nb\nc\nd\ne"_qs, u"a\nB\nc\nD\ne"_qs,
         {{0, 1, {u"b"_qs}, 1, {u"B"_qs}}, {1, 3, {u"d"_qs}, 3, {u"D"_qs}}}},
        {"a final line feed adds an empty line", u"a"_qs, u"a\n"_qs, {{0, 1, {}, 1, {u""_qs}}}},
        {"the empty text is one empty line", u""_qs, u"x"_qs, {{0, 0, {u""_qs}, 0, {u"x"_qs}}}},
        {"a swap keeps the later line", u"a\nb"_qs, u"b\na"_qs, {{0, 0, {u"a"_qs}, 0, {}}, {1, 2, {}, 1, {u"a"_qs}}}},
        {"identical texts", u"a\nb"_qs, u"a\nb"_qs, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LineDiff::hunks(c.original, c.modified), c.hunks) << c.name;
}

TEST(LineDiff, ResolveAndStat)
{
    const QString original = u"a\nb\nc\nd\ne"_qs;
    const QString modified = u"a\nB\nc\nD\ne\nf"_qs;
    const auto hunks = LineDiff::hunks(original, modified);
    ASSERT_EQ(hunks.size(), 3u);
    using D = HunkDecision;
    // Only a rejected hunk brings its original lines back; here B returns to b while D and f stay.
    EXPECT_EQ(LineDiff::resolve(original, modified, hunks, {{0, D::Rejected}}), u"a\nb\nc\nD\ne\nf"_qs);
    EXPECT_EQ(LineDiff::resolve(original, modified, hunks, {{0, D::Rejected}, {1, D::Rejected}, {2, D::Rejected}}), original);
    // Pending, accepted and undecided hunks all keep the modified lines, and a decision for id 9,
    // which no hunk has, changes nothing.
    EXPECT_EQ(LineDiff::resolve(original, modified, hunks, {{1, D::Pending}, {2, D::Accepted}, {9, D::Rejected}}), modified);
    EXPECT_EQ(LineDiff::resolve(original, original, LineDiff::hunks(original, original), {}), original);

    // Hunks that do not belong to the texts are clamped, never read out of bounds.
    const std::vector<DiffHunk> strange{{0, 0, {u"r"_qs}, 5, {u"x"_qs}}, {1, 0, {u"s"_qs}, 99, {u"y"_qs}},
                                        {2, 0, {u"t"_qs}, 1, {u"z"_qs}}};
    // Starts 5 and 99 lie past the two modified lines, so x and y land after b. The third hunk
    // starts at 1, which is already passed; nothing is repeated, and its rejection writes t
    // instead of z.
    EXPECT_EQ(LineDiff::resolve(u"", u"a\nb", strange, {{2, D::Rejected}}), u"a\nb\nx\ny\nt"_qs);

    // Added lines come first, then removed ones: b gives way to x and y, hence {2, 1}.
    EXPECT_EQ(LineDiff::stat(u"a\nb\nc", u"a\nx\ny\nc"), (LineDiff::Stat{2, 1}));
    EXPECT_EQ(LineDiff::stat(u"a", u"a"), (LineDiff::Stat{0, 0}));
}

TEST(LineDiff, WordDiff)
{
    using K = Segment::Kind;
    // The first list rebuilds the old text from Same and Removed, the second the new text from
    // Same and Added. Neighbouring tokens of one kind are joined, as "the" and its space are here.
    EXPECT_EQ(LineDiff::wordDiff(u"the quick fox", u"the slow fox"),
              (LineDiff::WordDiff{{{K::Same, u"the "_qs}, {K::Removed, u"quick"_qs}, {K::Same, u" fox"_qs}},
                                  {{K::Same, u"the "_qs}, {K::Added, u"slow"_qs}, {K::Same, u" fox"_qs}}}));
    EXPECT_EQ(LineDiff::wordDiff(u"a b", u"a b c"),
              (LineDiff::WordDiff{{{K::Same, u"a b"_qs}}, {{K::Same, u"a b"_qs}, {K::Added, u" c"_qs}}}));
    EXPECT_EQ(LineDiff::wordDiff(u"", u""), LineDiff::WordDiff{});
    // Tokens: 'foo_bar' ',' ' ' 'baz' '!'; two spaces are two tokens, a letter with its accent one.
    EXPECT_EQ(LineDiff::wordDiff(u"foo_bar, baz!", u"foo_bar,  baz?"),
              (LineDiff::WordDiff{{{K::Same, u"foo_bar, baz"_qs}, {K::Removed, u"!"_qs}},
                                  {{K::Same, u"foo_bar, "_qs}, {K::Added, u" "_qs}, {K::Same, u"baz"_qs}, {K::Added, u"?"_qs}}}));
    // Equal tokens may be spelled differently, so each side keeps its own form of the accented
    // letter in its Same segment.
    EXPECT_EQ(LineDiff::wordDiff(u"cafe\u0301 x", u"café y"),
              (LineDiff::WordDiff{{{K::Same, u"cafe\u0301 "_qs}, {K::Removed, u"x"_qs}},
                                  {{K::Same, u"café "_qs}, {K::Added, u"y"_qs}}}));
}

TEST(HunkDecision, RawValues)
{
    for (HunkDecision d : {HunkDecision::Pending, HunkDecision::Accepted, HunkDecision::Rejected})
        EXPECT_EQ(hunkDecision(rawValue(d)), d);
    EXPECT_EQ(rawValue(HunkDecision::Rejected), u"rejected"_qs);
    // Parsing is case-sensitive, and an unknown name gives no value instead of falling back to
    // Pending.
    EXPECT_EQ(hunkDecision(u"Accepted"), std::nullopt);
}

}  // namespace
}  // namespace scrivlet
