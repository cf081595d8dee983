/*
 * Checks glob matching and the reading of ignore-file lines. A small recursive matcher serves as
 * the oracle: generated patterns and names go through both it and Glob, and the answers must
 * agree. The oracle knows just stars, `?` and `/`, so classes, escapes and malformed patterns get
 * fixed cases instead.
 */
#include "ai/files/glob.h"
#include "ai/files/ignore_rules.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <random>

namespace agendo::ai {
namespace {

// Backtracking over the pattern text: slow, but plainly the rules.
bool reference_match(std::string_view pattern, std::size_t p, std::string_view name)
{
    if (p == pattern.size()) return name.empty();
    const bool after_slash = p == 0 || pattern[p - 1] == '/';
    std::size_t stars = p;
    while (stars < pattern.size() && pattern[stars] == '*') ++stars;
    // Two or more stars cross folders when they start a segment and then end the pattern or meet a
    // slash. In `a**b` or `**a` the run falls through to the plain star below.
    if (stars - p >= 2 && after_slash) {
        const std::size_t after = stars;
        if (after == pattern.size()) return true;
        if (pattern[after] == '/') {
            if (reference_match(pattern, after + 1, name)) return true;
            for (std::size_t i = 0; i < name.size(); ++i)
                if (name[i] == '/' && reference_match(pattern, after + 1, name.substr(i + 1))) return true;
            return false;
        }
    }
    if (pattern[p] == '*') {
        std::size_t next = p;
        while (next < pattern.size() && pattern[next] == '*') ++next;
        // Running up to and including name.size() lets the star take the whole rest. The break
        // comes after the attempt, so a star can stop in front of a slash but not pass it.
        for (std::size_t i = 0; i <= name.size(); ++i) {
            if (reference_match(pattern, next, name.substr(i))) return true;
            if (i < name.size() && name[i] == '/') break;
        }
        return false;
    }
    // Has to come after the star cases, since stars can match an empty rest.
    if (name.empty()) return false;
    if (pattern[p] == '?') return name[0] != '/' && reference_match(pattern, p + 1, name.substr(1));
    return pattern[p] == name[0] && reference_match(pattern, p + 1, name.substr(1));
}

TEST(Glob, AgreesWithABacktrackingReferenceOnGeneratedPatterns)
{
    // The fixed seed gives the same 20000 rounds on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const std::vector<std::string> pattern_parts{"a", "b", "/", "*", "?", "**", "**/", "/**"};
    const std::vector<std::string> name_parts{"a", "b", "/", "ab", "ba"};
    for (int round = 0; round < 20000; ++round) {
        std::string pattern, name;
        // Counting down to 0 gives 1 to 6 parts. Neighbours can join into runs such as `***` or
        // `//`.
        for (int i = random() % 6; i >= 0; --i) pattern += pattern_parts[random() % pattern_parts.size()];
        for (int i = random() % 7; i >= 0; --i) name += name_parts[random() % name_parts.size()];
        ASSERT_EQ(Glob(pattern).matches(name), reference_match(pattern, 0, name)) << pattern << " ~ " << name;
    }
}

TEST(Glob, ClassesAndEscapes)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    for (const Case& c : std::vector<Case>{
             {"[abc].txt", "b.txt", true},
             {"[!abc].txt", "b.txt", false},
             {"[^abc].txt", "d.txt", true},
             {"[a-c]x", "cx", true},
             {"[]]x", "]x", true},
             {"[[:digit:]]*", "7up", true},
             {"[[:digit:]]*", "up", false},
             {"[!a]", "/", false},  // a class never matches a separator
             {"\\*.md", "*.md", true},
             {"\\*.md", "a.md", false},
             {"a*b", "a/b", false},
             {"a**b", "axyb", true},
         })
        EXPECT_EQ(Glob(c.pattern).matches(c.name), c.matches) << c.pattern << " ~ " << c.name;
    // An unclosed class, a trailing backslash and an unknown class name are refused by the
    // constructor, before any matching.
    for (const char* bad : {"[abc", "a\\", "[[:nope:]]"}) EXPECT_THROW(Glob{bad}, AgendoError) << bad;
}

// The design keeps a set of positions, so these end at once; a backtracking
// matcher takes exponential time on them.
TEST(Glob, ManyDoubleStarsStillMatchCorrectly)
{
    std::string pattern;
    for (int i = 0; i < 40; ++i) pattern += "**/";
    pattern += "x";
    const std::string miss = std::string(200, 'a') + "/" + std::string(200, 'b') + "/y";
    EXPECT_FALSE(Glob(pattern).matches(miss));
    EXPECT_TRUE(Glob(pattern).matches("a/b/c/x"));
    EXPECT_FALSE(Glob(std::string(60, '*') + "b").matches(std::string(5000, 'a')));
}

TEST(IgnoreLine, CommentsBlanksAndTrailingSpaces)
{
    EXPECT_FALSE(ignore_line_pattern("# note"));
    EXPECT_FALSE(ignore_line_pattern("   "));
    // The backslash stays in the result, because the pattern still needs it to read `#` or a space
    // literally.
    EXPECT_EQ(ignore_line_pattern("\\#hash"), "\\#hash");
    EXPECT_EQ(ignore_line_pattern("name   "), "name");
    EXPECT_EQ(ignore_line_pattern("name\\ \\ "), "name\\ \\ ");
    EXPECT_EQ(ignore_line_pattern("build/\r"), "build/");
}

}  // namespace
}  // namespace agendo::ai
