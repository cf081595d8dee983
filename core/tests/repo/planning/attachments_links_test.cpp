// Finding and rewriting the inline links to an attachment, and a pasted image's name.
#include "repo/planning/planning_attachments.h"

#include <gtest/gtest.h>

#include <regex>

using namespace agendo;

// Only a target in `](…)` is rewritten, with or without a title. HTML, reference definitions and
// autolinks stay, and so does images/a.png2, which merely starts with the old link. For a name
// with a space, each link keeps its spelling: a plain space stays plain and `%20` stays `%20`, but
// the `%20` form followed by a title is left as it is.
TEST(AttachmentLinks, RenameRewritesInlineLinksOnly)
{
    struct Case {
        std::string text;
        std::string old_link;
        std::string new_link;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"![](images/a.png) and [x](images/a.png \"Title\")", "images/a.png", "images/b.png",
         "![](images/b.png) and [x](images/b.png \"Title\")"},
        {"<img src=\"images/a.png\"> [r]: images/a.png <images/a.png> ![](images/a.png2)", "images/a.png",
         "images/b.png", "<img src=\"images/a.png\"> [r]: images/a.png <images/a.png> ![](images/a.png2)"},
        {"[a](attachments/a b.pdf) [a](attachments/a%20b.pdf) [a](attachments/a%20b.pdf \"t\")", "attachments/a b.pdf",
         "attachments/c d.pdf", "[a](attachments/c d.pdf) [a](attachments/c%20d.pdf) [a](attachments/a%20b.pdf \"t\")"},
        {"[s](spec-assets/images/a.png)", "spec-assets/images/a.png", "spec-assets/images/a-2.png",
         "[s](spec-assets/images/a-2.png)"},
        {"", "images/a.png", "images/b.png", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(planning::rename_links(c.text, c.old_link, c.new_link), c.expected) << c.text;
}

// is_linked has to agree with rename_links about what counts as a link, so the src of an `img` tag
// isn't one and neither is a longer file name.
TEST(AttachmentLinks, LinkedInTheFormsThatAreRewritten)
{
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"see ![](images/a.png)", "images/a.png", true},
        {"see [a](images/a.png \"t\")", "images/a.png", true},
        {"see [a](attachments/a%20b.pdf)", "attachments/a b.pdf", true},
        {"see [a](attachments/a b.pdf)", "attachments/a b.pdf", true},
        {"<img src=\"images/a.png\">", "images/a.png", false},
        {"[a](images/a.png.bak)", "images/a.png", false},
    };
    for (const auto& [text, link, linked] : cases) EXPECT_EQ(planning::is_linked(text, link), linked) << text;
}

TEST(AttachmentLinks, PastedImageNameHasTheDateAndTime)
{
    // The name depends on the clock, so only its shape can be checked. regex_match compares the
    // whole name, which rules out extra text at either end.
    EXPECT_TRUE(std::regex_match(planning::pasted_image_name(), std::regex("pasted-[0-9]{8}-[0-9]{6}\\.png")));
}
