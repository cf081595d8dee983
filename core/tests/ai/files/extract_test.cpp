/*
 * Checks how `extract_file` turns files of many kinds into text, images, PDF data, zip listings or
 * a refusal message, and tests the functions beside it that read zip entries, cut text and
 * describe results. Tests that need files write them into their own `TempFolder`, so none leans on
 * another. Helpers build PDF and Office parts by hand and reduce a result to one string. Expected
 * messages are compared whole, so a change to their wording, or to a limit named in them, has to
 * be made here too.
 */
#include "ai/files/extract.h"

#include "ai/files/capped_text.h"
#include "base/error.h"
#include "base/utf8.h"
#include "fixtures.h"
#include "zip_fixtures.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <libheif/heif.h>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace agendo::ai::extract {
namespace {

using test::TempFolder;
using test::write_zip;

// Gives one string for whatever came out, so that a refusal where text was expected shows its
// message in the failed comparison. An image, a PDF or a zip gives the fixed words at the end.
std::string text_of(const Extracted& extracted)
{
    if (const auto* text = std::get_if<Extracted::Text>(&extracted.content)) return text->text;
    if (const auto* no = std::get_if<Extracted::Unsupported>(&extracted.content)) return "unsupported: " + no->message;
    return "(not text)";
}

std::string unsupported(const Extracted& extracted)
{
    const auto* no = std::get_if<Extracted::Unsupported>(&extracted.content);
    return no != nullptr ? no->message : "(supported)";
}

// A two-page PDF with its cross-reference table worked out as it is written.
std::string two_page_pdf()
{
    // An object's number is its place in this list plus one, and the references are written out by
    // hand: pages 3 and 5, their streams 4 and 6, the font 7. Inserting or moving an object means
    // changing those numbers.
    std::vector<std::string> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>",
    };
    const auto page = [](int contents) {
        return fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /Font << /F1 7 0 R >> "
                           ">> /Contents {} 0 R >>",
                           contents);
    };
    const auto stream = [](std::string_view text) {
        const std::string body = fmt::format("BT /F1 12 Tf 20 100 Td ({}) Tj ET", text);
        return fmt::format("<< /Length {} >>\nstream\n{}\nendstream", body.size(), body);
    };
    objects.push_back(page(4));
    objects.push_back(stream("First page"));
    objects.push_back(page(6));
    objects.push_back(stream("Second page"));
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it points at the object's first byte: 9 for
        // object 1, right after the 9-byte header line.
        offsets.push_back(pdf.size());
        pdf += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
    }
    const std::size_t xref = pdf.size();
    pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
    // A cross-reference entry is exactly 20 bytes, so the space before the line break has to stay:
    // 10 digits, a space, 5 digits, a space, the letter, a space and the newline.
    for (const std::size_t offset : offsets) pdf += fmt::format("{:010} 00000 n \n", offset);
    pdf += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
    return pdf;
}

std::string word_document(const std::vector<std::string>& paragraphs)
{
    std::string body;
    for (const std::string& p : paragraphs) body += "<w:p><w:r><w:t xml:space=\"preserve\">" + p + "</w:t></w:r></w:p>";
    return "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body>" + body + "</w:body></w:document>";
}

std::string slide(const std::string& paragraphs)
{
    return "<p:sld xmlns:p=\"urn:p\" xmlns:a=\"urn:a\"><p:txBody>" + paragraphs + "</p:txBody></p:sld>";
}

TEST(Extract, FilesByExtension)
{
    const TempFolder dir;
    const std::string log(3 * 1048576, 'x');
    // The two bytes of "é" sit at offsets 1048575 and 1048576, so the limit of 1048576 bytes keeps
    // the first and loses the second. The file is still 3145728 bytes long, which is the 3.0 MB in
    // the notice.
    dir.put("app.log", log.substr(0, 1048575) + "\xC3\xA9" + log.substr(1048577));
    dir.put("exact.txt", std::string(1048576, 'y'));
    dir.put("NOTES", "plain notes\n");
    // The length is given because the string would otherwise end at its zero byte. Neither this
    // name nor `NOTES` has an extension, so the content has to tell them apart.
    dir.put("BINARY", std::string("a\0b", 3));
    dir.put("PHOTO.JPG", "\xFF\xD8\xFF");
    dir.put("report.doc", std::string(2048, 'd'));
    dir.put("bad.txt", "ok \xFF end");

    // The cut "é" is dropped, not shown broken.
    EXPECT_EQ(text_of(extract_file(dir.path() / "app.log")),
              std::string(1048575, 'x') + "\n\n[Truncated: app.log is 3.0 MB; only the first 1 MB is shown.]");
    EXPECT_EQ(text_of(extract_file(dir.path() / "exact.txt")), std::string(1048576, 'y'));
    EXPECT_EQ(text_of(extract_file(dir.path() / "NOTES")), "plain notes\n");
    EXPECT_EQ(unsupported(extract_file(dir.path() / "BINARY")), "BINARY (3 bytes) is a file type the assistant can't read.");
    EXPECT_EQ(extract_file(dir.path() / "PHOTO.JPG"), (Extracted{Extracted::Image{"image/jpeg", "\xFF\xD8\xFF"}}));
    EXPECT_EQ(unsupported(extract_file(dir.path() / "report.doc")),
              "report.doc (2.0 KB) is a legacy binary Office file. This format is not supported; ask the user for a "
              ".docx, .xlsx or .pptx copy.");
    EXPECT_EQ(text_of(extract_file(dir.path() / "bad.txt")), "ok \uFFFD end");
    EXPECT_EQ(unsupported(extract_file(dir.path() / "missing.txt")),
              "missing.txt couldn't be read: No such file or directory");
    EXPECT_EQ(unsupported(extract_file(dir.path())),
              dir.path().filename().string() + " couldn't be read: Is a directory");
}

// A 2 GB sparse file is refused by its size alone: no reader reads more than
// its limit (1 MB for text, 20 MB for images, 64 MB for PDFs, a zip's directory).
TEST(Extract, HugeSparseFilesAreRefusedBySize)
{
    const TempFolder dir;
    const auto sparse = [&](const std::string& name) {
        const std::filesystem::path path = dir.path() / name;
        std::ofstream(path).close();
        std::filesystem::resize_file(path, 2'147'483'648ull);
        return path;
    };
    struct Case {
        const char* name;
        const char* message;
    };
    for (const Case& c : std::vector<Case>{
             {"huge.bin", "huge.bin (2048.0 MB) is a file type the assistant can't read."},
             {"huge.png", "huge.png (2048.0 MB) is too large for the assistant to read (the limit is 20.0 MB)."},
             {"huge.svg", "huge.svg (2048.0 MB) is too large for the assistant to read (the limit is 20.0 MB)."},
             {"huge.heic", "huge.heic (2048.0 MB) is too large for the assistant to read (the limit is 20.0 MB)."},
             {"huge.pdf", "huge.pdf (2048.0 MB) is too large for the assistant to read (the limit is 64.0 MB)."},
             {"huge.zip", "huge.zip (2048.0 MB) is too large for the assistant to read (the limit is 1024.0 MB)."},
             {"huge.xlsx", "huge.xlsx (2048.0 MB) is too large for the assistant to read (the limit is 1024.0 MB)."},
         })
        EXPECT_EQ(unsupported(extract_file(sparse(c.name))), c.message);
    // A log is not refused for its size: its first 1 MB is read and the notice added. That
    // megabyte is all zero bytes and still counts as text, unlike the `BINARY` file above, which
    // has no extension.
    const std::string log = text_of(extract_file(sparse("huge.log")));
    EXPECT_EQ(log.size(), 1048576 + std::string_view("\n\n[Truncated: huge.log is 2048.0 MB; only the first 1 MB is shown.]").size());
}

// 10,000 entries of 1 MB zeros at 1000:1: the directory alone refuses it, before anything is unpacked.
TEST(Extract, ZipBombIsRefusedFromItsDirectory)
{
    const TempFolder dir;
    // 10,000 entries are just within the limit on files, so it is the unpacked total, 10,000 × 1
    // MB against 1024 MB, that refuses this one. In `many.zip` it is the other way round: 10,001
    // entries of 10 bytes are about 100 KB, and only the count is too high.
    test::write_zip_bomb(dir.path() / "bomb.zip", 10'000, 1 << 20);
    std::filesystem::copy_file(dir.path() / "bomb.zip", dir.path() / "bomb.xlsx");
    EXPECT_LT(std::filesystem::file_size(dir.path() / "bomb.zip"), 20u << 20);
    EXPECT_EQ(unsupported(extract_file(dir.path() / "bomb.zip")),
              "bomb.zip unpacks to 10000.0 MB, too much for the assistant to read (the limit is 1024.0 MB).");
    EXPECT_EQ(unsupported(extract_file(dir.path() / "bomb.xlsx")),
              "bomb.xlsx unpacks to 10000.0 MB, too much for the assistant to read (the limit is 1024.0 MB).");
    const AgendoError error = test::caught([&] { zip_read(dir.path() / "bomb.zip", "xl/worksheets/sheet1.xml"); });
    EXPECT_EQ(error.msg(), "bomb.zip unpacks to 10000.0 MB, too much for the assistant to read (the limit is 1024.0 MB).");

    test::write_zip_bomb(dir.path() / "many.zip", 10'001, 10);
    EXPECT_EQ(unsupported(extract_file(dir.path() / "many.zip")),
              "many.zip holds 10001 files, too many for the assistant to read (the limit is 10000).");
}

TEST(Extract, ZipListingAndEntries)
{
    const TempFolder dir;
    write_zip(dir.path() / "x.zip", {{"docs/", ""}, {"docs/a.txt", "hello"}});
    const Extracted listed = extract_file(dir.path() / "x.zip");
    EXPECT_EQ(listed, (Extracted{Extracted::Zip{{{"docs/a.txt", 5}}}}));
    EXPECT_EQ(describe_as_text("x.zip", listed),
              "x.zip is a zip file with 1 files. Read a text file inside with read_attachment(\"<zip path>!<file "
              "inside>\"):\n- docs/a.txt (5 bytes)\n");

    const std::string big(2 << 20, 't');
    const std::string exact(1 << 20, 'e');
    // `big.txt` is twice the limit and is cut to its first 1 MB; `exact.txt` is just 1 MB and must
    // come back without a notice. `bin` needs its length given to keep its zero byte.
    write_zip(dir.path() / "logs.zip", {{"big.txt", big}, {"exact.txt", exact}, {"bin", std::string("a\0", 2)}});
    const auto zip = dir.path() / "logs.zip";
    EXPECT_EQ(zip_read(zip, "big.txt"), std::string(1 << 20, 't') + "\n\n[Truncated at 1 MB.]");
    EXPECT_EQ(zip_read(zip, "exact.txt"), exact);
    EXPECT_EQ(test::caught([&] { zip_read(zip, "nope.txt"); }).msg(), "“nope.txt” isn't in the zip file.");
    EXPECT_EQ(test::caught([&] { zip_read(zip, "bin"); }).msg(), "“bin” isn't a text file.");

    dir.put("broken.zip", "not a zip at all");
    EXPECT_EQ(unsupported(extract_file(dir.path() / "broken.zip")), "broken.zip isn't a readable zip file: Not a zip archive");
    dir.put("broken.docx", "not a zip at all");
    EXPECT_EQ(unsupported(extract_file(dir.path() / "broken.docx")), "broken.docx couldn't be read: Not a zip archive");
}

TEST(Extract, WordParagraphsBreaksAndTabs)
{
    const TempFolder dir;
    // Covers what can stand between the letters: entities are decoded, a tab and a break become
    // `\t` and `\n`, the empty paragraph keeps its blank line, and `w:instrText` is left out
    // because it holds a field's instruction, not visible text.
    const std::string document =
        "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:body>"
        "<w:p><w:r><w:t>One &amp; &#x263A;</w:t><w:tab/><w:t>two</w:t></w:r></w:p>"
        "<w:p></w:p>"
        "<w:p><w:r><w:t>line</w:t><w:br/><w:t>break</w:t></w:r><w:r><w:instrText>hidden</w:instrText></w:r></w:p>"
        "</w:body></w:document>";
    write_zip(dir.path() / "a.docx", {{"word/document.xml", document}});
    EXPECT_EQ(text_of(extract_file(dir.path() / "a.docx")), "One & \u263A\ttwo\n\nline\nbreak");

    write_zip(dir.path() / "empty.docx", {{"other.xml", "<x/>"}});
    EXPECT_EQ(unsupported(extract_file(dir.path() / "empty.docx")), "empty.docx couldn't be read: word/document.xml is missing");
}

// Neither an external entity nor an entity bomb is expanded: a DTD ends the part.
TEST(Extract, WordPartWithADtdIsNotExpanded)
{
    const TempFolder dir;
    // Expanded, `&c;` would give 8 × 10 × 10 = 800 letters and `&x;` the contents of a local file.
    // Both stand in the only paragraph, so an empty result shows that neither was put in.
    const std::string document =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file:///etc/passwd\">"
        "<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<w:document xmlns:w=\"urn:w\"><w:body><w:p><w:r><w:t>&x;&c;</w:t></w:r></w:p></w:body></w:document>";
    write_zip(dir.path() / "trick.docx", {{"word/document.xml", document}});
    EXPECT_EQ(text_of(extract_file(dir.path() / "trick.docx")), "");
}

// The cut lands between characters even when the cap falls inside one.
TEST(Extract, OfficeTextIsCappedWithANotice)
{
    const TempFolder dir;
    // A paragraph is 1 + 200 × 2 = 401 bytes, 402 with its line break. 2608 of them fill 1,048,416
    // bytes, leaving 160 for the next one, whose characters end at odd offsets: the cap falls
    // inside an "é" and 159 bytes are kept.
    std::string paragraph = "a";
    for (int i = 0; i < 200; ++i) paragraph += "\xC3\xA9";
    const std::vector<std::string> paragraphs(3000, paragraph);
    write_zip(dir.path() / "long.docx", {{"word/document.xml", word_document(paragraphs)}});
    const std::string text = text_of(extract_file(dir.path() / "long.docx"));
    const std::string notice = "\n\n[Truncated: long.docx has more text; only the first 1 MB is shown.]";
    // Has to end the test on failure: with a text shorter than the notice, the subtraction below
    // would wrap round.
    ASSERT_TRUE(text.ends_with(notice));
    const std::string_view body = std::string_view(text).substr(0, text.size() - notice.size());
    EXPECT_LE(body.size(), 1u << 20);
    EXPECT_GE(body.size(), (1u << 20) - 1);
    EXPECT_TRUE(utf8::is_valid(body));
}

TEST(Extract, CutAtCharAgreesWithAReferenceAtEveryCap)
{
    // Characters of 1, 2, 3, 4, 1 and 2 bytes, 13 in all, so the allowed cuts are 0, 1, 3, 6, 10,
    // 11 and 13. A cap of 9 falls inside the four-byte one and must give 6; the loop also tries
    // 14, one past the end.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\xC3\xA9";
    for (std::size_t cap = 0; cap <= text.size() + 1; ++cap) {
        std::size_t expected = 0;  // the longest valid prefix that fits
        for (std::size_t n = 0; n <= std::min(cap, text.size()); ++n)
            if (utf8::is_valid(text.substr(0, n))) expected = n;
        EXPECT_EQ(cut_at_char(text, cap).size(), expected) << cap;
    }
}

TEST(Extract, SlidesInNumberOrderWithoutEmptyParagraphs)
{
    const TempFolder dir;
    // Sorted as text, `slide10` would come before `slide2`; the expected order is 1, 2, 10.
    // Headings count the slides instead of repeating file numbers, so slide 10 is headed 3. The
    // `.rels` entry is no slide, the paragraph of two spaces is dropped, and the empty slide keeps
    // its heading.
    write_zip(dir.path() / "deck.pptx",
              {{"ppt/slides/slide10.xml", slide("<a:p><a:r><a:t>ten</a:t></a:r></a:p>")},
               {"ppt/slides/slide2.xml", slide("<a:p><a:r><a:t>two</a:t></a:r></a:p><a:p><a:r><a:t>  </a:t></a:r></a:p>"
                                               "<a:p><a:r><a:t>more</a:t></a:r></a:p>")},
               {"ppt/slides/_rels/slide1.xml.rels", "<Relationships/>"},
               {"ppt/slides/slide1.xml", slide("<a:p></a:p>")}});
    EXPECT_EQ(text_of(extract_file(dir.path() / "deck.pptx")), "## Slide 1\n\n\n## Slide 2\ntwo\nmore\n\n## Slide 3\nten");
}

TEST(Extract, WorksheetRowsWithSharedAndInlineStrings)
{
    const TempFolder dir;
    const std::string shared =
        "<sst xmlns=\"urn:x\"><si><t>zero</t></si><si><r><t>rich </t></r><r><t>text</t></r></si></sst>";
    const std::string workbook =
        "<workbook xmlns=\"urn:x\"><sheets><sheet name=\"Costs &amp; more\" sheetId=\"1\"/><sheet name=\"Second\"/>"
        "</sheets></workbook>";
    // The first row mixes shared, inline and plain values. The second has nothing to show and
    // gives no line. In the third, "+0" between spaces still means shared item 0, while 9 (past
    // the last item) and "x" (no number) become empty cells that keep their tabs.
    const std::string sheet1 =
        "<worksheet xmlns=\"urn:x\"><sheetData>"
        "<row><c t=\"s\"><v>1</v></c><c t=\"inlineStr\"><is><t>inline</t></is></c><c><v>42.5</v></c></row>"
        "<row><c/><c><v></v></c></row>"
        "<row><c r=\"A3\"/><c t=\"s\"><v> +0 </v></c><c t=\"s\"><v>9</v></c><c t=\"s\"><v>x</v></c><c><v>end</v></c></row>"
        "</sheetData></worksheet>";
    // The sheets are stored as 3, 1, 2 but come out by number. The workbook names two, so the
    // third is headed by its number. `sheet2.xml` breaks off before its closing tags, and the row
    // read up to there is kept.
    write_zip(dir.path() / "book.xlsx", {{"xl/sharedStrings.xml", shared},
                                         {"xl/workbook.xml", workbook},
                                         {"xl/worksheets/sheet3.xml", "<worksheet/>"},
                                         {"xl/worksheets/sheet1.xml", sheet1},
                                         {"xl/worksheets/sheet2.xml", "<worksheet><sheetData><row><c><v>2</v></c></row>"}});
    EXPECT_EQ(text_of(extract_file(dir.path() / "book.xlsx")),
              "## Costs & more\nrich text\tinline\t42.5\nzero\t\t\tend\n\n## Second\n2\n\n## Sheet 3");
}

TEST(Extract, PdfTextInPageOrder)
{
    const TempFolder dir;
    const std::string pdf = two_page_pdf();
    dir.put("doc.pdf", pdf);
    const Extracted extracted = extract_file(dir.path() / "doc.pdf");
    const auto* result = std::get_if<Extracted::Pdf>(&extracted.content);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->data, pdf);
    EXPECT_EQ(result->text, "First page\nSecond page");

    dir.put("broken.pdf", "%PDF-1.4 nothing");
    const Extracted broken = extract_file(dir.path() / "broken.pdf");
    EXPECT_EQ(describe_as_text("broken.pdf", broken), "[broken.pdf: PDF with no extractable text]");
}

// Reads the size from the start of a PNG: 8 bytes of signature, then the length and name of the
// IHDR chunk at 4 bytes each, which puts the width at 16 and the height at 20. `png` must hold at
// least 24 bytes.
std::pair<std::uint32_t, std::uint32_t> png_size(const std::string& png)
{
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(png[at])) << 24 | std::uint32_t(std::uint8_t(png[at + 1])) << 16 |
               std::uint32_t(std::uint8_t(png[at + 2])) << 8 | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    return {be32(16), be32(20)};
}

TEST(Extract, SvgIsDrawnAsPngWithinItsLimits)
{
    const TempFolder dir;
    dir.put("small.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\"><rect width=\"100\" "
                         "height=\"50\" fill=\"red\"/></svg>");
    dir.put("wide.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4096 1000\"/>");
    dir.put("broken.svg", "<svg oops");
    const auto image = [&](const char* name) {
        const Extracted extracted = extract_file(dir.path() / name);
        const auto* png = std::get_if<Extracted::Image>(&extracted.content);
        // `ASSERT_NE` can't be used in a function that returns a value, so a wrong kind is noted
        // here, and the 0 × 0 size returned next fails the caller's comparison too.
        EXPECT_NE(png, nullptr) << name;
        if (png == nullptr) return std::pair<std::uint32_t, std::uint32_t>{};
        EXPECT_EQ(png->media_type, "image/png");
        EXPECT_TRUE(png->data.starts_with("\x89PNG\r\n\x1A\n"));
        return png_size(png->data);
    };
    // The small picture is drawn at twice its size. The wide one would be 8192 across at that
    // scale; it is held to 2048 and the height follows: 1000 × 2048 / 4096 = 500.
    EXPECT_EQ(image("small.svg"), std::pair(200u, 100u));
    EXPECT_EQ(image("wide.svg"), std::pair(2048u, 500u));
    EXPECT_EQ(text_of(extract_file(dir.path() / "broken.svg")), "<svg oops");
}

// A 64×32 HEIC picture; false when libheif can't encode HEVC here.
bool write_heic(const std::string& path)
{
#if defined(__SANITIZE_ADDRESS__)
    // The HEVC encoder keeps one allocation for good; only the fixture encodes.
    const __lsan::ScopedDisabler encoder_keeps_memory;
#endif
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        return false;
    }
    heif_image* image = nullptr;
    heif_image_create(64, 32, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, 64, 32, 8);
    int stride = 0;
    std::uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are `stride` bytes apart, which can be more than the 64 × 3 bytes of pixels, so each is
    // filled from its own start. The grey rises by 8 a row up to 31 × 8 = 248, which still fits a
    // byte.
    for (int y = 0; y < 32; ++y) std::fill(pixels + y * stride, pixels + y * stride + 64 * 3, std::uint8_t(y * 8));
    heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    const bool written = heif_context_write_to_file(context, path.c_str()).code == heif_error_Ok;
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return written;
}

TEST(Extract, HeicBecomesPng)
{
    const TempFolder dir;
    const std::string path = (dir.path() / "photo.HEIC").string();
    // The skip leaves the test at once, so where there is no encoder the `fake.heic` check below
    // isn't run either.
    if (!write_heic(path)) GTEST_SKIP() << "libheif has no HEVC encoder here, so no HEIC fixture can be made";

    const Extracted extracted = extract_file(path);
    const auto* png = std::get_if<Extracted::Image>(&extracted.content);
    ASSERT_NE(png, nullptr) << text_of(extracted);
    EXPECT_EQ(png_size(png->data), std::pair(64u, 32u));

    dir.put("fake.heic", "not a picture");
    EXPECT_EQ(unsupported(extract_file(dir.path() / "fake.heic")),
              "fake.heic is a HEIC image (13 bytes) that couldn't be converted on this system.");
}

TEST(Extract, DescribeAsText)
{
    EXPECT_EQ(describe_as_text("a.png", {Extracted::Image{"image/png", std::string(1536, 'p')}}),
              "[a.png: image, image/png, 1.5 KB]");
    EXPECT_EQ(describe_as_text("a.pdf", {Extracted::Pdf{"%PDF", "words"}}), "words");
    EXPECT_EQ(describe_as_text("a.bin", {Extracted::Unsupported{"why"}}), "why");
    EXPECT_EQ(human_size(1023), "1023 bytes");
    EXPECT_EQ(human_size(1024), "1.0 KB");
    EXPECT_EQ(human_size(1048576), "1.0 MB");
    // The extension is what follows the last dot, in lower case. A dot that opens the name starts
    // none, so `.bashrc` has no extension.
    EXPECT_EQ(ext_of("archive.TAR.GZ"), "gz");
    EXPECT_EQ(ext_of(".bashrc"), "");
    EXPECT_EQ(ext_of("README"), "");
}

}  // namespace
}  // namespace agendo::ai::extract
