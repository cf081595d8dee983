// Inputs built to find quadratic (or worse) paths and deep recursion in the toolkit's scanners
// and parsers: a table of input generators and what must come out. ctest runs each case in a
// process of its own under a time-out; the processor-time limit below ends a runaway case run by
// hand too.
// Each input is large enough that a quadratic path would take minutes.
#include <scrivlet/block_scanner.h>
#include <scrivlet/html_markdown.h>
#include <scrivlet/html_table_parser.h>
#include <scrivlet/image_references.h>
#include <scrivlet/inline_renderables.h>
#include <scrivlet/link_finder.h>
#include <scrivlet/markdown_table.h>
#include <scrivlet/table_editor.h>

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <sys/time.h>

namespace scrivlet {
namespace {

// Counted in seconds of processor time, not of wall clock, and granted afresh to each case.
constexpr long secondsPerCase = 60;

// A runaway case burns processor time however busy the machine is, while the wall clock of a loaded
// machine under the sanitizers says nothing about it. The default action of the signal it sends
// ends the process.
void limitProcessorTime(long seconds)
{
    // The zeroed it_interval makes the timer fire once instead of repeating.
    itimerval limit{};
    // Zero seconds leaves the whole value at zero, which disarms a running timer; TearDown relies
    // on this.
    limit.it_value.tv_sec = seconds;
    ::setitimer(ITIMER_PROF, &limit, nullptr);
}

QString repeated(QStringView unit, qsizetype times)
{
    QString text;
    // Reserving the full length first avoids growing the text step by step, so building the input
    // stays cheap next to the code under test.
    text.reserve(unit.size() * times);
    for (qsizetype i = 0; i < times; ++i) text += unit;
    return text;
}

qsizetype imagesShown(const QString& text)
{
    // The block scan has to come first because find takes its result, so this count exercises the
    // block scanner as well as the inline one. Renderables of other kinds are left out.
    const auto items = InlineRenderables::find(text, BlockScanner::scan(text));
    return std::count_if(items.begin(), items.end(),
                         [](const InlineRenderable& item) { return std::holds_alternative<InlineRenderable::Image>(item.kind); });
}

// One row of the table: a name, a way to build the input and the checks to run on it.
struct Case {
    const char* name;
    // A function rather than a finished text, so that the large input is built only when its own
    // test runs and not when the table is initialised.
    std::function<QString()> input;
    // Calls the scanner and checks the outcome in one go. An ASSERT_ that fails in here returns
    // from this function only.
    std::function<void(const QString&)> expect;
};

const Case cases[] = {
    // <img tags
    {"ImgUnclosedInline", [] { return repeated(u"<img src=\"a", 50'000); },
     [](const QString& text) { EXPECT_EQ(imagesShown(text), 0); }},
    {"ImgUnclosedReferences", [] { return repeated(u"<img src=\"a", 50'000); },
     [](const QString& text) { EXPECT_TRUE(ImageReferenceScanner::matches(text).empty()); }},
    {"ImgClosedOnOneLine", [] { return repeated(u"<img src=\"a\">", 50'000); },
     [](const QString& text) {
         // Both scanners must find all the images, although they share a single line.
         EXPECT_EQ(imagesShown(text), 50'000);
         EXPECT_EQ(ImageReferenceScanner::matches(text).size(), 50'000u);
     }},
    {"ImgAttributesBeforeLateSource", [] { return repeated(u"<img x ", 50'000) + u"src=\"a\">"_qs; },
     [](const QString& text) {
         // The text has 50,000 openings but only one closing >, at the very end, so just one tag
         // is ever completed.
         EXPECT_EQ(imagesShown(text), 1);
         EXPECT_EQ(ImageReferenceScanner::matches(text).size(), 1u);
     }},
    // links
    {"LinkOpenBrackets", [] { return repeated(u"[", 100'000); },
     [](const QString& text) { EXPECT_EQ(LinkFinder::link(text, text.size() / 2), std::nullopt); }},
    {"LinkNestedBracketsThenOneLink", [] { return repeated(u"[a", 50'000) + u"](x)"_qs; },
     [](const QString& text) {
         // The caret sits just before the final parenthesis, inside the only complete link.
         const auto link = LinkFinder::link(text, text.size() - 1);
         ASSERT_TRUE(link);
         EXPECT_EQ(link->target, u"x"_qs);
         // Only the innermost bracket pairs with the destination: the link is the last six
         // characters, [a](x), and the 49,999 brackets before it stay plain text.
         EXPECT_EQ(link->range, (Range{text.size() - 6, 6}));
     }},
    {"LinkUnclosedDestinations", [] { return repeated(u"[a](", 50'000); },
     [](const QString& text) { EXPECT_EQ(LinkFinder::link(text, text.size() / 2), std::nullopt); }},
    {"LinkUnclosedAutolinks", [] { return repeated(u"<http://", 50'000); },
     [](const QString& text) { EXPECT_EQ(LinkFinder::link(text, text.size() / 2), std::nullopt); }},
    // Markdown tables
    {"TableWideHeader", [] {
         // Three lines of 20,000 cells: header, delimiter row and one body row.
         return u"|"_qs + repeated(u" h |", 20'000) + u"\n|"_qs + repeated(u"---|", 20'000) + u"\n|"_qs + repeated(u" c |", 20'000);
     },
     [](const QString& text) {
         const auto table = MarkdownTable::parse(text);
         ASSERT_TRUE(table);
         EXPECT_EQ(table->columnCount(), 20'000);
         // Formatting pads the cells and parsing trims them again, so the round trip must give an
         // equal table.
         EXPECT_EQ(MarkdownTable::parse(table->formatted()), table);
     }},
    {"TableManyRows", [] { return u"| a | b |\n|---|---|\n"_qs + repeated(u"| 1 | 2 |\n", 100'000); },
     [](const QString& text) {
         // Three characters before the end is just after the 2 of the last row, ahead of its
         // closing pipe and line break.
         const auto location = TableEditor::locate(text, text.size() - 3);
         ASSERT_TRUE(location);
         // Row 0 is the header, so the last of 100,000 body rows has number 100,000, while
         // rows.size() leaves the header out.
         EXPECT_EQ(location->row, 100'000);
         EXPECT_EQ(location->table.rows.size(), 100'000u);
     }},
    {"TableEscapedPipes", [] { return repeated(u"\\|", 100'000); },
     [](const QString& text) {
         // A backslash stands before each pipe, so none of them separates cells and the whole text
         // is one cell.
         EXPECT_FALSE(MarkdownTable::hasUnescapedPipe(text));
         EXPECT_EQ(MarkdownTable::splitRow(text).size(), 1u);
     }},
    {"TableOnlyPipes", [] { return repeated(u"|", 200'000); },
     [](const QString& text) {
         // The first and last pipes are the row's borders, so 200,000 pipes enclose 199,999 empty
         // cells.
         EXPECT_TRUE(MarkdownTable::looksLikeRow(text));
         EXPECT_EQ(MarkdownTable::splitRow(text).size(), 199'999u);
     }},
    {"TableUnclosedQuoteInDelimitedText", [] { return u"a,\""_qs + repeated(u"b,", 100'000); },
     [](const QString& text) { EXPECT_EQ(MarkdownTable::parseDelimited(text, u',').size(), 1u); }},
    // pasted HTML
    {"HtmlDeepNesting", [] { return repeated(u"<div><span>", 50'000) + u"deep"_qs; },
     [](const QString& text) { EXPECT_EQ(HTMLMarkdown::convert(text).markdown, u"deep"_qs); }},
    {"HtmlDeepLists", [] { return repeated(u"<ul><li>", 1'000) + u"x"_qs; },
     [](const QString& text) {
         // Only the end is compared, because the innermost item follows the output of 999 outer
         // lists. A failure prints the last 40 characters for the same reason.
         const QString markdown = HTMLMarkdown::convert(text).markdown;
         EXPECT_TRUE(markdown.endsWith(u"- x"_qs)) << markdown.right(40).toStdString();
     }},
    {"HtmlUnclosedTags", [] { return repeated(u"<a '", 100'000); },
     [](const QString& text) { EXPECT_EQ(HTMLMarkdown::convert(text).markdown.count(u"a '"), 100'000); }},
    {"HtmlUnclosedComment", [] { return u"<!--"_qs + repeated(u"a", 1'000'000); },
     [](const QString& text) { EXPECT_TRUE(HTMLMarkdown::convert(text).images.empty()); }},
    {"HtmlNestedTables", [] { return repeated(u"<table><tr><td>", 10'000) + u"x"_qs + repeated(u"</td></tr></table>", 10'000); },
     [](const QString& text) {
         const auto rows = HTMLTableParser::rows(text);
         ASSERT_TRUE(rows);
         EXPECT_FALSE(HTMLMarkdown::convert(text).markdown.isEmpty());
     }},
    {"HtmlManyImages", [] { return repeated(u"<img src=\"a.png\">", 100'000); },
     [](const QString& text) { EXPECT_EQ(HTMLMarkdown::convert(text).images.size(), 100'000u); }},
    // U+0000 everywhere
    {"NulCharacters", [] { return repeated(QStringView(u"\0[|<img \0", 9), 50'000); },
     [](const QString& text) {
         // The unit is given with its length, 9, because it starts with U+0000 and would be cut to
         // nothing if measured up to its terminator.
         EXPECT_EQ(imagesShown(text), 0);
         EXPECT_EQ(LinkFinder::link(text, text.size() / 2), std::nullopt);
         EXPECT_TRUE(MarkdownTable::looksLikeRow(text));
         // The result is not compared; the case only requires that the conversion comes back.
         HTMLMarkdown::convert(text);
     }},
};

// GoogleTest finds this overload through the type's namespace and prints the name instead of the
// raw bytes of the two functions.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Wraps each case in its own time budget. SetUp arms the timer anew, so cases run by hand in one
// process do not add up, and TearDown disarms it so that nothing fires between them.
class Pathological : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { limitProcessorTime(secondsPerCase); }
    void TearDown() override { limitProcessorTime(0); }
};

TEST_P(Pathological, FinishesWithTheExpectedResult)
{
    // The input is built after SetUp, so its construction counts towards the limit too.
    const QString input = GetParam().input();
    GetParam().expect(input);
}

// The case name becomes the end of the test name, as in
// Inputs/Pathological.FinishesWithTheExpectedResult/NulCharacters. GoogleTest therefore needs the
// names to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Inputs, Pathological, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace scrivlet
