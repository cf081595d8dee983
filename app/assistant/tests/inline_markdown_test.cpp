// Inline Markdown of reply lines, as styled runs written compactly: a run's
// styles as letters (B strong, I emphasis, S struck, C code), then ":" and
// its text; a link adds its address in angle brackets.
#include "assistant/panel/inline_markdown.h"

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

QString describe(const QList<InlineRun>& runs)
{
    QStringList parts;
    for (const InlineRun& run : runs) {
        QString styles;
        if (run.styles & InlineRun::strong) styles += u'B';
        if (run.styles & InlineRun::emphasis) styles += u'I';
        if (run.styles & InlineRun::strikethrough) styles += u'S';
        if (run.styles & InlineRun::code) styles += u'C';
        QString part = styles.isEmpty() ? run.text : styles + u':' + run.text;
        if (!run.link.isEmpty()) part += u'<' + run.link + u'>';
        parts.append(part);
    }
    return parts.join(u'|');
}

TEST(InlineMarkdown, StylesSpansAndLeavesBlockSyntaxAsWritten)
{
    const std::pair<const char*, const char*> cases[] = {
        {"plain text", "plain text"},
        {"**bold** and *em*", "B:bold| and |I:em"},
        {"__bold__ and _em_", "B:bold| and |I:em"},
        {"***both***", "BI:both"},
        {"~~gone~~ ~too~", "S:gone| |S:too"},
        {"~~~three~~~", "~~~three~~~"},
        {"`a *b* c`", "C:a *b* c"},
        {"`` a ` b ``", "C:a ` b"},
        {"`open", "`open"},
        {"snake_case_name", "snake_case_name"},
        {"2 * 3 * 4", "2 * 3 * 4"},
        {"*a **b** c*", "I:a |BI:b|I: c"},
        {"**unclosed", "**unclosed"},
        {"\\*literal\\*", "*literal*"},
        {"# Heading with *em*", "# Heading with |I:em"},
        {"- item", "- item"},
        {"```swift", "```swift"},
        {"see [the site](https://example.com/a_b) now", "see |the site<https://example.com/a_b>| now"},
        {"[**bold link**](http://x.org)", "B:bold link<http://x.org>"},
        {"<https://example.com>", "https://example.com<https://example.com>"},
        {"[x](https://a.org \"title\")", "x<https://a.org>"},
        {"[not a link] here", "[not a link] here"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(describe(inlineMarkdown(QString::fromUtf8(line))), QString::fromUtf8(expected)) << line;
}

// Anything a reply links to that is not a web page stays text, its target shown.
TEST(InlineMarkdown, OnlyWebAddressesBecomeLinks)
{
    const std::pair<const char*, const char*> cases[] = {
        {"[run](file:///etc/passwd)", "[run](file:///etc/passwd)"},
        {"[x](javascript:alert(1))", "[x](javascript:alert(1))"},
        {"[*x*](ftp://host/f)", "[|I:x|](ftp://host/f)"},
        {"<file:///tmp/x>", "<file:///tmp/x>"},
        {"[page](relative/page.md)", "[page](relative/page.md)"},
        {"[ok](HTTPS://Example.com)", "ok<HTTPS://Example.com>"},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(describe(inlineMarkdown(QString::fromUtf8(line))), QString::fromUtf8(expected)) << line;
    EXPECT_FALSE(isWebLink(QUrl(QStringLiteral("mailto:a@b.c"))));
    EXPECT_FALSE(isWebLink(QUrl(QStringLiteral("https://"))));
    EXPECT_TRUE(isWebLink(QUrl(QStringLiteral("http://localhost:8080/x"))));
}

// The runs always spell the line's visible text, whatever the delimiters.
TEST(InlineMarkdown, ManyDelimitersStayLinearAndLoseNoText)
{
    QString line;
    for (int i = 0; i < 20'000; ++i) line += QStringLiteral("*a_ [`");
    QString shown;
    for (const InlineRun& run : inlineMarkdown(line)) shown += run.text;
    EXPECT_EQ(shown.count(u'a'), 20'000);
}

}  // namespace
}  // namespace agendo::ui::test
