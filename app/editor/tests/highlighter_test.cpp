/*
 * Checks which formats the syntax highlighter leaves on a document and whether its palettes can be
 * read. A text is put in a document, scanned into blocks and highlighted over a range of lines;
 * the formats are then read back by line and column, both counted from 0. The scan must describe
 * the text the document holds, so after an edit the document is scanned again before it is
 * highlighted again. The palette cases need no document and work on the colour values alone.
 */
#include "editor/syntax_highlighter.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace agendo::ui {
namespace {

using scrivlet::BlockScanner;

// The format the highlighter left at one character; empty when none.
QTextCharFormat formatAt(const QTextDocument& document, int line, int column)
{
    // Highlighting sits in the block layout's format ranges and not in the document's own
    // character formats. A range ends before start + length. The line must exist, as an invalid
    // block has no layout.
    for (const QTextLayout::FormatRange& range : document.findBlockByNumber(line).layout()->formats())
        if (column >= range.start && column < range.start + range.length) return range.format;
    return {};
}

struct Highlighted {
    QTextDocument document;
    SyntaxHighlighter highlighter;

    explicit Highlighted(const QString& text, std::function<bool(const QString&)> imageExists = {})
    {
        document.setPlainText(text);
        // The highlighter asks this callback while it runs, so it is set before highlight().
        highlighter.imageExists = std::move(imageExists);
        highlighter.highlight(document, BlockScanner::scan(text), {0, 1000});
    }
    QTextCharFormat at(int line, int column) const { return formatAt(document, line, column); }
    QColor colourAt(int line, int column) const
    {
        QTextCharFormat format = at(line, column);
        // A format with no foreground would answer with the default brush, which is black; an
        // invalid colour keeps "not coloured" apart from black and equals what Role::None gives.
        return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor();
    }
    bool boldAt(int line, int column) const { return at(line, column).fontWeight() == QFont::Bold; }
};

enum class Role { None, Marker, Heading, List, Quote, Link, Url, FrontMatter, Html, Math, Code, Secondary, Indigo, Teal };

// Turns the role in a table row into a colour of the light palette, which a highlighter with no
// palette set is expected to use.
QColor colourOf(Role role)
{
    HighlightPalette p = HighlightPalette::light();
    switch (role) {
    case Role::None: return {};
    case Role::Marker: return p.marker;
    case Role::Heading: return p.heading;
    case Role::List: return p.list;
    case Role::Quote: return p.quote;
    case Role::Link: return p.link;
    case Role::Url: return p.url;
    case Role::FrontMatter: return p.frontMatter;
    case Role::Html: return p.html;
    case Role::Math: return p.math;
    case Role::Code: return p.code;
    case Role::Secondary: return p.secondary;
    case Role::Indigo: return p.fence[1];
    case Role::Teal: return p.fence[0];
    }
    return {};
}

struct ColourCase {
    const char* text;
    int line;
    int column;
    Role colour;
    bool bold;
};

TEST(SyntaxHighlighter, ColoursEachConstructLikeTheTableSays)
{
    // Several neighbouring rows mark a border: six hashes are a heading and seven are plain text;
    // [!warning] makes the quote bold and [!aside] does not; "12x4" completes a link where "wxyz",
    // without a digit, does not. In "> [!warning] careful" column 14 is the "a" of "careful", past
    // the bracket at 11. Inside a fence the language picks the colour: json indigo, mermaid teal,
    // none secondary.
    const ColourCase cases[] = {
        {"# Title", 0, 0, Role::Marker, true},
        {"# Title", 0, 3, Role::Heading, true},
        {"###### Six", 0, 8, Role::Heading, true},
        {"####### Seven", 0, 9, Role::None, false},
        {"#hashtag", 0, 2, Role::None, false},
        {"- - -", 0, 0, Role::Marker, false},
        {"***", 0, 1, Role::Marker, false},
        {"---\ntitle: x\n---\n", 0, 0, Role::FrontMatter, false},
        {"---\ntitle: x\n---\n", 2, 1, Role::FrontMatter, false},
        {"[ref]: https://x.org", 0, 1, Role::Url, false},
        {"[ref]: https://x.org", 0, 8, Role::Link, false},
        {"> quoted", 0, 4, Role::Quote, false},
        {"> quoted", 0, 0, Role::Marker, false},
        {"> [!warning] careful", 0, 14, Role::Quote, true},
        {"> [!aside] plain", 0, 12, Role::Quote, false},
        {"- [x] done", 0, 0, Role::List, false},
        {"- [x] done", 0, 3, Role::List, false},
        {"- [x] done", 0, 7, Role::Secondary, false},
        {"- [ ] open", 0, 7, Role::None, false},
        {"12. item", 0, 1, Role::List, false},
        {"| a | b |", 0, 0, Role::Marker, false},
        {"| a | b |", 0, 2, Role::None, false},
        {"| a |\n|---|", 1, 2, Role::Marker, false},
        {"a `code` b", 0, 4, Role::Code, false},
        {"a `code` b", 0, 2, Role::Marker, false},
        {"see [text](http://x.org)", 0, 6, Role::Link, false},
        {"see [text](http://x.org)", 0, 12, Role::Url, false},
        {"see [text](http://x.org)", 0, 4, Role::Marker, false},
        {"go to https://x.org now", 0, 8, Role::Link, false},
        {"fix FEAT-12 now", 0, 5, Role::Link, true},
        {"fix FEAT-ab-cd-12x4 now", 0, 5, Role::Link, true},
        {"fix FEAT-ab-cd-wxyz now", 0, 5, Role::None, false},
        {"note[^1]", 0, 5, Role::Link, false},
        {"a <br/> b", 0, 3, Role::Html, false},
        {"so $x+1$ ok", 0, 4, Role::Math, false},
        {"costs $5 and $6", 0, 7, Role::None, false},
        {"```json\n{}\n```", 1, 0, Role::Indigo, false},
        {"```mermaid\ngraph\n```", 1, 0, Role::Teal, false},
        {"```\nplain\n```", 1, 0, Role::Secondary, false},
        {"```json\n{}\n```", 0, 0, Role::Marker, false},
        {"```json\n{}\n```", 2, 0, Role::Marker, false},
    };
    for (const ColourCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.text << " @" << c.line << ":" << c.column);
        Highlighted h(QString::fromUtf8(c.text));
        EXPECT_EQ(h.colourAt(c.line, c.column), colourOf(c.colour));
        EXPECT_EQ(h.boldAt(c.line, c.column), c.bold);
    }
}

TEST(SyntaxHighlighter, FontsOfEmphasisAndCode)
{
    Highlighted italicInBold("**bold *both* bold**");
    // Column 9 is inside "both", where the two styles add up; column 3 is in the bold part alone.
    EXPECT_EQ(italicInBold.at(0, 9).font().italic(), true);
    EXPECT_EQ(italicInBold.boldAt(0, 9), true);
    EXPECT_EQ(italicInBold.at(0, 3).font().italic(), false);

    Highlighted boldInCode("`**not bold**`");
    // Asterisks within code are plain characters: the word keeps its normal weight and gets the
    // code font.
    EXPECT_FALSE(boldInCode.boldAt(0, 4));
    EXPECT_EQ(boldInCode.at(0, 4).font().family(), boldInCode.highlighter.codeFont().family());

    Highlighted codeInBold("**a `c` b**");
    // Column 2 is the "a" ahead of the code, and it is expected not to be bold although it stands
    // between the asterisks.
    EXPECT_FALSE(codeInBold.boldAt(0, 2));

    Highlighted strike("~~gone~~");
    EXPECT_TRUE(strike.at(0, 3).fontStrikeOut());
    EXPECT_EQ(strike.colourAt(0, 0), colourOf(Role::Marker));
}

TEST(SyntaxHighlighter, MarksMissingImagesOnlyWithACallback)
{
    auto exists = [](const QString& path) { return path == QLatin1String("here.png"); };
    Highlighted marked("![a](gone.png) ![b](here.png) <img src=\"lost.png\">", exists);
    // Columns 6, 21 and 41 are each the second character of a path: gone.png starts at 5, here.png
    // at 20 and lost.png at 40.
    EXPECT_EQ(marked.at(0, 6).underlineStyle(), QTextCharFormat::DotLine);
    EXPECT_EQ(marked.at(0, 21).underlineStyle(), QTextCharFormat::NoUnderline);
    EXPECT_EQ(marked.at(0, 41).underlineStyle(), QTextCharFormat::DotLine);

    Highlighted unchecked("![a](gone.png)");
    EXPECT_EQ(unchecked.at(0, 6).underlineStyle(), QTextCharFormat::NoUnderline);
}

TEST(SyntaxHighlighter, RestylesOnlyTheLinesAskedFor)
{
    QString text = QStringLiteral("# one\n# two\n# three");
    QTextDocument document;
    document.setPlainText(text);
    SyntaxHighlighter highlighter;
    // The range names the first and the last line, both included, so {1, 1} styles the middle
    // heading alone.
    highlighter.highlight(document, BlockScanner::scan(text), {1, 1});
    EXPECT_TRUE(formatAt(document, 0, 2).isEmpty());
    EXPECT_EQ(formatAt(document, 1, 2).fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatAt(document, 2, 2).isEmpty());

    // A line that stops being a heading loses its old formats.
    QTextCursor(document.findBlockByNumber(1)).deleteChar();
    // Deleting the "#" leaves " two"; the old scan would still call the line a heading, so a new
    // one is made from the current text.
    highlighter.highlight(document, BlockScanner::scan(document.toPlainText()), {1, 1});
    EXPECT_TRUE(formatAt(document, 1, 2).isEmpty());

    QTextDocument empty;
    // These two calls have no expectation: it is enough that a range past the last line is
    // accepted, on an empty document and on one of three lines.
    highlighter.highlight(empty, BlockScanner::scan(QString()), {0, 5});
    highlighter.highlight(document, BlockScanner::scan(document.toPlainText()), {7, 9});
}

TEST(SyntaxHighlighter, DarkPaletteGivesDarkValues)
{
    QPalette dark;
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Text, Qt::white);
    // The scheme is told from the palette passed in, here by its base and text colours; the
    // heading colour alone stands for the whole result.
    EXPECT_EQ(HighlightPalette::forPalette(dark).heading, HighlightPalette::dark().heading);
    QPalette light;
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    EXPECT_EQ(HighlightPalette::forPalette(light).heading, HighlightPalette::light().heading);
}

// A colour with alpha as it shows drawn over an opaque one.
QColor over(const QColor& top, const QColor& below)
{
    // The alpha weighs each channel: white at 0.5 over black gives 0.5, and at 0 only the lower
    // colour is left.
    double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)),
                            float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

// WCAG contrast of a colour, alpha composited, on an opaque background.
double contrast(const QColor& colour, const QColor& background)
{
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    double a = luminance(over(colour, background));
    double b = luminance(background);
    // The lighter of the two goes on top, so the ratio is at least 1 whichever colour is the text:
    // black on white gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Each colour text is drawn in reads at 4.5:1 on the text backgrounds of its scheme and on the code
// background over them; the missing-image underline, a mark and no text, at 3:1. The fence colours
// keep the hues of the system colours they are named after.
TEST(SyntaxHighlighter, EveryColourReadsOnItsBackground)
{
    struct Scheme {
        const char* name;
        HighlightPalette palette;
        std::vector<QColor> bases;
    };
    const Scheme schemes[] = {{"light", HighlightPalette::light(), {QColor(0xffffff), QColor(0xfcfcfc)}},
                              {"dark", HighlightPalette::dark(), {QColor(0x1e1e1e), QColor(0x2d2d2d)}}};
    // Listed by hand, so a new text colour in the palette is checked only once it is added here.
    const std::pair<const char*, QColor HighlightPalette::*> textColours[] = {
        {"text", &HighlightPalette::text},         {"marker", &HighlightPalette::marker},
        {"heading", &HighlightPalette::heading},   {"code", &HighlightPalette::code},
        {"list", &HighlightPalette::list},         {"quote", &HighlightPalette::quote},
        {"link", &HighlightPalette::link},         {"url", &HighlightPalette::url},
        {"frontMatter", &HighlightPalette::frontMatter}, {"html", &HighlightPalette::html},
        {"math", &HighlightPalette::math},         {"secondary", &HighlightPalette::secondary}};
    // teal, indigo, brown, green, pink, cyan, mint
    const int fenceHues[] = {189, 241, 34, 135, 349, 198, 177};

    for (const Scheme& scheme : schemes) {
        const HighlightPalette& p = scheme.palette;
        std::vector<std::pair<std::string, QColor>> colours;
        for (const auto& [name, member] : textColours) colours.emplace_back(name, p.*member);
        for (size_t i = 0; i < p.fence.size(); ++i) colours.emplace_back("fence " + std::to_string(i), p.fence[i]);
        for (const QColor& base : scheme.bases) {
            // With alpha in the code background, what lies behind the text depends on the base, so
            // both the bare base and the blend are tried.
            for (const QColor& background : {base, over(p.codeBackground, base)}) {
                SCOPED_TRACE(std::string(scheme.name) + " on " + background.name().toStdString());
                for (const auto& [name, colour] : colours)
                    EXPECT_GE(contrast(colour, background), 4.5) << name << " " << colour.name(QColor::HexArgb).toStdString();
                EXPECT_GE(contrast(p.missingImage, background), 3.0);
            }
        }
        // fenceHues has seven entries, so the palette may hold no more fence colours than that.
        // Hues are in degrees, and the highest, 349, with its tolerance of 3 stays clear of the
        // wrap at 360.
        for (size_t i = 0; i < p.fence.size(); ++i)
            EXPECT_NEAR(p.fence[i].hslHue(), fenceHues[i], 3) << scheme.name << " fence " << i;
    }
}

}  // namespace
}  // namespace agendo::ui
