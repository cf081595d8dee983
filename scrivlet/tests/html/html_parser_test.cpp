/*
 * Runs the parser, the entity decoder, the fragment cutter and the tokenizer on small inputs and
 * compares the results with strings written by hand, or with what a regular expression finds. A
 * parsed tree is flattened by dump() to one line, so a wrong parent, order or attribute shows as a
 * plain string difference. The random token test and the deep nesting test cover what a table of
 * cases can't: odd mixtures of delimiters and very long chains of open elements.
 */
#include "html/html_parser.h"
#include "html/html_tokenizer.h"
#include "text/unicode_regex.h"

#include "marked_text.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

namespace scrivlet::HTMLMarkdown {
namespace {

// A tree in one line: text nodes quoted, elements as name[attr=value](children).
QString dump(const Node& node)
{
    // The text goes in unescaped. Two neighbouring text nodes stay two quoted strings, which is
    // how the cases show that a dropped comment splits the text around it.
    if (node.isText()) return u'"' + node.text + u'"';
    QString out = node.name;
    if (!node.attrs.empty()) {
        QStringList attrs;
        // Attributes print in stored order, and an attribute without a value ends in a bare "=",
        // as in "disabled=".
        for (const auto& [name, value] : node.attrs) attrs << name + u'=' + value;
        out += u'[' + attrs.join(u',') + u']';
    }
    if (!node.children.empty()) {
        QStringList children;
        // Recurses once per tree level, so this suits small trees; the depth test walks its tree
        // with a loop instead.
        for (const Node* child : node.children) children << dump(*child);
        out += u'(' + children.join(u", ") + u')';
    }
    return out;
}

// root() refers into the tree, which need only last until this expression ends, because dump()
// returns a string of its own.
QString parsed(const QString& html) { return dump(Parser::parse(html).root()); }

TEST(HTMLParser, BuildsTheTree)
{
    // Some rows pin down less obvious rules. A second p closes the first, while a closing div also
    // closes the p open inside it. Closing tags that match nothing vanish. For a repeated
    // attribute the first value wins, whatever the case of the name. In "class=x/" the slash
    // belongs to the value and still ends the element, so "b" becomes a sibling of p and not its
    // child.
    const struct {
        QString html;
        QString tree;
    } cases[] = {
        {u""_qs, u"#root"_qs},
        {u"plain"_qs, u"#root(\"plain\")"_qs},
        {u"a < b"_qs, u"#root(\"a < b\")"_qs},
        {u"x<br>y"_qs, u"#root(\"x\", br, \"y\")"_qs},
        {u"<P CLASS='a'>x"_qs, u"#root(p[class=a](\"x\"))"_qs},
        {u"<p>a<p>b"_qs, u"#root(p(\"a\"), p(\"b\"))"_qs},
        {u"<div>a<p>b</div>c"_qs, u"#root(div(\"a\", p(\"b\")), \"c\")"_qs},
        {u"<ul><li>a<li>b</ul>"_qs, u"#root(ul(li(\"a\"), li(\"b\")))"_qs},
        {u"<ul><li>a<ul><li>b</ul></ul>"_qs, u"#root(ul(li(\"a\", ul(li(\"b\")))))"_qs},
        {u"</span>a</br>"_qs, u"#root(\"a\")"_qs},
        {u"<script>var x = 1;</script>after"_qs, u"#root(\"after\")"_qs},
        // Inside a skipped element tags are still tags: "<b" starts one that runs past "</script>".
        {u"<script>if (a<b) x = '</div>';</script>after"_qs, u"#root"_qs},
        {u"<svg/>text"_qs, u"#root(\"text\")"_qs},
        {u"<select><option>a</select>b"_qs, u"#root(\"b\")"_qs},
        {u"<style><style>x</style>y</style>z"_qs, u"#root(\"z\")"_qs},
        {u"<!-- a > b -->x<!DOCTYPE html>y"_qs, u"#root(\"x\", \"y\")"_qs},
        {u"<![CDATA[x]]>y"_qs, u"#root(\"y\")"_qs},
        {u"<![CDATA[a>b]]>c"_qs, u"#root(\"b]]>c\")"_qs},
        {u"<!-- open > x"_qs, u"#root(\" x\")"_qs},
        {u"<div title='a>b'>x</div>"_qs, u"#root(div[title=a>b](\"x\"))"_qs},
        {u"<div title='a>b>x"_qs, u"#root(\"<div title='a>b>x\")"_qs},
        {u"<div />a<p class=x/>b"_qs, u"#root(div, \"a\", p[class=x/], \"b\")"_qs},
        {u"<a href=x title='t' HREF='y' disabled>"_qs, u"#root(a[href=x,title=t,disabled=])"_qs},
        {u"<a title=\"&lt;&#65;&gt;\">&amp;</a>"_qs, u"#root(a[title=<A>](\"&\"))"_qs},
        {u"<b>unclosed <i>to the end"_qs, u"#root(b(\"unclosed \", i(\"to the end\")))"_qs},
    };
    for (const auto& c : cases) EXPECT_EQ(parsed(c.html), c.tree) << c.html.toStdString();
}

// Bad references stay as written: D800 is a surrogate, 1114112 is one past the last code point,
// and 4294967296 is 2^32, which would wrap to 0 in 32 bits. Leading zeros do no harm, and a name
// needs its semicolon.
TEST(HTMLParser, DecodesCharacterReferences)
{
    const struct {
        QString text;
        QString decoded;
    } cases[] = {
        {u"&#65;&#x42;&#X43;"_qs, u"ABC"_qs},
        {u"&#xD800;&#1114112;&#4294967296;"_qs, u"&#xD800;&#1114112;&#4294967296;"_qs},
        {u"&foo; &amp &AMP;&Amp;"_qs, u"&foo; &amp &&"_qs},
        {u"&NBSP;a&shy;b"_qs, u"\u00A0ab"_qs},
        {u"&#x1F600;&rarr;&hellip;"_qs, u"\U0001F600\u2192\u2026"_qs},
        {u"&#0;"_qs, QString(QChar(0))},
        {u"&#0000000065;&#12x;"_qs, u"A&#12x;"_qs},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeEntities(c.text), c.decoded) << c.text.toStdString();
}

// The text between the two markers is wanted first, then the content of the body, then the whole
// input. A start marker without an end marker falls back to the body and stays in the result.
TEST(HTMLParser, CutsTheFragmentOutOfAClipboardDocument)
{
    EXPECT_EQ(fragment(u"<html><body>b<!--StartFragment-->in<!--EndFragment-->c</body></html>"), u"in");
    EXPECT_EQ(fragment(u"<html><BODY class='x'>b<!--StartFragment-->in</Body>x"), u"b<!--StartFragment-->in");
    EXPECT_EQ(fragment(u"<body class='x'>all of it"), u"all of it");
    EXPECT_EQ(fragment(u"<!--EndFragment--><!--StartFragment-->x"), u"<!--EndFragment--><!--StartFragment-->x");
    EXPECT_EQ(fragment(u"<body no end"), u"<body no end");
    EXPECT_EQ(fragment(u"no body"), u"no body");
}

// The tokenizer finds exactly what a regular-expression engine finds with the token pattern,
// on random strings made of the characters that matter to it.
TEST(HTMLParser, TokensAreThoseOfTheTokenPattern)
{
    const Regex tokenRx(uR"re(<!--[\s\S]*?-->|<(/?)([a-zA-Z][a-zA-Z0-9:-]*)((?:[^>"']|"[^"]*"|'[^']*')*)>|<![^>]*>)re");
    // The 16 characters hold "<" three times and ">" twice, so tag openings and endings come up
    // often even in short strings.
    const QString alphabet = u"<<<>>!-/\"'ab1 \n:"_qs;
    // A fixed seed, used with a plain remainder instead of a library distribution, gives the same
    // strings on every platform, so a failure can be repeated.
    std::mt19937 random(42);
    for (int round = 0; round < 20000; ++round) {
        QString html;
        const int length = int(random() % 48);
        for (int i = 0; i < length; ++i) html += alphabet[int(random() % alphabet.size())];

        QStringList expected;
        for (const RegexMatch& m : tokenRx.allMatches(html)) {
            // Both sides write a token as location+length, and a tag adds slash, name and
            // attributes: a closing tag b at index 1 reads "1+4 /|b|".
            QString token = QString::number(m.range().location) + u'+' + QString::number(m.range().length);
            // Group 2, the name, takes part only in the tag alternative, so comments and
            // declarations are compared by range alone.
            if (m.tookPart(2)) {
                token += u' ' + html.sliced(m.group(1).location, m.group(1).length) + u'|' +
                         html.sliced(m.group(2).location, m.group(2).length) + u'|' +
                         html.sliced(m.group(3).location, m.group(3).length);
            }
            expected << token;
        }
        QStringList found;
        HTMLTokenizer tokenizer(html);
        while (const auto t = tokenizer.next()) {
            QString token = QString::number(t->range.location) + u'+' + QString::number(t->range.length);
            if (t->kind == HTMLToken::Kind::Tag) {
                token += u' ' + (t->closing ? u"/"_qs : QString()) + u'|' + html.sliced(t->name.location, t->name.length) +
                         u'|' + html.sliced(t->attributes.location, t->attributes.length);
            }
            found << token;
        }
        ASSERT_EQ(found, expected) << html.toStdString();
    }
}

TEST(HTMLParser, DeepNestingStopsAtTheDepthLimitAndKeepsTheText)
{
    // Must stay above Parser::maxDepth, or the count of levels below would equal this number
    // instead of the limit.
    const int depth = 50'000;
    const QString html = u"<div>"_qs.repeated(depth) + u"deep<img src=x>"_qs + u"</div>"_qs.repeated(depth) + u"after"_qs;
    const Tree tree = Parser::parse(html);
    const Node* node = &tree.root();
    qsizetype levels = 0;
    // Follows the first child down and stops at the innermost div that was made, whose first child
    // is the text.
    while (!node->children.empty() && node->children.front()->name == u"div") {
        node = node->children.front();
        ++levels;
    }
    EXPECT_EQ(levels, Parser::maxDepth);
    // Asserted, because the next two lines index both children.
    ASSERT_EQ(node->children.size(), 2u);
    EXPECT_EQ(node->children[0]->text, u"deep");
    EXPECT_EQ(node->children[1]->name, u"img");
    // The closing tags of the elements not made close nothing that was made too early.
    EXPECT_EQ(tree.root().children.size(), 2u);
    EXPECT_EQ(tree.root().children.back()->text, u"after");
}

}  // namespace
}  // namespace scrivlet::HTMLMarkdown
