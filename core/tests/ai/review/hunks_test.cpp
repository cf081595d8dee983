// Hunks of a review and applying a choice of them.
#include "ai/review/hunks.h"

#include "ai/review/line_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <cstdio>

using namespace agendo;

namespace {

// Ends every text with a line break, the last one too, as `patched` requires.
std::string lines(std::initializer_list<const char*> texts)
{
    std::string out;
    for (const char* text : texts) out += std::string(text) + "\n";
    return out;
}

std::string numbered(int count, int changed_a = -1, int changed_b = -1)
{
    std::string out;
    for (int n = 0; n < count; ++n)
        out += (n == changed_a || n == changed_b ? "changed " : "line ") + std::to_string(n) + "\n";
    return out;
}

std::vector<std::string> headers(const std::vector<Hunk>& hunks)
{
    std::vector<std::string> out;
    for (const Hunk& hunk : hunks) out.push_back(hunk.header);
    return out;
}

// A hunk applied the way a patch tool would: by its header and lines alone.
// Only for texts whose every line ends in "\n".
std::string patched(const std::string& old_text, const std::vector<Hunk>& hunks, const std::vector<bool>& accepted)
{
    // The pieces keep their line breaks and are views into `old_text`, so that string has to
    // outlive them.
    const std::vector<std::string_view> old_lines = staging::split_lines(old_text);
    std::string out;
    // Index, from 0, of the next old line that hasn't been copied or passed over.
    std::size_t at = 0;
    for (const Hunk& hunk : hunks) {
        std::size_t old_start = 0, old_count = 0, new_start = 0, new_count = 0;
        // All four numbers have to be read, or the counts below would be checked against leftover
        // zeros.
        EXPECT_EQ(
            std::sscanf(hunk.header.c_str(), "@@ -%zu,%zu +%zu,%zu @@", &old_start, &old_count, &new_start, &new_count),
            4);
        // Headers count from 1, even for an empty side (`-1,0`), so the subtraction gives an index
        // from 0 and doesn't wrap.
        EXPECT_GE(old_start - 1, at) << "hunks overlap";
        for (; at < old_start - 1; ++at) out += old_lines[at];
        std::size_t old_seen = 0, new_seen = 0;
        for (const DiffLine& line : hunk.lines) {
            // Context and removed lines both come from the old text, so they have to match it at
            // this position.
            if (line.tag != "+") {
                EXPECT_EQ(line.text + "\n", old_lines.at(at + old_seen)) << hunk.header;
                ++old_seen;
            }
            if (line.tag != "-") ++new_seen;
            // Context is kept in either case. An accepted hunk keeps its "+" lines and a rejected
            // one its "-" lines: for a rejected "-", both sides of the comparison are false, so
            // the old line stays.
            if (line.tag == " " || (line.tag == "+") == accepted[hunk.index]) out += line.text + "\n";
        }
        EXPECT_EQ(old_seen, old_count) << hunk.header;
        EXPECT_EQ(new_seen, new_count) << hunk.header;
        // Moves past the old lines the hunk covers, whether they were kept or replaced.
        at += old_count;
    }
    for (; at < old_lines.size(); ++at) out += old_lines[at];
    return out;
}

}  // namespace

TEST(Hunks, ShapesAndHeaders)
{
    // With one line changed in three, the context stops at the ends of the text, and the removed
    // line comes before the added one.
    const auto one = staging::hunks(lines({"a", "b", "c"}), lines({"a", "B", "c"}));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].index, 0u);
    EXPECT_EQ(one[0].header, "@@ -1,3 +1,3 @@");
    EXPECT_EQ(one[0].lines, (std::vector<DiffLine>{{" ", "a"}, {"-", "b"}, {"+", "B"}, {" ", "c"}}));

    // Changes at lines 3 and 14 (10 unchanged between) and 3 and 10 (6 between).
    const auto two = staging::hunks(numbered(20), numbered(20, 3, 14));
    EXPECT_EQ(headers(two), (std::vector<std::string>{"@@ -1,7 +1,7 @@", "@@ -12,7 +12,7 @@"}));
    EXPECT_EQ(two[1].index, 1u);
    // Six unchanged lines are just used up by three of context on either side, so the hunks join.
    EXPECT_EQ(headers(staging::hunks(numbered(20), numbered(20, 3, 10))),
              (std::vector<std::string>{"@@ -1,14 +1,14 @@"}));
    EXPECT_EQ(headers(staging::hunks(numbered(20), numbered(20, 3, 11))),
              (std::vector<std::string>{"@@ -1,7 +1,7 @@", "@@ -9,7 +9,7 @@"}));

    // An empty side has a count of 0 but still starts at 1.
    const auto added = staging::hunks("", lines({"x", "y", "z"}));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].header, "@@ -1,0 +1,3 @@");
    EXPECT_EQ(added[0].lines, (std::vector<DiffLine>{{"+", "x"}, {"+", "y"}, {"+", "z"}}));
    EXPECT_EQ(staging::hunks(lines({"x"}), "")[0].header, "@@ -1,1 +1,0 @@");

    EXPECT_TRUE(staging::hunks(numbered(5), numbered(5)).empty());
    EXPECT_TRUE(staging::hunks("", "").empty());
}

TEST(Hunks, LineEndingsCount)
{
    // The first lines differ in their endings alone. The shown text leaves the ending out, so the
    // removed and the added line look the same.
    const auto crlf = staging::hunks("a\r\nb\n", "a\nb\n");
    ASSERT_EQ(crlf.size(), 1u);
    EXPECT_EQ(crlf[0].lines, (std::vector<DiffLine>{{"-", "a"}, {"+", "a"}, {" ", "b"}}));

    // A missing final line break makes the last line differ, though the line count stays 2 on both
    // sides.
    const auto final_feed = staging::hunks("a\nb", "a\nb\n");
    ASSERT_EQ(final_feed.size(), 1u);
    EXPECT_EQ(final_feed[0].header, "@@ -1,2 +1,2 @@");
    // Applying works on the exact bytes: a rejected change leaves the final line break missing,
    // and an accepted one brings in the new text's endings.
    EXPECT_EQ(staging::apply_hunks("a\nb", "a\nb\n", {}), "a\nb");
    EXPECT_EQ(staging::apply_hunks("a\r\nb", "a\nB\r\n", {0}), "a\nB\r\n");
}

TEST(Hunks, ApplyChosenHunks)
{
    const std::string old_text = numbered(20);
    const std::string new_text = numbered(20, 3, 14);
    // Hunk 1 is the change at index 14; the one at index 3 keeps its old line.
    EXPECT_EQ(staging::apply_hunks(old_text, new_text, {1}), numbered(20, 14));
    EXPECT_EQ(staging::apply_hunks(old_text, new_text, {0}), numbered(20, 3));
    EXPECT_EQ(staging::apply_hunks(old_text, new_text, {0, 1}), new_text);
    EXPECT_EQ(staging::apply_hunks(old_text, new_text, {}), old_text);
    // A repeated index applies once, and an index without a hunk is ignored.
    EXPECT_EQ(staging::apply_hunks(old_text, new_text, {1, 7, 1}), numbered(20, 14));
}

// Generated edits of texts built from few distinct lines, so that many
// shortest diffs exist: the hunks must describe the diff that applying uses.
TEST(Hunks, AgreeWithAPatchToolOnGeneratedEdits)
{
    // The fixed seed repeats the same texts on each run, and taking remainders instead of using
    // library distributions keeps them the same across standard libraries.
    std::mt19937 random(20261213);
    for (int round = 0; round < 400; ++round) {
        const auto text = [&](int count) {
            std::string out;
            for (int n = 0; n < count; ++n) out += std::string(1, char('a' + random() % 5)) + "\n";
            return out;
        };
        const std::string old_text = text(int(random() % 40));
        std::string new_text;
        for (const std::string_view line : staging::split_lines(old_text)) {
            // Of ten rolls, 0 deletes the line, 1 inserts one to three lines before it and keeps
            // it, 2 replaces it and the others copy it. The replacements are capitals, which don't
            // occur in the old text.
            const unsigned roll = random() % 10;
            if (roll == 0) continue;
            if (roll == 1) new_text += text(1 + int(random() % 3));
            if (roll == 2)
                new_text += std::string(1, char('A' + random() % 3)) + "\n";
            else
                new_text += line;
        }
        // The loop inserts before existing lines, so additions at the end, or to an empty text,
        // come from here.
        if (random() % 2) new_text += text(int(random() % 3));

        const std::vector<Hunk> hunks = staging::hunks(old_text, new_text);
        std::vector<std::uint32_t> chosen;
        std::vector<bool> accepted(hunks.size(), false);
        for (const Hunk& hunk : hunks) {
            if (random() % 2) {
                chosen.push_back(hunk.index);
                accepted[hunk.index] = true;
            }
        }
        // Compares two independent ways to the same result; ASSERT_EQ stops at the first differing
        // round and prints its texts.
        ASSERT_EQ(staging::apply_hunks(old_text, new_text, chosen), patched(old_text, hunks, accepted))
            << "old:\n"
            << old_text << "new:\n"
            << new_text;
        std::vector<std::uint32_t> every;
        for (const Hunk& hunk : hunks) every.push_back(hunk.index);
        ASSERT_EQ(staging::apply_hunks(old_text, new_text, every), new_text);
        ASSERT_EQ(staging::apply_hunks(old_text, new_text, {}), old_text);
        // There are no hunks exactly when the texts are equal.
        ASSERT_EQ(hunks.empty(), old_text == new_text);
    }
}
