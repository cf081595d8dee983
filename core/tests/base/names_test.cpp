/*
 * Checks three name helpers in `util` against tables of input and expected output: one turns free
 * text into a usable file name, one into a short ASCII slug, and one says whether a directory name
 * is to be skipped. The rows don't depend on each other, so a new rule can be pinned by adding a
 * row, and a failing row prints its input. Non-ASCII characters are written as UTF-8 bytes,
 * because the length limits checked here cut by bytes and not by characters.
 */
#include "base/names.h"

#include <gtest/gtest.h>

#include <string>

using namespace agendo;

TEST(SafeFileName, Table)
{
    struct Case { std::string name, expected; };
    const std::string e_acute = "\xC3\xA9";
    // é is two bytes, so these hold 120 and 116 bytes: the first fills the 120-byte limit exactly,
    // the second leaves 4 bytes for `.pdf`.
    std::string sixty_accents, fifty_eight_accents;
    for (int i = 0; i < 60; ++i) sixty_accents += e_acute;
    for (int i = 0; i < 58; ++i) fifty_eight_accents += e_acute;
    const Case cases[] = {
        {"a/b:c?.png", "a-b-c-.png"},
        {"  ..report.pdf. ", "report.pdf"},
        {"...", "file"},
        {"", "file"},
        {"x\\y*z\"<>|", "x-y-z----"},
        {"\x07" "bell", "-bell"},
        {"tab\there", "tab-here"},
        {"\xC2\x85" "next line", "-next line"},          // U+0085 is a C1 control
        {"\xC2\xA0 spaced \xC2\xA0", "spaced"},           // no-break space is white space
        {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e.md", "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e.md"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},               // invalid bytes shown, never kept
        {"CON", "_CON"},
        {"con.txt", "_con.txt"},
        {"Aux", "_Aux"},
        {"nul.tar.gz", "_nul.tar.gz"},
        {"COM4", "COM4"},
        {"CONSOLE", "CONSOLE"},
        {std::string(200, 'a') + ".pdf", std::string(116, 'a') + ".pdf"},
        {sixty_accents + sixty_accents, sixty_accents},   // no extension: cut on a character boundary
        {sixty_accents + ".pdf", fifty_eight_accents + ".pdf"},
        // an extension that can't fit is cut with the name, never leaving a hidden file
        {"a." + std::string(200, 'x'), "a." + std::string(118, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(util::safe_file_name(c.name), c.expected) << c.name;
    // The length is passed because a C string would end at the NUL, which must become a dash like
    // the other control characters.
    EXPECT_EQ(util::safe_file_name(std::string("a\0b", 3)), "a-b");
}

TEST(Slug, Table)
{
    // A result can be one longer than `max`, as a dash is added only together with the letter
    // after it: `ab cd` with 3 gives `ab-c`.
    struct Case { std::string text; std::size_t max; std::string expected; };
    const Case cases[] = {
        {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e \xE2\x80\x94 v2!", 48, "creme-brulee-v2"},
        {"\xC3\x86r\xC3\xB8", 48, "ro"},                               // Æ isn't folded, ø is
        {"!!!", 48, "item"},
        {"", 48, "item"},
        {"Hello,   World", 48, "hello-world"},
        {"ab cd", 3, "ab-c"},                                          // dash and letter come together
        {std::string(60, 'A'), 48, std::string(48, 'a')},
        {"\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C \xC3\xA7\xC3\xB1 \xC3\xBD", 48, "aeiou-cn"},
        {"a\xFF" "b", 48, "a-b"},
        {"--lead and trail--", 48, "lead-and-trail"},
    };
    for (const auto& c : cases) EXPECT_EQ(util::slug(c.text, c.max), c.expected) << c.text;
}

TEST(IsIgnoredDir, Table)
{
    struct Case { const char* name; bool ignored; };
    // A leading dot is enough to be ignored unless the name is exactly `.plans`, hence `.plans2`.
    const Case cases[] = {
        {".git", true}, {".plans", false}, {".plans2", true}, {".", true},
        {"Foo.App", true}, {"Tool.dSYM", true}, {"x.egg-info", true}, {"My.xcodeproj", true},
        {"build", true}, {"BUILD", false}, {"Build", true}, {"node_modules", true}, {"__pycache__", true},
        {"app", false}, {"docs", false}, {"plans", false}, {"v1.2", false},
    };
    for (const auto& c : cases) EXPECT_EQ(util::is_ignored_dir(c.name), c.ignored) << c.name;
}
