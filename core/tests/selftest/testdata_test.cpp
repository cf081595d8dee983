/*
 * Builds PDF, PNG, zip and Office files in memory and checks them by reading them back. Archives
 * go through libzip and the image through libpng, while the PDF is followed by its own byte
 * offsets. unzip turns an archive into ordered name and content pairs, entry picks one part from
 * them, and the Office tests search that part for exact XML. The tests share no state, so they can
 * run in any order.
 */
#include "selftest/testdata.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <png.h>
#include <zip.h>

#include <map>
#include <regex>
#include <string>

namespace agendo::testdata {
namespace {

// Every entry of an archive in memory, by name, in order of their index.
std::vector<std::pair<std::string, std::string>> unzip(const std::string& bytes)
{
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads from bytes directly, so the string has
    // to stay alive and unchanged until zip_close.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    EXPECT_NE(archive, nullptr) << zip_error_strerror(&error);
    std::vector<std::pair<std::string, std::string>> entries;
    // The ASSERT macros need a void function, so a failed open is recorded above and an empty list
    // goes back to the caller.
    if (archive == nullptr) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        std::string content(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        // The buffer has the uncompressed size from the entry's stat, so one read has to deliver
        // exactly that many bytes; a short read or an error of -1 fails here.
        EXPECT_EQ(zip_fread(file, content.data(), stat.size), zip_int64_t(stat.size));
        zip_fclose(file);
        entries.emplace_back(stat.name, content);
    }
    zip_close(archive);
    return entries;
}

// Unpacks the whole archive on each call and returns the first entry of that name. A missing name
// records a failure and gives an empty string, so the caller's searches fail too and nothing
// crashes.
std::string entry(const std::string& archive, const std::string& name)
{
    for (const auto& [entry_name, content] : unzip(archive)) {
        if (entry_name == name) return content;
    }
    ADD_FAILURE() << "no entry " << name;
    return {};
}

std::size_t count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    // Moves on by one character after a match, so overlapping matches count: "aa" is found twice
    // in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(Testdata, EscWritesEachAmpersandOnce)
{
    // The ampersand has to be replaced before the angle brackets. Done last, it would turn the new
    // "&lt;" into "&amp;lt;".
    EXPECT_EQ(esc("<>&"), "&lt;&gt;&amp;");
    EXPECT_EQ(esc("a \"b\" 'c'"), "a \"b\" 'c'");
}

TEST(Testdata, PdfLengthCountsTheEscapes)
{
    // The text operators around the string take 31 bytes and "Self-test PDF" 13, which makes 44;
    // the line feed after ET isn't counted. In the second case the five characters of the text
    // grow to eight when escaped, so 31 + 8 gives 39.
    EXPECT_NE(pdf("Self-test PDF").find("<< /Length 44 >>\nstream\nBT /F1 18 Tf 72 720 Td (Self-test PDF) Tj ET\n"),
              std::string::npos);
    // A backslash would otherwise swallow the parenthesis after it and leave the string open.
    EXPECT_NE(pdf(R"(a(b)\)").find(R"(<< /Length 39 >>)" "\nstream\n" R"(BT /F1 18 Tf 72 720 Td (a\(b\)\\) Tj ET)"),
              std::string::npos);
}

TEST(Testdata, PdfCrossReferencePointsAtEachObject)
{
    const std::string file = pdf("Offsets (checked)");
    // The leading line feed keeps the search from matching the end of "startxref"; the + 1 then
    // steps over it to the x.
    const std::size_t xref = file.rfind("\nxref\n") + 1;
    const std::size_t startxref = file.rfind("startxref\n") + 10;
    EXPECT_EQ(std::stoul(file.substr(startxref)), xref);
    for (int object = 1; object <= 5; ++object) {
        // The table starts with "xref\n" and "0 6\n", 9 bytes, followed by entries of exactly 20
        // bytes. Entry 0 is the free one, so object 1 has its entry at xref + 29.
        const std::size_t entry_at = xref + 9 + 20 * std::size_t(object);
        const std::size_t offset = std::stoul(file.substr(entry_at, 10));
        EXPECT_EQ(file.substr(entry_at + 10, 10), " 00000 n \n");
        // Eight characters fit "1 0 obj\n" just while object numbers have a single digit.
        EXPECT_EQ(file.substr(offset, 8), fmt::format("{} 0 obj\n", object));
    }
    EXPECT_TRUE(file.ends_with("%%EOF\n"));
}

TEST(Testdata, PngDecodesToTheFourByFourImage)
{
    const std::string bytes = png();
    png_image image{};
    // libpng checks the version before it reads, so it has to be set first.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    // Has to come after the header is read, which fills in the format of the file, and before
    // PNG_IMAGE_SIZE, which depends on it. With RGBA the buffer is 4 * 4 * 4 = 64 bytes.
    image.format = PNG_FORMAT_RGBA;
    ASSERT_EQ(image.width, 4u);
    ASSERT_EQ(image.height, 4u);
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // Compared as ints so that a failure prints numbers and not characters.
        EXPECT_EQ(std::vector<int>(pixels.begin() + long(i), pixels.begin() + long(i) + 4),
                  (std::vector<int>{15, 95, 99, 255}));
    }
}

TEST(Testdata, ZipHoldsExactlyTheEntries)
{
    EXPECT_EQ(unzip(zip({{"a.txt", "hello"}})), (std::vector<std::pair<std::string, std::string>>{{"a.txt", "hello"}}));
    // An archive without entries still has to open: unzip records a failure when it doesn't.
    EXPECT_TRUE(unzip(zip({})).empty());
}

TEST(Testdata, DocxParagraphPerLine)
{
    // A line break at the end starts no further paragraph, an empty line in the middle counts as
    // one, and an empty text has none.
    const std::map<std::string, std::size_t> paragraphs = {
        {"Self-test document", 1}, {"one\ntwo\n", 2}, {"", 0}, {"one\r\n\nthree", 3}};
    for (const auto& [text, expected] : paragraphs) {
        const std::string document = entry(docx(text), "word/document.xml");
        EXPECT_EQ(count(document, "<w:p>"), expected) << text;
    }
    EXPECT_NE(entry(docx("one\r\n\nthree"), "word/document.xml")
                  .find("<w:body><w:p><w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t></w:t></w:r></w:p>"),
              std::string::npos);
    std::vector<std::string> names;
    for (const auto& [name, content] : unzip(docx("x"))) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
}

TEST(Testdata, PptxSlidePartPerSlide)
{
    // The second slide has no text and still gets a part of its own.
    const std::string archive = pptx({{"Title", "a < b"}, {}});
    std::vector<std::string> names;
    for (const auto& [name, content] : unzip(archive)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"[Content_Types].xml", "ppt/slides/slide1.xml", "ppt/slides/slide2.xml"}));
    EXPECT_NE(entry(archive, "ppt/slides/slide1.xml")
                  .find("<p:txBody><a:p><a:r><a:t>Title</a:t></a:r></a:p><a:p><a:r><a:t>a &lt; b</a:t></a:r></a:p></p:txBody>"),
              std::string::npos);
}

TEST(Testdata, XlsxSharesRepeatedTextsAndKeepsNumbers)
{
    const std::string archive = xlsx("Sheet \"1\"", {{"word", "2.5", "word"}});
    const std::string sheet = entry(archive, "xl/worksheets/sheet1.xml");
    // Both cells with "word" point at shared string 0, while 2.5 is written in place without a
    // string type.
    EXPECT_NE(sheet.find(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1"><v>2.5</v></c><c r="C1" t="s"><v>0</v></c></row>)"),
              std::string::npos);
    const std::string strings = entry(archive, "xl/sharedStrings.xml");
    EXPECT_NE(strings.find(R"(count="1" uniqueCount="1"><si><t>word</t></si></sst>)"), std::string::npos);
    EXPECT_NE(entry(archive, "xl/workbook.xml").find(R"(name="Sheet &quot;1&quot;")"), std::string::npos);
}

TEST(Testdata, XlsxNumbersAreFiniteDecimalsOnly)
{
    // A plain strtod would take the first four as numbers, and 1e999 is beyond the range of a
    // double.
    const std::vector<std::string> texts = {"inf", "nan", "-Infinity", "0x1p3", "1e999", "", "1.", ".5", "-3e2", "7"};
    const std::string sheet = entry(xlsx("s", {texts}), "xl/worksheets/sheet1.xml");
    // The first six are shared strings 0 to 5; the last four stay numbers.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string ref = column_name(i) + "1";
        // A number keeps the spelling it was given, so "1." isn't rewritten as 1 or 1.0.
        const std::string expected = i < 6 ? fmt::format(R"(<c r="{}" t="s"><v>{}</v></c>)", ref, i)
                                           : fmt::format(R"(<c r="{}"><v>{}</v></c>)", ref, texts[i]);
        EXPECT_NE(sheet.find(expected), std::string::npos) << texts[i];
    }
}

// Bijective base 26 the slow way: count up through every name.
TEST(Testdata, ColumnNamesMatchCountingUp)
{
    // The 20000 names reach four letters: AA is index 26, AAA is 702 and AAAA is 18278.
    std::string name = "A";
    for (std::size_t index = 0; index < 20000; ++index) {
        ASSERT_EQ(column_name(index), name) << index;
        // Adds one with carry: each Z at the end turns to A and the letter before it goes up, so
        // AZ becomes BA. When every letter was a Z, another A goes in front and ZZ becomes AAA.
        std::size_t at = name.size();
        while (at > 0 && name[at - 1] == 'Z') name[--at] = 'A';
        if (at == 0) name.insert(name.begin(), 'A');
        else ++name[at - 1];
    }
}

TEST(Testdata, XlsxRowsPastColumnZ)
{
    // The 28 cells have the indexes 0 to 27, and Z is 25, so the last two need two letters.
    std::vector<std::string> row(28, "7");
    const std::string sheet = entry(xlsx("s", {row}), "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find(R"(<c r="Z1"><v>7</v></c><c r="AA1"><v>7</v></c><c r="AB1"><v>7</v></c></row>)"), std::string::npos);
}

}  // namespace
}  // namespace agendo::testdata
