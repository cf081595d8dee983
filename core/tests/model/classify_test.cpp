/*
 * Checks the item model's text rules with tables of input and expected result: generating ids and
 * reading them back, reading an id from the start of a file or folder name, normalizing names, and
 * choosing a type or folder kind from names, text and counts. The id tests feed the generator a
 * scripted or seeded source, so that its output is exact and repeatable. The normalizer is
 * compared both with fixed results and with a second, plain implementation of its rule. Broken
 * UTF-8 is among the inputs, since file names and text can hold any bytes.
 */
#include "model/classify.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace agendo;
using namespace agendo::classify;

namespace {

// Hands out the given values in order, then zeros; counts every draw.
struct ScriptedSource {
    std::vector<std::uint64_t> values;
    // Also goes up past the end of the script, so it can be larger than the number of values: an
    // empty script still reports the six draws of one id.
    std::size_t draws = 0;

    RandomSource source()
    {
        // The function refers to this object, which must outlive it and stay in place; the test
        // reads the draw count from the same object afterwards.
        return [this] { return draws < values.size() ? values[draws++] : (++draws, 0); };
    }
};

std::string repeat(std::string_view piece, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST(GenerateId, DrawsPickWordsAndCodeByModulo)
{
    // The first value picks the adjective, the second the noun and the next four the symbols of
    // the code, which makes six draws. For the code, 0 gives 2, 5 gives 7, 8 gives A and 30 gives
    // Z. The draw count is compared too, since the id alone doesn't show how many codes were
    // thrown away: in the last case ABCD and ZYXW are both refused before 2AAA, so it takes 2 + 4
    // + 4 + 4 = 14 draws.
    struct Case { ItemType type; std::vector<std::uint64_t> values; std::string id; std::size_t draws; };
    const Case cases[] = {
        {ItemType::Feature, {}, "FEAT-able-alpaca-2222", 6},
        {ItemType::Feature, {0, 0, 8, 8, 0, 0}, "FEAT-able-alpaca-AA22", 6},
        // Values wrap: 99 is the first adjective again, 85 + 49 the 50th noun, 31 + 5 the symbol 7.
        {ItemType::Bug, {99 + 5, 85 + 49, 31 + 5, 17, 0, 18}, "BUG-brave-otter-7K2M", 6},
        {ItemType::Task, {98, 84, 30, 30, 30, 7}, "TASK-zesty-zebra-ZZZ9", 6},
        // A CODE of letters only (ABCD) is drawn again from four fresh values.
        {ItemType::Feature, {5, 49, 8, 9, 10, 11, 5, 17, 0, 18}, "FEAT-brave-otter-7K2M", 10},
        {ItemType::Feature, {5, 49, 8, 9, 10, 11, 30, 29, 28, 27, 0, 8, 8, 8}, "FEAT-brave-otter-2AAA", 14},
    };
    for (const auto& c : cases) {
        ScriptedSource scripted{c.values};
        EXPECT_EQ(generate_id(c.type, scripted.source()), c.id);
        EXPECT_EQ(scripted.draws, c.draws) << c.id;
    }
}

TEST(GenerateId, EveryGeneratedIdParsesBackUnchanged)
{
    // The seed is fixed, so a failure comes back on each run. It must not be zero: the shifts and
    // exclusive ors would keep a zero state at zero, and each round would then test the same id.
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const RandomSource xorshift = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 2000; ++i) {
        const std::string id = generate_id(ItemType::Task, xorshift);
        const auto parsed = parse_id(id);
        // Stops the test on an empty result, as the lines below dereference it.
        ASSERT_TRUE(parsed) << id;
        EXPECT_EQ(parsed->id, id);
        // An id made of words carries no number; only the numbered form fills this field.
        EXPECT_EQ(parsed->number, std::nullopt);
        // The slug begins with the same hyphen that joins the parts of the id, so the reader has
        // to stop right after the code.
        const auto in_name = id_in_name(id + "-some-slug");
        ASSERT_TRUE(in_name) << id;
        EXPECT_EQ(in_name->id, id);
    }
}

TEST(ParseId, CanonicalFormsAndRejections)
{
    // A result is compared whole: canonical text, number and type. White space around the id is
    // dropped, the prefix may be in any case, and numbers are padded to four digits, so 000012
    // becomes 0012 while 12345 stays. Nine digits are accepted and ten refused. Words have 2 to 12
    // letters: "ab" and "abcdefghijkl" pass, "a" and "abcdefghijklm" don't. A code of digits only
    // passes, one of letters only is refused.
    struct Case { std::string text; std::optional<ParsedId> parsed; };
    const Case cases[] = {
        {" bug-0012 ", ParsedId{"BUG-0012", 12, ItemType::Bug}},
        {"\xC2\xA0TASK-3\t", ParsedId{"TASK-0003", 3, ItemType::Task}},
        {"feat-7", ParsedId{"FEAT-0007", 7, ItemType::Feature}},
        {"BUG-000012", ParsedId{"BUG-0012", 12, ItemType::Bug}},
        {"FEAT-12345", ParsedId{"FEAT-12345", 12345, ItemType::Feature}},
        {"TASK-999999999", ParsedId{"TASK-999999999", 999999999, ItemType::Task}},
        {"FEAT-0", ParsedId{"FEAT-0000", 0, ItemType::Feature}},
        {"feat-Brave-Otter-7k2m", ParsedId{"FEAT-brave-otter-7K2M", std::nullopt, ItemType::Feature}},
        {"Task-ab-abcdefghijkl-0000", ParsedId{"TASK-ab-abcdefghijkl-0000", std::nullopt, ItemType::Task}},
        {"TASK-1234567890", std::nullopt},
        {"FEAT-a-otter-7K2M", std::nullopt},
        {"FEAT-brave-abcdefghijklm-7K2M", std::nullopt},
        {"FEAT-brave-otter-ABCD", std::nullopt},
        {"FEAT-brave-otter-7K2", std::nullopt},
        {"FEAT-brave-otter-7K2M-x", std::nullopt},
        {"FEAT-brave-\xC3\xB6tter-7K2M", std::nullopt},
        {"FEAT--otter-7K2M", std::nullopt},
        {"EPIC-12", std::nullopt},
        {"FEATURE-12", std::nullopt},
        {"FEAT -12", std::nullopt},
        {"FEAT-+12", std::nullopt},
        {"FEAT-12.5", std::nullopt},
        {"FEAT-", std::nullopt},
        {"FEAT", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_id(c.text), c.parsed) << c.text;
}

TEST(IdInName, IdAtTheStartOfFileAndFolderNames)
{
    // The id must be followed by the end of the name or by a separator, so FEAT-12abc gives
    // nothing while "TASK-3 notes" gives TASK-0003. A leading space is refused here, although
    // parse_id trims it.
    struct Case { std::string name; std::optional<std::string> id; };
    const Case cases[] = {
        {"FEAT-brave-otter-7K2M-new-login", "FEAT-brave-otter-7K2M"},
        {"FEAT-brave-otter-7K2M.md", "FEAT-brave-otter-7K2M"},
        {"bug-Brave-Otter-7k2m.draft-x.md", "BUG-brave-otter-7K2M"},
        {"bug-7.md", "BUG-0007"},
        {"FEAT-0007-login.md", "FEAT-0007"},
        {"TASK-3 notes", "TASK-0003"},
        {"FEAT-0001_x", "FEAT-0001"},
        {"BUG-12", "BUG-0012"},
        {"FEAT-12abc.md", std::nullopt},
        {"FEAT-1234567890.md", std::nullopt},
        {"FEAT-brave-otter.md", std::nullopt},
        {"FEAT-brave.otter-7K2M", std::nullopt},
        {"FEAT-brave-otter-ABCD-login", std::nullopt},
        {" FEAT-0007", std::nullopt},
        {"EPIC-0001.md", std::nullopt},
        {"notes.md", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto parsed = id_in_name(c.name);
        EXPECT_EQ(parsed ? std::optional(parsed->id) : std::nullopt, c.id) << c.name;
    }
    // The table compares only the id text; this also checks number and type. The extra parentheses
    // keep the macro from splitting the braced value at its commas.
    EXPECT_EQ(id_in_name("bug-7.md"), (ParsedId{"BUG-0007", 7, ItemType::Bug}));
}

TEST(NormalizeName, SeparatorsAndUnicodeLowerCase)
{
    // Some literals are cut in two, as in "\x9F" "e", because a hex escape takes in each hex digit
    // that follows it and would swallow the letter. The surrogate bytes ED A0 80 give three
    // replacement characters, one for each byte, but a lone C3 at the end gives one.
    struct Case { std::string name; std::string normalized; };
    const Case cases[] = {
        {"Bug-Reports", "bug reports"},
        {" .plans", "plans"},
        {"User_Stories", "user stories"},
        {"BugReports", "bugreports"},
        {"  a -- b__c..", "a b c"},
        {"---", ""},
        {"", ""},
        {"\xC3\x89T\xC3\x89\xC2\xA0Notes", "\xC3\xA9t\xC3\xA9 notes"},  // ÉTÉ, no-break space
        {"a\xE3\x80\x80" "b", "a b"},                                   // ideographic space
        {"Stra\xC3\x9F" "e", "stra\xC3\x9F" "e"},                       // ß is lower case already
        {"\xC4\xB0x", "i\xCC\x87x"},                                    // İ: full mapping, root locale
        {"\xEF\xBC\xA1", "\xEF\xBD\x81"},                               // fullwidth A
        // Broken UTF-8 is an ordinary character, U+FFFD.
        {"Bad\xFFName", "bad\xEF\xBF\xBDname"},
        {"a-\xC3", "a \xEF\xBF\xBD"},
        {"\xED\xA0\x80-x", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD x"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_name(c.name), c.normalized) << c.name;
}

// `normalize_name` of ASCII text as its rule says: runs of "-", "." and "_"
// and Unicode white space are one space between words, letters lower-cased.
std::string normalized_by_rule(std::string_view name)
{
    std::string out;
    // Set by a separator and cleared by the next word character. The space is written only when
    // that character arrives, so separators at the end leave no trace and a run gives one space:
    // "a -- b.." becomes "a b".
    bool gap = false;
    for (const char c : name) {
        // Passes the byte as a code point, which is right for ASCII only; the cast keeps a char
        // from reaching the function as a negative number.
        if (c == '-' || c == '.' || c == '_' || u_isUWhiteSpace(static_cast<unsigned char>(c))) {
            gap = true;
            continue;
        }
        // Nothing has been written yet when the name starts with separators, so they give no
        // leading space.
        if (gap && !out.empty()) out += ' ';
        gap = false;
        // Upper and lower case letters lie 32 apart in ASCII: A is 65, a is 97. The sum is an int
        // and needs the cast back.
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return out;
}

TEST(NormalizeName, EveryAsciiByteInEveryPlaceAsTheRuleSays)
{
    for (int byte = 0; byte < 0x80; ++byte) {
        // Built with a length, so that byte 0 makes a string of one character and not an empty
        // one.
        const std::string b(1, static_cast<char>(byte));
        // Places the byte alone, at the end, at the start, between two words, doubled and around a
        // letter, and between two other separators. For "-" the fourth name is "Ab-cD" and gives
        // "ab cd", while the last is separators only and gives an empty string.
        for (const std::string& name : {b, "a" + b, b + "Z", "Ab" + b + "cD", b + b + "x" + b, "-" + b + "_"}) {
            EXPECT_EQ(normalize_name(name), normalized_by_rule(name)) << "byte " << byte;
        }
    }
}

TEST(KindFromName, FolderVocabularies)
{
    // The whole normalized name has to match, so "bug reports old" has no kind. "mixed" and
    // "other" name kinds but aren't folder names that this function knows.
    struct Case { std::string name; std::optional<FolderKind> kind; };
    const Case cases[] = {
        {"Feature_Requests", FolderKind::Features},
        {"plans ", FolderKind::Features},
        {"User Stories", FolderKind::Features},
        {"Bug Reports", FolderKind::Bugs},
        {"bug-reports", FolderKind::Bugs},
        {"BugReports", FolderKind::Bugs},
        {"crash.reports", FolderKind::Bugs},
        {"TODO", FolderKind::Tasks},
        {"to-do", FolderKind::Tasks},
        {"Action Items", FolderKind::Tasks},
        {"Backlog", FolderKind::Mixed},
        {"work_items", FolderKind::Mixed},
        {"docs", std::nullopt},
        {"other", std::nullopt},
        {"mixed", std::nullopt},
        {"bug reports old", std::nullopt},
        {"\xFF", std::nullopt},
        {"", std::nullopt},
        // The longest names, however many separators surround them, and one letter more.
        {"--__..Feature \t\n Requests..__--", FolderKind::Features},
        {"specifications", FolderKind::Features},
        {"feature\xC2\x85requests", FolderKind::Features},  // next line (U+0085): a separator beyond ASCII
        {"Feature Requestsx", std::nullopt},
        {"FEAT-0042-a-long-item-folder-name", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(kind_from_name(c.name), c.kind) << c.name;
}

TEST(GuessType, NameWordsAndTextPhrases)
{
    // A name with words of two types, such as bug-feature.md, gives no type when the text adds
    // nothing. "Steps" counts only as a heading that fills its line and has a line break after it,
    // with or without a carriage return. A broken byte counts as a character of the word it
    // touches, so it hides "bug" unless a hyphen stands between them.
    struct Case { std::string name; std::string text; std::optional<ItemType> type; };
    const Case cases[] = {
        {"Crash when saving.md", "", ItemType::Bug},
        {"notes.md", "# Title\n\n## Done when\n- it works", ItemType::Task},
        {"feature-plan.md", "## Done when", ItemType::Task},
        {"bug-feature.md", "nothing to see", std::nullopt},
        {"BUG-0003.md", "## Done when\nAcceptance criteria\nUser story", ItemType::Bug},
        {"todo-list.md", "", ItemType::Task},
        {"notes.md", "## Steps\n1. run", ItemType::Task},
        {"notes.md", "## Steps\r\n1. run", ItemType::Task},
        {"notes.md", "## Steps to follow", std::nullopt},
        {"notes.md", "## Steps", std::nullopt},
        {"notes.md", "## Requirements:\n- fast", ItemType::Feature},
        {"notes.md", "No workarounds known.", ItemType::Bug},
        {"notes.md", "STACK TRACE follows", ItemType::Bug},
        {"login.md", "Steps to reproduce\nExpected result\nrequirements", ItemType::Bug},
        {"login.md", "Motivation\nOut of scope\nworkaround", ItemType::Feature},
        {"Design-Spec.md", "stack trace, expected result", ItemType::Feature},
        {"bugfix.md", "", std::nullopt},  // words count whole, not inside longer words
        {"error in design.md", "", std::nullopt},
        {"notes.md", "\xFF\xFE stack trace \xC3", ItemType::Bug},
        {"\xFF" "bug.md", "", std::nullopt},
        {"\xFF-bug.md", "", ItemType::Bug},
        {"notes.md", "", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(guess_type(c.name, c.text), c.type) << c.name << " / " << c.text;
}

TEST(GuessType, ReadsTheFirst4000CharactersNotBytes)
{
    const std::string e_acute = "\xC3\x89";  // É: two bytes, one character, lower-cased as text
    // "stack trace" has 11 characters, so 3989 + 11 = 4000 just fits, and one more letter in front
    // cuts off its end. Counted in bytes, the first text would already be far beyond the limit.
    EXPECT_EQ(guess_type("notes.md", repeat(e_acute, 3989) + "stack trace"), ItemType::Bug);
    EXPECT_EQ(guess_type("notes.md", repeat(e_acute, 3990) + "stack trace"), std::nullopt);
    // 3992 + 8 characters reach the limit exactly, so the line break after the heading is
    // character 4001 and isn't read.
    EXPECT_EQ(guess_type("notes.md", repeat("x", 3992) + "## steps\n"), std::nullopt);
    // Each broken byte counts as one character, so the phrase ends at character 4000 again.
    EXPECT_EQ(guess_type("notes.md", repeat("\xFF", 3989) + "stack trace"), ItemType::Bug);
}

TEST(KindFromCounts, TypesPresentDecideTheKind)
{
    // The fallback is used only when the three counts are zero. With one type present its kind
    // wins, however many items there are; with two or three the kind is Mixed.
    struct Case { std::uint32_t features, bugs, tasks; FolderKind fallback, kind; };
    const Case cases[] = {
        {0, 0, 0, FolderKind::Tasks, FolderKind::Tasks},
        {0, 0, 0, FolderKind::Other, FolderKind::Other},
        {2, 0, 0, FolderKind::Bugs, FolderKind::Features},
        {0, 5, 0, FolderKind::Other, FolderKind::Bugs},
        {0, 0, 1, FolderKind::Other, FolderKind::Tasks},
        {1, 1, 0, FolderKind::Other, FolderKind::Mixed},
        {0, 3, 4, FolderKind::Features, FolderKind::Mixed},
        {1, 1, 1, FolderKind::Other, FolderKind::Mixed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kind_from_counts(c.features, c.bugs, c.tasks, c.fallback), c.kind)
            << c.features << " " << c.bugs << " " << c.tasks;
    }
}
