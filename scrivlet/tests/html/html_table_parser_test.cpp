/*
 * Checks how table markup becomes rows of cell text, and how image data addresses become bytes
 * with a file extension. The table cases compare whole row lists; the address test encodes a small
 * PNG in memory so that the decoded bytes have a known original. In both, input that yields
 * nothing is expected to give an empty optional.
 */
#include <scrivlet/html_markdown.h>
#include <scrivlet/html_table_parser.h>

#include "marked_text.h"

#include <QImage>
#include <QBuffer>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

using Rows = std::vector<std::vector<QString>>;

// Cell text comes out ready for a Markdown table: line breaks and paragraph borders become a
// literal br tag, pipes are escaped, and runs of white space shrink to one space. A cell that
// isn't closed before its row ends is lost, and so is a row left without cells. Rows of several
// tables join into one list, and short rows aren't padded.
TEST(HTMLTableParser, ReadsTheCellTexts)
{
    const struct {
        QString html;
        std::optional<Rows> rows;
    } cases[] = {
        {u"<TABLE><TR><TH>A</TH><TD>B</TD></TR><TR><TD>1</TD></TR></TABLE>"_qs, Rows{{u"A"_qs, u"B"_qs}, {u"1"_qs}}},
        {u"<table><tr><td><p>one</p><p>two</p></td><td>a<br/>b</td><td>a | b</td><td>&nbsp;</td></tr></table>"_qs,
         Rows{{u"one<br>two"_qs, u"a<br>b"_qs, u"a \\| b"_qs, QString()}}},
        {u"<table><tr><td><b>x</b>   y</td><td>&lt;tag&gt;</td><td>\n a\n</td></tr></table>"_qs,
         Rows{{u"x y"_qs, u"<tag>"_qs, u"a"_qs}}},
        {u"<tr><td>no table</td></tr>"_qs, std::nullopt},
        {u"<table><tr></tr><tr>text</tr></table>"_qs, std::nullopt},
        {u"<table><tr><td>a</td></tr></table><p>x</p><table><tr><td>b</td></tr></table>"_qs,
         Rows{{u"a"_qs}, {u"b"_qs}}},
        {u"<table><tr class=x><td>open cell</tr><tr><td>a</td></tr>"_qs, Rows{{u"a"_qs}}},
        {u"<table><tr><td>1</td><td>unclosed</tr><tr><td>2</td></tr>"_qs, Rows{{u"1"_qs}, {u"2"_qs}}},
        {u"<table><tr><td>a<<b</td></tr>"_qs, Rows{{u"a<<b"_qs}}},
        {u"<table><tr><td>a<>b</td></tr>"_qs, Rows{{u"a<>b"_qs}}},
    };
    for (const auto& c : cases) EXPECT_EQ(HTMLTableParser::rows(c.html), c.rows) << c.html.toStdString();
}

QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(DataURL, DecodesImageAddresses)
{
    const QByteArray png = pngBytes();
    QString base64 = QString::fromLatin1(png.toBase64());
    // Line breaks and spaces within the base64 text must be skipped, not refused.
    base64.insert(8, u"\r\n ");
    const auto decoded = HTMLMarkdown::decodeDataURL(u"data:image/png;base64,"_qs + base64);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->data, png);
    EXPECT_EQ(decoded->ext, u"png");

    EXPECT_EQ(HTMLMarkdown::decodeDataURL(u"DATA:IMAGE/JPEG;BASE64,/9j/"_qs)->ext, u"jpg");
    EXPECT_EQ(HTMLMarkdown::decodeDataURL(u"data:image/x-icon;base64,AAAB"_qs)->ext, u"x-icon");
    // Missing padding is accepted: "QQ" carries 12 bits, of which the first 8 are 65, the letter
    // A.
    EXPECT_EQ(HTMLMarkdown::decodeDataURL(u"data:image/png;base64,QQ"_qs)->data, "A");
    const auto svg = HTMLMarkdown::decodeDataURL(u"data:image/svg+xml;utf8,%3Csvg%3E%C3%A9%3C/svg%3E"_qs);
    ASSERT_TRUE(svg);
    EXPECT_EQ(svg->data, "<svg>\xC3\xA9</svg>");
    EXPECT_EQ(svg->ext, u"svg");

    // In order: a type that is no image, no type, no comma, no payload, nothing but padding, data
    // after padding, a broken percent escape, and no "data:" in front.
    const QString refused[] = {u"data:text/plain;base64,QUJD"_qs, u"data:;base64,QUJD"_qs, u"data:image/png"_qs,
                               u"data:image/png;base64,"_qs, u"data:image/png;base64,===="_qs,
                               u"data:image/png;base64,QQ=A"_qs, u"data:image/svg+xml,%zz"_qs, u"image/png;base64,QQ"_qs};
    for (const QString& address : refused) EXPECT_FALSE(HTMLMarkdown::decodeDataURL(address)) << address.toStdString();
}

}  // namespace
}  // namespace scrivlet
