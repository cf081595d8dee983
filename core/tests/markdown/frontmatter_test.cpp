// Finding and reading front matter, the editor's view of it, and hostile input.
#include "fixtures.h"
#include "markdown/frontmatter.h"
#include "markdown/frontmatter_text.h"
#include "utf16_reference.h"

#include <gtest/gtest.h>

#include <random>

using namespace agendo;
using frontmatter::Block;
using Kind = yaml::Node::Kind;

namespace {

// The mark takes three bytes in UTF-8 but a single UTF-16 unit. Byte offsets after it therefore
// move by 3, while the editor's offsets move by 1.
const std::string bom = "\xEF\xBB\xBF";

// The content must end with its own newline, or the closing delimiter would join its last line.
// The fixed tail "Body\n" is five bytes long, and the check of front.end in PresenceAndValidity
// subtracts it.
std::string block_of(const std::string& content) { return "---\n" + content + "---\nBody\n"; }

}  // namespace

TEST(FrontMatterFind, Delimiters)
{
    // The three numbers of a Block are byte offsets: where the content starts, where the closing
    // line starts, and where the text after the closing line starts. In the first case the opening
    // line takes bytes 0 to 4, "a: 1\n" runs from 4 to 9 and "---\n" from 9 to 13. Line ends and
    // trailing white space count as part of their line.
    struct Case { std::string text; std::optional<Block> block; };
    const Case cases[] = {
        {"---\na: 1\n---\nbody", Block{4, 9, 13}},
        {"---\na: 1\n...\nbody", Block{4, 9, 13}},             // closed by "..."
        {"--- \na: 1\n---\t\n", Block{5, 10, 15}},            // trailing white space on both lines
        {"---\r\na: 1\r\n---\r\nbody", Block{5, 11, 16}},     // CRLF
        {bom + "---\na\n---\n", Block{7, 9, 13}},             // the byte-order mark stays outside
        {"---\n---\n", Block{4, 4, 8}},                       // empty content
        {"---\na\n---", Block{4, 6, 9}},                      // closing line without newline
        {" ---\na\n---\n", std::nullopt},                     // white space before the opening line
        {"\n---\na\n---\n", std::nullopt},                    // blank line first
        {"---\na: 1\n", std::nullopt},                        // never closed
        {"---\na: 1", std::nullopt},                          // last line isn't a delimiter
        {"---", std::nullopt},                                // no newline at all
        {"----\na\n---\n", std::nullopt},
        {"---\na\n----\n---\n", Block{4, 11, 15}},            // "----" is content, not a delimiter
    };
    for (const auto& c : cases) EXPECT_EQ(frontmatter::find(c.text), c.block) << c.text;
}

TEST(FrontMatterFind, BodyFollowsTheBlock)
{
    // Only the closing line's own newline belongs to the block, so the blank line after it stays
    // in the body.
    EXPECT_EQ(frontmatter::body("---\na: 1\n---\n\nHello"), "\nHello");
    // The mark is dropped even when there is no block, whereas an unclosed block is returned whole
    // as body text.
    EXPECT_EQ(frontmatter::body(bom + "Hello"), "Hello");
    EXPECT_EQ(frontmatter::body("---\nnot closed\n"), "---\nnot closed\n");
}

TEST(FrontMatterParse, PresenceAndValidity)
{
    // Presence depends on the delimiters alone and validity on what is between them. An empty,
    // blank, null or comment-only block is thus present and valid with no keys, while a root that
    // isn't a plain mapping is present but invalid.
    struct Case { std::string text; bool present; bool invalid; std::size_t keys; };
    const Case cases[] = {
        {"no block", false, false, 0},
        {"---\n---\n", true, false, 0},
        {"---\n  \n\t\n---\n", true, false, 0},
        {block_of("~\n"), true, false, 0},             // null document
        {block_of("# only a comment\n"), true, false, 0},
        {block_of("a: 1\nb: 2\n"), true, false, 2},
        {block_of("- a\n"), true, true, 0},            // a sequence
        {block_of("title: [unclosed\n"), true, true, 0},
        {block_of("just words\n"), true, true, 0},     // a scalar
        {block_of("!thing {a: 1}\n"), true, true, 0},  // a tagged value
        {block_of("a: 1\na: 2\n"), true, true, 0},     // duplicate key
        {block_of("a: 1\n--- x\n"), true, true, 0},    // a second document
    };
    for (const auto& c : cases) {
        const auto front = frontmatter::parse(c.text);
        EXPECT_EQ(front.present, c.present) << c.text;
        EXPECT_EQ(front.invalid, c.invalid) << c.text;
        // The flag and the message go together: an invalid block must carry an error, and a valid
        // or absent one must not.
        EXPECT_EQ(front.invalid, !front.error.empty()) << c.text << front.error;
        EXPECT_EQ(front.map.size(), c.keys) << c.text;
        // The end is the offset just past the closing line, and 0 without a block. For "- a\n" the
        // text has 4 + 4 + 4 + 5 = 17 bytes, so the end is 12. An invalid block still reports its
        // end, so the body can be split off.
        EXPECT_EQ(front.end, c.present ? c.text.size() - (c.text.ends_with("Body\n") ? 5 : 0) : 0) << c.text;
    }
}

TEST(FrontMatterParse, KeysKeepFileOrder)
{
    // These keys are in neither ascending nor descending order, so a map that sorted them would
    // fail here.
    const auto front = frontmatter::parse(block_of("zeta: 1\nalpha: 2\nmid: 3\n"));
    ASSERT_EQ(front.map.size(), 3u);
    EXPECT_EQ(front.map[0].key.text, "zeta");
    EXPECT_EQ(front.map[1].key.text, "alpha");
    EXPECT_EQ(front.map[2].key.text, "mid");
}

TEST(FrontMatterParse, ValuesFollowTheCoreSchema)
{
    const auto front = frontmatter::parse(block_of(
        "int: 42\nhex: 0x1F\noctal: 0o17\nplus: +007\nfloat: 1.50\nexp: 1e3\ninf: -.inf\nnan: .NaN\n"
        "yes: yes\nbool: True\nnothing: ~\nempty:\nquoted: '42'\nlist: [a, b]\nmap: {a: 1}\n"
        "tagged: !secret x\nstr_tag: !!str 12\nblank: '   '\nalias: &a hello\nagain: *a\n"
        "folded: >\n  one\n  two\n"));
    // An invalid block has an empty map, so without this stop each lookup below would fail and
    // hide the real error.
    ASSERT_FALSE(front.invalid) << front.error;
    // The kind and the text are checked apart because str gives a normalized form: 0x1F becomes 1
    // * 16 + 15 = 31 and 0o17 becomes 8 + 7 = 15. Null, sequence, mapping and tagged values have
    // no text. A blank string keeps the String kind but also counts as having none, and the line
    // break that YAML leaves at the end of a folded value is gone.
    struct Case { const char* key; Kind kind; std::optional<std::string> str; };
    const Case cases[] = {
        {"int", Kind::Int, "42"},
        {"hex", Kind::Int, "31"},
        {"octal", Kind::Int, "15"},
        {"plus", Kind::Int, "7"},
        {"float", Kind::Float, "1.5"},
        {"exp", Kind::Float, "1000.0"},
        {"inf", Kind::Float, "-.inf"},
        {"nan", Kind::Float, ".nan"},
        {"yes", Kind::String, "yes"},  // YAML 1.2: yes is no boolean
        {"bool", Kind::Bool, "true"},
        {"nothing", Kind::Null, std::nullopt},
        {"empty", Kind::Null, std::nullopt},
        {"quoted", Kind::String, "42"},
        {"list", Kind::Sequence, std::nullopt},
        {"map", Kind::Mapping, std::nullopt},
        {"tagged", Kind::Tagged, std::nullopt},
        {"str_tag", Kind::String, "12"},
        {"blank", Kind::String, std::nullopt},
        {"alias", Kind::String, "hello"},
        {"again", Kind::String, "hello"},
        {"folded", Kind::String, "one two"},
    };
    for (const auto& c : cases) {
        const yaml::Node* value = front.get(c.key);
        ASSERT_NE(value, nullptr) << c.key;
        EXPECT_EQ(value->kind, c.kind) << c.key;
        EXPECT_EQ(front.str(c.key), c.str) << c.key;
    }
    EXPECT_EQ(front.get("missing"), nullptr);
    // A tagged node holds the tag in its text and the value it wraps as its first item.
    EXPECT_EQ(front.get("tagged")->text, "!secret");
    EXPECT_EQ(front.get("tagged")->items.at(0).text, "x");
}

TEST(FrontMatterParse, NonStringKeysNeverMatch)
{
    // The plain 1 is read as an integer key, so a lookup by the string "1" must miss it. The
    // quotes make "2" a string key, which is found.
    const auto front = frontmatter::parse(block_of("1: one\n\"2\": two\n"));
    EXPECT_EQ(front.get("1"), nullptr);
    EXPECT_EQ(front.str("2"), "two");
}

TEST(FrontMatterParse, YesNo)
{
    // The schema reads a plain yes as a string, so yes_no has to accept words as well as real
    // booleans. It ignores case and surrounding white space, but neither the number 1 nor a list
    // holding yes counts as an answer.
    const auto front = frontmatter::parse(
        block_of("a: yes\nb: Y\nc: true\nd: ' No '\ne: false\nf: maybe\ng: 1\nh: [yes]\n"));
    EXPECT_EQ(frontmatter::yes_no(front.get("a")), true);
    EXPECT_EQ(frontmatter::yes_no(front.get("b")), true);
    EXPECT_EQ(frontmatter::yes_no(front.get("c")), true);
    EXPECT_EQ(frontmatter::yes_no(front.get("d")), false);
    EXPECT_EQ(frontmatter::yes_no(front.get("e")), false);
    EXPECT_EQ(frontmatter::yes_no(front.get("f")), std::nullopt);
    EXPECT_EQ(frontmatter::yes_no(front.get("g")), std::nullopt);
    EXPECT_EQ(frontmatter::yes_no(front.get("h")), std::nullopt);
    // For an absent key get returns a null pointer, so yes_no must take one and answer with no
    // value.
    EXPECT_EQ(frontmatter::yes_no(front.get("absent")), std::nullopt);
}

TEST(FrontMatterInfoTest, FieldsAsTheEditorShowsThem)
{
    const auto info = parse_front_matter(block_of(
        "id: feat-Brave-Otter-7k2m\ntype: ' Bug Report '\ntitle: Login\nstatus: Open\npriority: high\n"
        "implementation: Done\nfix: In-Progress\nverified: Y\ndone: maybe\napproved: true\n"));
    EXPECT_TRUE(info.present);
    EXPECT_FALSE(info.invalid);
    // The id is brought to its canonical case: prefix and code in upper case, the words between
    // them in lower case.
    EXPECT_EQ(info.id, "FEAT-brave-otter-7K2M");
    EXPECT_EQ(info.item_type, ItemType::Bug);  // the type word wins over the id's prefix
    EXPECT_EQ(info.title, "Login");
    EXPECT_EQ(info.status, "Open");
    EXPECT_EQ(info.priority, "high");
    // The implementation and fix values come back in lower case, while status and priority above
    // keep the case of the file.
    EXPECT_EQ(info.implementation, "done");
    EXPECT_EQ(info.fix, "in-progress");
    EXPECT_EQ(info.verified, true);
    EXPECT_EQ(info.done, std::nullopt);
    EXPECT_EQ(info.approved, true);
}

TEST(FrontMatterInfoTest, TypeFallsBackToTheIdAndEmptyValuesAreAbsent)
{
    auto info = parse_front_matter(block_of("id: TASK-0003\ntitle:\n"));
    EXPECT_EQ(info.id, "TASK-0003");
    EXPECT_EQ(info.item_type, ItemType::Task);
    EXPECT_EQ(info.title, std::nullopt);

    // The word epic names no known type, and an id that doesn't parse offers no prefix to fall
    // back on, so both fields stay empty.
    info = parse_front_matter(block_of("id: not-an-id\ntype: epic\n"));
    EXPECT_EQ(info.id, std::nullopt);
    EXPECT_EQ(info.item_type, std::nullopt);
}

TEST(FrontMatterInfoTest, Utf16LengthCoversBothDelimitersAndTheMark)
{
    // "é" is one UTF-16 unit in two bytes, "😀" two units in four bytes.
    const std::string text = bom + "---\ntitle: \xC3\xA9\xF0\x9F\x98\x80\n---\nBody \xC3\xA9";
    const auto info = parse_front_matter(text);
    EXPECT_TRUE(info.present);
    // In order: the mark, the opening line, "title: ", the two characters of the title, its
    // newline and the closing line, 20 units in all. The body's "é" must not be counted.
    EXPECT_EQ(info.utf16_length, 1u + 4u + 7u + 1u + 2u + 1u + 4u);

    EXPECT_EQ(parse_front_matter("---\ntitle: x\n").utf16_length, 0u);  // never closed
    EXPECT_FALSE(parse_front_matter("---\ntitle: x\n").present);
    const auto invalid = parse_front_matter("---\n- a\n---\n");
    EXPECT_TRUE(invalid.invalid);
    // Bad YAML doesn't change the extent: three lines of four units each are still the block.
    EXPECT_EQ(invalid.utf16_length, 12u);
}

TEST(UpdatedDateEdit, ReplacesTheLineWithoutItsLineEnd)
{
    // The replacement is written with this date instead of the clock's, so the result is the same
    // on any day.
    const test::ScopedEnv today("AGENDO_TODAY", "2024-06-01");
    const std::string text = "---\r\ntitle: \xC3\xA9t\xC3\xA9\r\nupdated: '2020-01-01'\r\n---\r\nBody\r\n";
    const auto edit = updated_date_edit(text);
    ASSERT_TRUE(edit);
    // The opening line is 5 units with its CRLF. The title line is 7 + 3 + 2 = 12 units, though it
    // has 14 bytes, so a byte offset would fail here.
    EXPECT_EQ(edit->utf16_start, 5u + 12u);
    // This is 9 units for "updated: " and 12 for the quoted date. The CRLF stays outside the edit,
    // so the file's line ends survive it.
    EXPECT_EQ(edit->utf16_length, 21u);
    EXPECT_EQ(edit->replacement, "updated: 2024-06-01");

    EXPECT_EQ(updated_date_edit(bom + "---\nupdated: 2020-01-01\n---\n")->utf16_start, 5u);
}

TEST(UpdatedDateEdit, Utf16OffsetsOfGeneratedBlocks)
{
    // The block's length and the edited line's place must be the slow
    // reference's, whatever characters come before them.
    const test::ScopedEnv today("AGENDO_TODAY", "2024-06-01");
    // The fixed seed gives the same numbers on each run, so a failing round can be repeated.
    std::mt19937 random(20261213);
    for (int round = 0; round < 300; ++round) {
        const std::string before = "---\ntitle: \"" + test::mixed_text(random, random() % 40, true) + "\"\n";
        const std::string line = "updated: 2020-01-01 # " + test::mixed_text(random, random() % 8, true);
        // The edit covers one line, so a generated comment with a newline in it would make the
        // expected length wrong.
        if (line.find('\n') != std::string::npos) continue;
        const std::string block = before + line + "\n---\n";
        const std::string text = block + test::mixed_text(random, random() % 8);
        SCOPED_TRACE(::testing::PrintToString(text));
        // The reference measures the block alone, although the parsed text goes on after it, so
        // counting into the body shows up as a difference.
        EXPECT_EQ(parse_front_matter(text).utf16_length, test::utf16_reference_length(block));
        const auto edit = updated_date_edit(text);
        ASSERT_TRUE(edit);
        EXPECT_EQ(edit->utf16_start, test::utf16_reference_length(before));
        EXPECT_EQ(edit->utf16_length, test::utf16_reference_length(line));
    }
}

TEST(UpdatedDateEdit, NothingToDo)
{
    const test::ScopedEnv today("AGENDO_TODAY", "2024-06-01");
    // A line that already has today's date gives no edit, whether the date is plain, quoted or
    // followed by spaces, so a save doesn't touch the text without need.
    EXPECT_EQ(updated_date_edit("---\nupdated: 2024-06-01\n---\n"), std::nullopt);
    EXPECT_EQ(updated_date_edit("---\nupdated: \"2024-06-01\"  \n---\n"), std::nullopt);
    EXPECT_EQ(updated_date_edit("---\nupdated: '2024-06-01'\n---\n"), std::nullopt);
    EXPECT_EQ(updated_date_edit("---\ntitle: x\n---\nupdated: 2020-01-01\n"), std::nullopt);  // only in the body
    // Only a key at the very start of a line counts. An indented one could belong to a nested
    // mapping.
    EXPECT_EQ(updated_date_edit("---\n  updated: 2020-01-01\n---\n"), std::nullopt);         // indented
    EXPECT_EQ(updated_date_edit("updated: 2020-01-01\n"), std::nullopt);
}

// Hostile and broken blocks end in a result or a clear error, never a crash or a hang.
TEST(FrontMatterBadInput, Pathological)
{
    const std::string ten_mb(10u << 20, 'a');
    // The nesting here is 10,000 levels against a limit of 100, so the parser has to refuse it on
    // the way down instead of recursing to the bottom.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    std::string deep_map;
    for (int i = 0; i < 10000; ++i) deep_map += "{a: ";
    deep_map += "x" + std::string(10000, '}');
    std::string deep_block = "x:\n";
    for (int i = 0; i < 10000; ++i) deep_block += "- ";
    deep_block += "a\n";
    // Each line repeats the one before ten times: a holds 10 scalars, b 100, and h would reach
    // 100,000,000, all from fewer than 400 bytes. The limit therefore has to apply to the expanded
    // size, not to the input's.
    const std::string laughs =
        "a: &a [x, x, x, x, x, x, x, x, x, x]\nb: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
        "c: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b, *b]\nd: &d [*c, *c, *c, *c, *c, *c, *c, *c, *c, *c]\n"
        "e: &e [*d, *d, *d, *d, *d, *d, *d, *d, *d, *d]\nf: &f [*e, *e, *e, *e, *e, *e, *e, *e, *e, *e]\n"
        "g: &g [*f, *f, *f, *f, *f, *f, *f, *f, *f, *f]\nh: [*g, *g, *g, *g, *g, *g, *g, *g, *g, *g]\n";

    // The error is a part of the expected message, and an empty one means that the case must parse
    // as valid or have no block.
    struct Case { const char* name; std::string text; bool present; std::string error; };
    const Case cases[] = {
        {"10 MB value", block_of("title: " + ten_mb + "\n"), true, ""},
        {"10 MB line, no newline", "---" + ten_mb, false, ""},
        {"10 MB line never closed", "---\n" + ten_mb, false, ""},
        {"10,000 nested brackets", block_of("x: " + deep + "\n"), true, "nesting deeper than 100 levels"},
        {"10,000 nested maps", block_of("x: " + deep_map + "\n"), true, "nesting deeper than 100 levels"},
        {"10,000 nested block lists", block_of(deep_block), true, "nesting deeper than 100 levels"},
        {"alias bomb", block_of(laughs), true, "anchors and aliases expand to more than 16 MiB"},
        {"unknown alias", block_of("a: *nowhere\n"), true, "unknown anchor"},
        {"invalid UTF-8", block_of("title: a\xFF\xFE" "b\n"), true, "invalid"},
        {"NUL byte", block_of(std::string("title: a\0b\n", 11)), true, "control characters"},
        {"invalid UTF-8 in the body", "---\ntitle: ok\n---\n\xFF\xC3", true, ""},
        {"NUL in the body", std::string("---\ntitle: ok\n---\n\0", 18), true, ""},
    };
    for (const auto& c : cases) {
        const auto front = frontmatter::parse(c.text);
        EXPECT_EQ(front.present, c.present) << c.name;
        EXPECT_EQ(front.invalid, !c.error.empty()) << c.name;
        // An empty string is found in any message, so for the valid cases it is the check of the
        // invalid flag above that counts.
        EXPECT_NE(front.error.find(c.error), std::string::npos) << c.name << ": " << front.error;
        // The line edits don't depend on the YAML being valid.
        const std::string edited = frontmatter::set_scalar(c.text, "status", "done");
        EXPECT_NE(edited.find("status: done\n"), std::string::npos) << c.name;
        // Adding the line and removing it again must restore the text byte for byte, even around
        // YAML that doesn't parse. This is asked only of texts that had a block to begin with.
        if (c.present) {
            EXPECT_EQ(frontmatter::remove(edited, "status"), c.text) << c.name;
        }
    }
    // The long value must come back complete, all 10 * 1,048,576 = 10,485,760 bytes of it, not
    // just parse without an error.
    EXPECT_EQ(frontmatter::parse(block_of("title: " + ten_mb + "\n")).str("title")->size(), ten_mb.size());
}
