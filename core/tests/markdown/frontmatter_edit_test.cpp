// Line-preserving edits, byte for byte, and the scalar writer.
#include "markdown/frontmatter.h"
#include "markdown/frontmatter_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace agendo;

namespace {

// Kept apart from the text that follows it: in one literal, a letter from A to F right after \xBF,
// as in "Body", would be taken into the hex escape.
const std::string bom = "\xEF\xBB\xBF";

// Expects text with "\n" endings; a "\r\n" already there would come out as "\r\r\n".
std::string crlf(std::string_view text)
{
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Holds one of each shape an edit must step over or keep: a quoted value with a comment behind it,
// a comment line, a block scalar with a blank line inside and one after it, and a list whose
// dashes stand at column 0. The cases below search for these lines literally, so a change here
// must be made there as well.
const std::string feature = R"(---
id: FEAT-brave-otter-7K2M
type: feature
title: "Login: remember me"  # keep the quotes
status: proposed
# a comment about priority
priority: high
description: |
  First paragraph.

  Second paragraph.

attachments:
- file: images/a.png
  kind: image
- file: attachments/log.txt
  kind: log
approved: no
created: 2024-01-02
---

# Login

- [ ] remember the user
)";

// The key fix owns an indented line, which shows that a new key goes after everything belonging to
// its anchor and not right after the anchor's own line.
const std::string bug = R"(---
id: BUG-0012
type: bug
status: open
fix: fixed
  # why it is fixed
priority: high
---
Steps
)";

using Edit = std::function<std::string(const std::string&)>;

// Captures key and value by copy, as the edit runs long after these parameters are gone.
Edit set(std::string key, std::string value)
{
    return [=](const std::string& text) { return frontmatter::set_scalar(text, key, value); };
}

Edit drop(std::string key)
{
    return [=](const std::string& text) { return frontmatter::remove(text, key); };
}

// Builds an expected text from the first match of `from`. When there is none, the check records a
// failure that names the missing text, and then replace throws std::out_of_range, which ends the
// test.
std::string replace_once(std::string text, std::string_view from, std::string_view to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

}  // namespace

// Compares whole texts, so a byte changed anywhere outside the edited lines fails the case too.
TEST(FrontMatterEdit, GoldenFiles)
{
    struct Case { const char* name; std::string before; Edit edit; std::string after; };
    // An existing key is replaced with its continuation lines. Blank lines between those go with
    // them, but a trailing one stays: the blank after "Second paragraph." survives. A missing key
    // goes after an anchor key if one is present, as approved-on after approved, otherwise before
    // the closing line. New lines end in "\n" even in a CRLF text. Without a closed block a new
    // one is put in front, with a blank line after it unless the body is empty or starts with one.
    // "--- " opens a block and "..." closes it, but "...x" is content.
    const Case cases[] = {
        {"set replaces only the key line", feature, set("status", "in-progress"),
         replace_once(feature, "status: proposed\n", "status: in-progress\n")},
        {"set replaces a whole block scalar and keeps the blank line after it", feature, set("description", "Short"),
         replace_once(feature, "description: |\n  First paragraph.\n\n  Second paragraph.\n", "description: Short\n")},
        {"remove takes the key with its list lines", feature, drop("attachments"),
         replace_once(feature,
                      "attachments:\n- file: images/a.png\n  kind: image\n- file: attachments/log.txt\n  kind: log\n",
                      "")},
        {"remove of a missing key changes nothing", feature, drop("approved-on"), feature},
        {"add after the anchor key", feature, set("approved-on", "2024-05-01"),
         replace_once(feature, "approved: no\n", "approved: no\napproved-on: 2024-05-01\n")},
        {"add without an anchor goes last", feature, set("owner", "Ann"),
         replace_once(feature, "created: 2024-01-02\n", "created: 2024-01-02\nowner: Ann\n")},
        {"add after the anchor's indented lines", bug, set("verified", "yes"),
         replace_once(bug, "  # why it is fixed\n", "  # why it is fixed\nverified: yes\n")},
        {"the first anchor found wins", bug, set("approved", "no"),
         replace_once(bug, "  # why it is fixed\n", "  # why it is fixed\napproved: no\n")},
        {"add before a blank continuation line", "---\nstatus: open\n\npriority: low\n---\n", set("done", "no"),
         "---\nstatus: open\ndone: no\n\npriority: low\n---\n"},
        {"set only touches the first of duplicate keys", "---\nstatus: a\nstatus: b\n---\n", set("status", "c"),
         "---\nstatus: c\nstatus: b\n---\n"},
        {"key lines match at column 0 with the exact key", "---\nstatuses: x\n  status: y\nstatus:open\n---\n",
         set("status", "done"), "---\nstatuses: x\n  status: y\nstatus: done\n---\n"},
        {"CRLF: set writes its line with LF alone", crlf(feature), set("status", "done"),
         replace_once(crlf(feature), "status: proposed\r\n", "status: done\n")},
        {"CRLF: add goes before the closing line", crlf(bug), set("owner", "Ann"),
         replace_once(crlf(bug), "priority: high\r\n", "priority: high\r\nowner: Ann\n")},
        {"CRLF: remove keeps the blank line after a block", crlf("---\nnotes:\n  a\n\nid: x\n---\n"),
         drop("notes"), crlf("---\n\nid: x\n---\n")},
        {"byte-order mark and delimiters stay", bom + "--- \n...x\nstatus: a\n...\nBody", set("status", "b"),
         bom + "--- \n...x\nstatus: b\n...\nBody"},
        {"no block: a new block goes in front", "Hello\n", set("title", "Hi"), "---\ntitle: Hi\n---\n\nHello\n"},
        {"no block: no extra blank line before a blank line", "\nHello", set("title", "Hi"),
         "---\ntitle: Hi\n---\n\nHello"},
        {"no block: empty text", "", set("title", "Hi"), "---\ntitle: Hi\n---\n"},
        {"no block: the byte-order mark is dropped", bom + "Hello", set("title", "Hi"),
         "---\ntitle: Hi\n---\n\nHello"},
        {"no block: an unclosed block counts as body", "---\nstatus: open\n", set("status", "done"),
         "---\nstatus: done\n---\n\n---\nstatus: open\n"},
        {"no block: remove changes nothing", "Hello\n", drop("title"), "Hello\n"},
        {"invalid block: set still edits the line", "---\ntitle: [unclosed\nstatus: open\n---\nBody\n",
         set("status", "done"), "---\ntitle: [unclosed\nstatus: done\n---\nBody\n"},
        {"invalid block: remove still edits the line", "---\ntitle: [unclosed\nstatus: open\n---\nBody\n",
         drop("title"), "---\nstatus: open\n---\nBody\n"},
        {"empty block: add", "---\n---\nBody", set("status", "open"), "---\nstatus: open\n---\nBody"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.edit(c.before), c.after) << c.name;
}

TEST(FrontMatterEdit, SetBlock)
{
    const std::string text = "---\nattachments:\n  - file: old.png\nid: x\n---\n";
    // Lines are passed without line endings, and set_block adds them. The old item below the key
    // is replaced along with it.
    EXPECT_EQ(frontmatter::set_block(text, "attachments", {"  - file: a.png", "    kind: image"}),
              "---\nattachments:\n  - file: a.png\n    kind: image\nid: x\n---\n");
    // An empty list is written as [] on the key line, because a bare "attachments:" would mean
    // null in YAML.
    EXPECT_EQ(frontmatter::set_block(text, "attachments", {}), "---\nattachments: []\nid: x\n---\n");
}

TEST(FrontMatterEdit, LineClassifiers)
{
    // A key line starts at column 0 with the exact key and a colon right behind it; case counts,
    // and a space before the colon rules it out. No space is needed after the colon, so
    // "status:open" can still be found and rewritten.
    EXPECT_TRUE(frontmatter::is_key_line("status: open\n", "status"));
    EXPECT_TRUE(frontmatter::is_key_line("status:open", "status"));
    EXPECT_FALSE(frontmatter::is_key_line("  status: open", "status"));
    EXPECT_FALSE(frontmatter::is_key_line("status : open", "status"));
    EXPECT_FALSE(frontmatter::is_key_line("statuses: x", "status"));
    EXPECT_FALSE(frontmatter::is_key_line("Status: x", "status"));

    // Continuation lines are what an edit takes along with a key: blank or indented lines, and a
    // dash followed by white space or the end of the line. List items at column 0 therefore belong
    // to the key above them.
    for (const char* line : {"\n", "\r\n", "", "  x\n", "\tx", "- a\n", "-\r\n", "-"})
        EXPECT_TRUE(frontmatter::is_continuation(line)) << line;
    // A comment at column 0 ends a key's lines and so survives its removal. "---" must not pass as
    // a list item, or an edit of the last key would swallow the closing line.
    for (const char* line : {"x: 1\n", "-a\n", "# comment\n", "---\n"})
        EXPECT_FALSE(frontmatter::is_continuation(line)) << line;
}

TEST(FrontMatterScalar, PlainOrQuoted)
{
    struct Case { std::string value; std::string written; };
    const Case cases[] = {
        {"Fix login", "Fix login"},
        {"2024-05-01", "2024-05-01"},
        {"FEAT-brave-otter-7K2M", "FEAT-brave-otter-7K2M"},
        {"a:b", "a:b"},
        {"a#b", "a#b"},
        {"it's \"fine\" \\ here", "it's \"fine\" \\ here"},
        {"\xC3\xA9t\xC3\xA9\xC2\xA0", "\xC3\xA9t\xC3\xA9\xC2\xA0"},  // NBSP is no YAML space
        {"", R"("")"},
        {"42", R"("42")"},
        {"-1.5", R"("-1.5")"},
        {"1e3", R"("1e3")"},
        {".5", R"(".5")"},
        {"5.", R"("5.")"},
        {"NaN", R"("NaN")"},
        {"-Infinity", R"("-Infinity")"},
        {"Yes", R"("Yes")"},
        {"off", R"("off")"},
        {"~", R"("~")"},
        {"NULL", R"("NULL")"},
        {"a: b", R"("a: b")"},
        {"# x", R"("# x")"},
        {"a #b", R"("a #b")"},
        {" x", R"(" x")"},
        {"x ", R"("x ")"},
        {"- item", R"("- item")"},
        {"@me", R"("@me")"},
        {"\"q\" \\", R"("\"q\" \\")"},
        {"line\nbreak\tand tab", R"("line\nbreak\tand tab")"},
        // Forms that used to be written plain and broke the block or changed the value.
        {"Note:", R"("Note:")"},
        {"a\rb", R"("a\rb")"},
        {std::string("a\0b", 3), R"("a\x00b")"},
        {"bell\x07", R"("bell\x07")"},
        {"del\x7F", R"("del\x7F")"},
        {"next\xC2\x85line", R"("next\u0085line")"},
        {"c1\xC2\x9B", R"("c1\u009B")"},
        {"ls\xE2\x80\xA8ps\xE2\x80\xA9", R"("ls\u2028ps\u2029")"},
        {"non\xEF\xBF\xBE\xEF\xBF\xBF", R"("non\uFFFE\uFFFF")"},
        {"0x1F", R"("0x1F")"},
        {"0o17", R"("0o17")"},
        {".inf", R"(".inf")"},
        {"+.INF", R"("+.INF")"},
        {".NaN", R"(".NaN")"},
    };
    for (const auto& c : cases) EXPECT_EQ(frontmatter::scalar(c.value), c.written) << c.value;
}

// For done, verified and approved, a lowercase yes or no is meant as a Boolean and stays bare.
// Another spelling such as "No", or another key such as title, gets quotes so that the value reads
// back as a string.
TEST(FrontMatterScalar, YesAndNoArePlainOnlyForYesNoKeys)
{
    const std::string text = "---\n---\n";
    EXPECT_EQ(frontmatter::set_scalar(text, "done", "yes"), "---\ndone: yes\n---\n");
    EXPECT_EQ(frontmatter::set_scalar(text, "verified", "no"), "---\nverified: no\n---\n");
    EXPECT_EQ(frontmatter::set_scalar(text, "approved", "No"), "---\napproved: \"No\"\n---\n");
    EXPECT_EQ(frontmatter::set_scalar(text, "title", "yes"), "---\ntitle: \"yes\"\n---\n");
    EXPECT_EQ(frontmatter::set_scalar(text, "title", ""), "---\ntitle: \"\"\n---\n");
    // The function that takes a field by name gives the same form as set_scalar for an ordinary
    // word.
    EXPECT_EQ(set_field_in_text(text, "status", "done"), "---\nstatus: done\n---\n");
}

// Whatever string is written, reading the block back gives exactly that string,
// and the rest of the text is untouched.
TEST(FrontMatterScalar, RoundTripOfRandomStrings)
{
    // Fragments that mean something to YAML alone or once joined: ":" followed by " " makes a key
    // separator, and "0" followed by "x" starts a hex number. Each piece is complete UTF-8, so any
    // joined value is valid too. The NUL piece needs its explicit length, or it would be an empty
    // string.
    const std::vector<std::string> pieces = {
        "a", "Z", "7", "0", " ", "  ", "\t", "\n", "\r", "\r\n", "-", "?", ":", ": ", " #", "#", ",", "[", "]",
        "{", "}", "&a", "*a", "!", "|", ">", "'", "\"", "\\", "%", "@", "`", "~", ".", "e", "+", "x", "0x1F",
        "0o17", ".inf", ".NaN", "yes", "null", "true", "1e3", "---", "...", "<<", "=",
        std::string("\0", 1), "\x01", "\x08", "\x1B", "\x1F", "\x7F",
        "\xC2\x80", "\xC2\x85", "\xC2\x9F", "\xC2\xA0", "\xC3\xA9", "\xE2\x82\xAC", "\xE2\x80\xA8", "\xE2\x80\xA9",
        "\xEF\xBB\xBF", "\xEF\xBF\xBD", "\xEF\xBF\xBE", "\xEF\xBF\xBF", "\xF0\x9F\x98\x80",
    };
    // The title stands between other keys, so a value that spills out of its line damages status
    // or the closing line and is noticed.
    const std::string text = "---\nid: TASK-0001\ntitle: old\nstatus: todo\n---\nBody\n";
    // The seed is fixed, and the standard defines the output of mt19937 exactly. Picking with %
    // instead of a library distribution keeps the strings the same on every platform, so a failure
    // can be repeated. Adding or reordering pieces gives other strings.
    std::mt19937 random(20240601);
    for (int round = 0; round < 5000; ++round) {
        std::string value;
        // Zero to seven pieces, so the empty string is tried as well.
        const unsigned length = random() % 8;
        for (unsigned i = 0; i < length; ++i) value += pieces[random() % pieces.size()];

        const std::string edited = frontmatter::set_scalar(text, "title", value);
        const auto front = frontmatter::parse(edited);
        // The checks build on one another and stop the test at the first failure: the block must
        // parse before a key is looked up, and the pointer must be non-null before it is used.
        ASSERT_FALSE(front.invalid) << testing::PrintToString(value) << " → " << front.error;
        const yaml::Node* title = front.get("title");
        ASSERT_NE(title, nullptr);
        // Catches a value written plain that should have been quoted: "null" or "1e3" would come
        // back with another kind even though the letters match.
        ASSERT_EQ(title->kind, yaml::Node::Kind::String) << testing::PrintToString(value);
        ASSERT_EQ(title->text, value) << testing::PrintToString(frontmatter::scalar(value));
        ASSERT_EQ(front.str("status"), "todo");
        // The leading "\n" requires status to still start its own line, directly after the
        // title's.
        ASSERT_TRUE(edited.ends_with("\nstatus: todo\n---\nBody\n"));
    }
}
