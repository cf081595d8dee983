/*
 * Checks the scan that splits a note into lines, code blocks, display math and front matter, and
 * the two ways of bringing a finished scan up to date after an edit. The tables compare scans with
 * spans worked out by hand, in line numbers that start at 0 and include both ends. The update
 * tests take a fresh scan of the edited text as the right answer and compare whole scanners. The
 * lookups by offset and by line are tried at the edges of lines and blocks and outside the text.
 */
#include <scrivlet/block_scanner.h>

#include "marked_text.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

// Adds no LF at the end, so the index of a part is its line number in the expected spans, and an
// empty part stands for an empty line.
QString lines(std::initializer_list<const char16_t*> parts)
{
    QStringList list;
    for (const auto* p : parts) list << QString::fromUtf16(p);
    return list.join(u'\n');
}

using Blocks = std::vector<LineSpan>;
using Languages = std::vector<QString>;

// The two lists run side by side: languages[i] belongs to blocks[i]. A fence without an info
// string therefore needs an empty string there, not a missing entry.
struct ScanCase {
    const char* name;
    QString text;
    Blocks blocks;
    Languages languages;
    // Covers both delimiter lines, so "---", "title: x", "..." gives {0, 2}. It is nullopt when
    // the opening line is never closed.
    std::optional<LineSpan> frontMatter;
};

TEST(BlockScanner, FindsCodeBlocksAndFrontMatter)
{
    // A closing run may be longer than the opening one but not shorter: "~~~~~" closes "~~~~ b",
    // while "```" within "````" stays content. Only spaces and tabs may follow a closing run. An
    // opening fence takes at most three spaces of indent, and a backtick in its info string spoils
    // a backtick fence but not a tilde one.
    const ScanCase cases[] = {
        {"empty text", u""_qs, {}, {}, std::nullopt},
        {"CR LF ends a fence line", u"```\r\ncode\r\n```\r\n"_qs, {{0, 2}}, {u""_qs}, std::nullopt},
        {"front matter that never closes hides later fences",
         lines({u"---", u"title: x", u"```", u"code", u"```"}), {}, {}, std::nullopt},
        {"front matter closed by dots, then a block",
         lines({u"---", u"title: x", u"...", u"```", u"code", u"```"}), {{3, 5}}, {u""_qs}, LineSpan{0, 2}},
        {"a shorter run inside a longer fence is content", lines({u"````", u"```", u"````"}), {{0, 2}}, {u""_qs},
         std::nullopt},
        {"a backtick in a backtick info string is an ordinary line", lines({u"``` a`b", u"x"}), {}, {}, std::nullopt},
        {"tilde fence with a language and a backtick in its info string",
         lines({u"~~~ js x`", u"code", u"~~~"}), {{0, 2}}, {u"js"_qs}, std::nullopt},
        {"info string: first word after trimming", lines({u"```\t swift title ", u"```"}), {{0, 1}}, {u"swift"_qs},
         std::nullopt},
        {"four spaces of indent open nothing", lines({u"    ```", u"x"}), {}, {}, std::nullopt},
        {"three spaces of indent open a block", lines({u"   ```", u"x", u"```"}), {{0, 2}}, {u""_qs}, std::nullopt},
        {"a tab before the fence opens nothing", lines({u"\t```", u"x"}), {}, {}, std::nullopt},
        {"a fence with text after it does not close", lines({u"```", u"``` x", u"```"}), {{0, 2}}, {u""_qs},
         std::nullopt},
        {"a fence followed by spaces and tabs closes", lines({u"```", u"x", u"``` \t", u"y"}), {{0, 2}}, {u""_qs},
         std::nullopt},
        {"a tilde run does not close a backtick block", lines({u"```", u"~~~", u"```"}), {{0, 2}}, {u""_qs},
         std::nullopt},
        {"an unclosed fence runs to the last line",
         lines({u"a", u"b", u"c", u"```py", u"4", u"5", u"6", u"7", u"8", u"9"}), {{3, 9}}, {u"py"_qs}, std::nullopt},
        {"an unclosed fence on the last line", lines({u"a", u"```"}), {{1, 1}}, {u""_qs}, std::nullopt},
        {"'----' closes front matter", lines({u"---", u"a: 1", u"----", u"```", u"```"}), {{3, 4}}, {u""_qs},
         LineSpan{0, 2}},
        {"'--- end' closes front matter", lines({u"---", u"--- end"}), {}, {}, LineSpan{0, 1}},
        {"'--- ' opens front matter", lines({u"--- ", u"---"}), {}, {}, LineSpan{0, 1}},
        {"'---x' opens no front matter", lines({u"---x", u"```", u"```"}), {{1, 2}}, {u""_qs}, std::nullopt},
        {"'----' opens no front matter", lines({u"----", u"a", u"---"}), {}, {}, std::nullopt},
        {"front matter on a later line is none", lines({u"", u"---", u"a", u"---"}), {}, {}, std::nullopt},
        {"two blocks", lines({u"```a", u"```", u"text", u"~~~~ b", u"~~~~~"}), {{0, 1}, {3, 4}}, {u"a"_qs, u"b"_qs},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BlockScanner scan = BlockScanner::scan(c.text);
        EXPECT_EQ(scan.codeBlocks, c.blocks);
        EXPECT_EQ(scan.codeLanguages, c.languages);
        EXPECT_EQ(scan.frontMatter, c.frontMatter);
        EXPECT_EQ(qsizetype(scan.lineStarts.size()), c.text.count(u'\n') + 1);
    }
}

TEST(BlockScanner, FindsDisplayMathOverSeveralLines)
{
    const struct {
        const char* name;
        QString text;
        Blocks math;
    } cases[] = {
        {"bare delimiters", lines({u"a", u"$$", u"x + y", u"$$", u"b"}), {{1, 3}}},
        {"TeX on the delimiter lines", lines({u"  $$ \\frac{a}{b}", u"= c $$  "}), {{0, 1}}},
        {"closed on its own line is no block", lines({u"$$E=mc^2$$", u"text $$"}), {}},
        {"left open is none", lines({u"$$", u"x", u"y"}), {}},
        {"a code block cuts it", lines({u"$$", u"x", u"```", u"$$", u"```", u"$$"}), {}},
        {"in code is none", lines({u"```", u"$$", u"x", u"$$", u"```"}), {}},
        {"in front matter is none", lines({u"---", u"$$", u"x", u"$$", u"---"}), {}},
        {"not opening its line", lines({u"so $$", u"x", u"$$"}), {}},
        {"two blocks", lines({u"$$", u"a", u"$$", u"$$ b", u"c $$"}), {{0, 2}, {3, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BlockScanner scan = BlockScanner::scan(c.text);
        EXPECT_EQ(scan.mathBlocks, c.math);
        // Every line is asked, so gaps between blocks and the lines around them are covered too.
        // The delimiter lines count as inside. Just the presence of an index is compared, not
        // which block it names.
        for (qsizetype line = 0; line < qsizetype(scan.lineStarts.size()); ++line) {
            const bool inside = std::any_of(c.math.begin(), c.math.end(), [line](LineSpan s) { return s.contains(line); });
            EXPECT_EQ(scan.mathBlockIndex(line).has_value(), inside) << line;
        }
    }
}

TEST(BlockScanner, LineStarts)
{
    EXPECT_EQ(BlockScanner::scan(u"").lineStarts, std::vector<qsizetype>{0});
    EXPECT_EQ(BlockScanner::scan(u"a\n").lineStarts, (std::vector<qsizetype>{0, 2}));
    EXPECT_EQ(BlockScanner::scan(u"a\r\nb").lineStarts, (std::vector<qsizetype>{0, 3}));
    // A lone CR or U+2028 ends no line here.
    EXPECT_EQ(BlockScanner::scan(u"a\rb\u2028c\n😀\n").lineStarts, (std::vector<qsizetype>{0, 6, 9}));
}

// A default-built scanner has no line starts, not even the 0 that a scan of the empty text gives.
// The lookups must cope with the empty vector: line falls back to 0, and a shift adds nothing.
TEST(BlockScanner, EmptyScannerHasNothing)
{
    BlockScanner empty;
    EXPECT_TRUE(empty.lineStarts.empty());
    EXPECT_EQ(empty.line(10), 0);
    EXPECT_FALSE(empty.codeBlockIndex(0));
    empty.applyInLineEdit(0, 5);
    EXPECT_TRUE(empty.lineStarts.empty());
}

TEST(BlockScanner, LineAtOffset)
{
    const BlockScanner scan = BlockScanner::scan(u"ab\ncd\n\nef");  // starts 0, 3, 6, 7
    const std::pair<qsizetype, qsizetype> cases[] = {
        {-5, 0}, {0, 0}, {2, 0}, {3, 1}, {5, 1}, {6, 2}, {7, 3}, {9, 3}, {100, 3},
    };
    for (auto [offset, line] : cases) EXPECT_EQ(scan.line(offset), line) << "offset " << offset;
}

TEST(BlockScanner, CodeBlockLookup)
{
    const BlockScanner scan = BlockScanner::scan(lines({u"---", u"a: 1", u"---", u"```", u"x", u"```", u"p", u"~~~"}));
    ASSERT_EQ(scan.codeBlocks, (Blocks{{3, 5}, {7, 7}}));
    const std::tuple<qsizetype, std::optional<qsizetype>, bool> cases[] = {
        {0, std::nullopt, true}, {2, std::nullopt, true}, {3, 0, true},  {5, 0, true},
        {6, std::nullopt, false}, {7, 1, true},           {8, std::nullopt, false}, {-1, std::nullopt, false},
    };
    for (auto [line, block, covered] : cases) {
        EXPECT_EQ(scan.codeBlockIndex(line), block) << "line " << line;
        EXPECT_EQ(scan.isInCodeOrFrontMatter(line), covered) << "line " << line;
    }
}

TEST(BlockScanner, InLineEditShiftsLaterLinesOnly)
{
    BlockScanner scan = BlockScanner::scan(u"a\nb\nccc\nd\ne");  // starts 0, 2, 4, 8, 10
    const BlockScanner before = scan;
    scan.applyInLineEdit(5, 0);
    EXPECT_EQ(scan, before);
    scan.applyInLineEdit(5, 3);
    EXPECT_EQ(scan.lineStarts, (std::vector<qsizetype>{0, 2, 4, 11, 13}));
    scan.applyInLineEdit(14, -2);  // on the last line: nothing follows
    EXPECT_EQ(scan.lineStarts, (std::vector<qsizetype>{0, 2, 4, 11, 13}));
    // Even an edit at offset 0 leaves the first start alone; it is the start of the edited line,
    // not of a later one.
    scan.applyInLineEdit(0, -1);
    EXPECT_EQ(scan.lineStarts, (std::vector<qsizetype>{0, 1, 3, 10, 12}));
    // Shifting agrees with a fresh scan of the edited text.
    QString text = u"x\n```\ny\n```\nz"_qs;
    BlockScanner shifted = BlockScanner::scan(text);
    text.insert(6, u"😀é"_qs);
    // The call is told just the offset and the change in length, so it fits edits that leave line
    // breaks and markers as they were. Here the new text falls on the code line "y" between the
    // fences. The 3 is two units for the emoji and one for the accented letter.
    shifted.applyInLineEdit(6, 3);
    EXPECT_EQ(shifted, BlockScanner::scan(text));
}

// The lines an edit at `at` inserting `insertedLength` units left in `text`, from the start of the
// one holding `at` to the end of the one holding the insertion's end, as the editor reads them.
std::vector<QStringView> editedLines(const QString& text, qsizetype at, qsizetype insertedLength)
{
    // lastIndexOf from -1 would search from the end.
    const qsizetype start = at == 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
    // Searching from the end of the insertion skips any LF that was itself inserted, and takes in
    // what is left of the old line. Inserting an LF between "a" and "b" yields the two lines "a"
    // and "b".
    qsizetype end = text.indexOf(u'\n', at + insertedLength);
    if (end < 0) end = text.size();
    std::vector<QStringView> lines;
    // Empty parts are kept, so an edit that leaves an empty line yields one empty view instead of
    // no lines. The views point into the caller's string, which has to outlive them. A CR stays at
    // the end of its line.
    for (QStringView line : QStringView(text).sliced(start, end - start).tokenize(u'\n')) lines.push_back(line);
    return lines;
}

// Against the slow and plainly right answer: a fresh scan of the edited text. The lines are those
// a fence (``` or ~~~, indented, with an info string holding a backtick), display math, a front
// matter, a list, a table or an indented line starts with, and the edits make, unmake, join and
// split them.
TEST(BlockScanner, LineEditSplicesAsAFreshScanWouldHaveIt)
{
    // An entry that ends in CR becomes a CR LF line once the list is joined, unless it comes last.
    const char16_t* pool[] = {u"---", u"a: 1", u"...", u"```", u"```py", u"~~~", u"~~~~ js", u"   ```", u"    ```",
                              u"``` a`b", u"```\r", u"$$", u"x $$", u"$$ y $$", u"plain", u"- item", u"- [ ] task",
                              u"1. first", u"", u"  indented", u"| a | b |", u"|---|---|", u"\r", u"--- no", u"tail\r"};
    // The empty entry makes the round a pure deletion, or no edit at all when nothing is removed
    // either.
    const char16_t* insertions[] = {u"\n", u"\n- ", u"a\nb\n", u"", u"word", u"\n```\n", u"\n---", u"$", u"`",
                                    u"~", u" ", u"-", u".", u"\n\n", u"x\n...", u"\r"};
    // A fixed seed makes each run try the same edits, so a failing round can be repeated.
    QRandomGenerator random(82);
    for (int round = 0; round < 4000; ++round) {
        QStringList list;
        for (int i = random.bounded(1, 14); i > 0; --i) list << QString::fromUtf16(pool[random.bounded(int(std::size(pool)))]);
        const QString text = list.join(u'\n');
        // The upper bound of bounded is excluded, hence the + 1: an edit may also sit at the very
        // end of the text. The next line caps the removal at 12 units and at what is left of the
        // text.
        const qsizetype at = random.bounded(int(text.size()) + 1);
        const qsizetype removedLength = random.bounded(int(std::min<qsizetype>(text.size() - at, 12)) + 1);
        const QString inserted = QString::fromUtf16(insertions[random.bounded(int(std::size(insertions)))]);
        QString edited = text;
        edited.replace(at, removedLength, inserted);
        SCOPED_TRACE(QString(text + QStringLiteral(" -> ") + edited).replace(u"\n"_qs, u"\\n"_qs).replace(u"\r"_qs, u"\\r"_qs).toStdString());

        BlockScanner scan = BlockScanner::scan(text);
        scan.replaceLines(scan.line(at), scan.line(at + removedLength), editedLines(edited, at, inserted.size()));
        // Stops at the first round that differs, so its trace is not buried under later failures.
        ASSERT_EQ(scan, BlockScanner::scan(edited));
    }
}

}  // namespace
}  // namespace scrivlet
