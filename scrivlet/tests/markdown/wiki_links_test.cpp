/*
 * Checks wiki links from raw text to target file: parseAll must find the links with their
 * positions, displayText must choose what a link shows, and a WikiLinkResolver must turn a page
 * name into a path. A resolver is built from a list of file paths and then asked from a folder, so
 * the expected file depends on both. The slug cases use no file list.
 */
#include <scrivlet/wiki_links.h>

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

std::optional<QString> none() { return std::nullopt; }

TEST(WikiLink, ParsesPagesHeadingsAndAliases)
{
    struct Case {
        QString text;
        std::vector<WikiLink> links;
    };
    // Ranges include the brackets and count UTF-16 units: the emoji before [[P]] takes two and the
    // space one, so that link starts at 3. Parts are trimmed, and an empty alias or heading counts
    // as none. The first # and the first | split, so later ones stay in the text.
    const Case cases[] = {
        {u"See [[Plan]]."_qs, {{u"Plan"_qs, none(), none(), {4, 8}}}},
        {u"[[ Plan # Goals | the goals ]]"_qs, {{u"Plan"_qs, u"Goals"_qs, u"the goals"_qs, {0, 30}}}},
        {u"[[Plan|]]"_qs, {{u"Plan"_qs, none(), none(), {0, 9}}}},
        {u"[[#Goals]] [[ ]] [[a\nb]]"_qs, {}},
        {u"[[a|b|c]]"_qs, {{u"a"_qs, none(), u"b|c"_qs, {0, 9}}}},
        {u"[[a#b#c]]"_qs, {{u"a"_qs, u"b#c"_qs, none(), {0, 9}}}},
        {u"[[[x]]]"_qs, {{u"x"_qs, none(), none(), {1, 5}}}},
        {u"😀 [[P]]"_qs, {{u"P"_qs, none(), none(), {3, 5}}}},
        {u"[[a]] and [[b#c|d]]"_qs, {{u"a"_qs, none(), none(), {0, 5}}, {u"b"_qs, u"c"_qs, u"d"_qs, {10, 9}}}},
        {u"[[a#  |  ]]"_qs, {{u"a"_qs, none(), none(), {0, 11}}}},
    };
    for (const auto& c : cases) EXPECT_EQ(WikiLink::parseAll(c.text), c.links) << c.text.toStdString();
}

TEST(WikiLink, DisplayText)
{
    // The alias wins over page and heading.
    EXPECT_EQ((WikiLink{u"Plan"_qs, u"Goals"_qs, u"the goals"_qs, {}}).displayText(), u"the goals"_qs);
    EXPECT_EQ((WikiLink{u"Plan"_qs, u"Goals"_qs, none(), {}}).displayText(), u"Plan#Goals"_qs);
    EXPECT_EQ((WikiLink{u"Plan"_qs, none(), none(), {}}).displayText(), u"Plan"_qs);
}

TEST(WikiLinkResolver, PrefersTheLinkingFolderThenTheShallowestFile)
{
    const WikiLinkResolver notes({u"notes/Plan.md"_qs, u"Plan.md"_qs});
    EXPECT_EQ(notes.resolve(u"plan", u"notes"), u"notes/Plan.md"_qs);
    EXPECT_EQ(notes.resolve(u"plan", u"other"), u"Plan.md"_qs);
    EXPECT_EQ(notes.resolve(u"plan", u"/notes/"), u"notes/Plan.md"_qs);
    EXPECT_EQ(notes.resolve(u"missing", u""), std::nullopt);

    const WikiLinkResolver twins({u"b/x.md"_qs, u"a/x.md"_qs});
    // Both files are equally deep and neither is in folder c, so the path that sorts first wins,
    // not the one listed first.
    EXPECT_EQ(twins.resolve(u"x", u"c"), u"a/x.md"_qs);
    const WikiLinkResolver lengths({u"docs/longer.md"_qs, u"d/longer.md"_qs, u"e/longer.markdown"_qs});
    EXPECT_EQ(lengths.resolve(u"LONGER", u"z"), u"d/longer.md"_qs);
}

TEST(WikiLinkResolver, MatchesByNameOrPathTail)
{
    const WikiLinkResolver files({u"docs/plan.md"_qs, u"old/docs/plan.md"_qs, u"img/plan.png"_qs});
    EXPECT_EQ(files.resolve(u"Plan.md", u"x"), u"docs/plan.md"_qs);
    // The linking folder beats depth: docs/plan.md is shallower but loses.
    EXPECT_EQ(files.resolve(u"docs/plan", u"old/docs"), u"old/docs/plan.md"_qs);
    EXPECT_EQ(files.resolve(u"docs/plan", u""), u"docs/plan.md"_qs);
    // A path tail must begin at a folder boundary, so "ocs" does not match "docs".
    EXPECT_EQ(files.resolve(u"ocs/plan", u""), std::nullopt);
    EXPECT_EQ(files.resolve(u"docs/plan.md", u"old/docs"), u"old/docs/plan.md"_qs);
    // Without an extension the file's own extension is not checked.
    EXPECT_EQ(files.resolve(u"plan", u"img"), u"img/plan.png"_qs);
    // An extension that is written must match the file's own.
    EXPECT_EQ(files.resolve(u"plan.markdown", u"img"), std::nullopt);
}

TEST(WikiLinkResolver, Slug)
{
    // Spaces become hyphens one for one, without merging: in the last case the signs and the emoji
    // drop out and three spaces remain as hyphens, giving c--c-.
    const std::pair<QString, QString> cases[] = {
        {u"Hello World!"_qs, u"hello-world"_qs},     {u"A  B"_qs, u"a--b"_qs},
        {u"Version 2.0"_qs, u"version-20"_qs},       {u"snake_case-name"_qs, u"snake_case-name"_qs},
        {u"Ünïcode"_qs, u"ünïcode"_qs},              {u"U\u0308nic\u0327"_qs, u"u\u0308nic\u0327"_qs},
        {u"tab\there"_qs, u"tabhere"_qs},            {u"日本語 ½ Ⅻ"_qs, u"日本語-½-ⅻ"_qs},
        {u"C# & C++ 😀"_qs, u"c--c-"_qs},
    };
    for (const auto& [heading, slug] : cases) EXPECT_EQ(WikiLinkResolver::slug(heading), slug) << heading.toStdString();
}

}  // namespace
}  // namespace scrivlet
