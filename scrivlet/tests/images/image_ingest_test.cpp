/*
 * Feeds image bytes through prepare() and the helpers around it, and checks what is accepted, what
 * is refused and what gets stored. Without conversion the bytes must come back unchanged under a
 * cleaned file name; with it, raster images come back as upright PNGs of limited size, while SVG
 * passes through. Limits are tested on both sides of their boundary, with padded files and made-up
 * headers in place of huge pictures. The last tests cover the naming of stored files and the error
 * type.
 */
#include <scrivlet/image_ingest.h>

#include "image_fixtures.h"
#include "marked_text.h"

#include <QImage>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

using ImageIngest::prepare;

// Bytes after the end of a PNG or JPEG don't stop it from being read, so a tiny picture can stand
// at an exact file size.
QByteArray paddedTo(QByteArray bytes, qsizetype size)
{
    bytes.resize(size, '\0');
    return bytes;
}

// An empty result means that prepare() accepted the data. Other exception types aren't caught
// here, so they fail the test instead of passing for a refusal.
std::optional<ImageIngestError::Case> failure(const QByteArray& data, bool convert)
{
    try {
        prepare(data, u"x.png", convert);
        return std::nullopt;
    } catch (const ImageIngestError& e) {
        return e.errorCase();
    }
}

constexpr auto invalid = ImageIngestError::Case::Invalid;
constexpr auto tooLarge = ImageIngestError::Case::TooLarge;

// Both limits are inclusive: a file of exactly the maximum passes and one byte more is too large.
// Which limit applies depends on the conversion flag.
TEST(ImageIngest, HoldsTheByteLimitsAtTheirBoundaries)
{
    const QByteArray png = fixtures::png(4, 4);
    EXPECT_EQ(failure(paddedTo(png, ImageLimits::maxStored), false), std::nullopt);
    EXPECT_EQ(failure(paddedTo(png, ImageLimits::maxStored + 1), false), tooLarge);

    const QByteArray jpeg = fixtures::jpeg(4, 4);
    EXPECT_EQ(failure(paddedTo(jpeg, ImageLimits::maxInputConverting), true), std::nullopt);
    EXPECT_EQ(failure(paddedTo(jpeg, ImageLimits::maxInputConverting + 1), true), tooLarge);

    // SVG is never converted, so it keeps the stored-size limit with conversion on.
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg'/>";
    // Spaces after the root element leave the SVG well-formed, so its size alone decides the
    // outcome.
    svg.resize(ImageLimits::maxStored + 1, ' ');
    EXPECT_EQ(failure(svg, true), tooLarge);
    svg.resize(ImageLimits::maxStored);
    EXPECT_EQ(failure(svg, true), std::nullopt);
}

TEST(ImageIngest, HoldsThePixelLimitsAsInvalid)
{
    EXPECT_EQ(ImageIngest::inspect(fixtures::pngHeaderOnly(16'000, 3'125)).width, 16'000);
    // 16,000 x 3,125 is exactly 50,000,000 pixels, and one more row makes 50,016,000. Conversion
    // stays off because these files have no pixels to decode.
    EXPECT_EQ(failure(fixtures::pngHeaderOnly(16'000, 3'125), false), std::nullopt);
    EXPECT_EQ(failure(fixtures::pngHeaderOnly(16'000, 3'126), false), invalid);
    // The area is tiny here, so it is the limit of 16,000 on a single side that refuses these two.
    EXPECT_EQ(failure(fixtures::pngHeaderOnly(16'001, 1), false), invalid);
    EXPECT_EQ(failure(fixtures::pngHeaderOnly(1, 16'001), false), invalid);
}

TEST(ImageIngest, RefusesWhatIsNoImage)
{
    EXPECT_EQ(ImageIngest::sniff({}), std::nullopt);
    EXPECT_EQ(ImageIngest::sniff("plain text, nothing more"), std::nullopt);
    EXPECT_EQ(failure({}, false), invalid);
    EXPECT_EQ(failure("plain text, nothing more", true), invalid);
    // The PNG signature takes 8 bytes and the header chunk 25, so 30 bytes end inside that chunk:
    // the type can be recognised but the image can't be read.
    EXPECT_EQ(failure(fixtures::png(4, 4).first(30), true), invalid);
    const QByteArray html = "<?xml version='1.0'?><html>" + QByteArray(2000, ' ') + "<svg/></html>";
    EXPECT_FALSE(ImageIngest::isSVG(html));
    EXPECT_EQ(failure(html, false), invalid);
}

TEST(ImageIngest, SniffsTypes)
{
    const ImageIngest::Sniffed png{u"image/png"_qs, u"png"_qs};
    EXPECT_EQ(ImageIngest::sniff(fixtures::png(2, 2)), png);
    EXPECT_EQ(ImageIngest::sniff(fixtures::jpeg(2, 2))->mime, u"image/jpeg");
    EXPECT_EQ(ImageIngest::sniff(fixtures::encoded(fixtures::halves(2, 2), "webp"))->ext, u"webp");
    EXPECT_EQ(ImageIngest::sniff(fixtures::encoded(fixtures::halves(2, 2), "tiff"))->mime, u"image/tiff");
    const ImageIngest::Sniffed svg{u"image/svg+xml"_qs, u"svg"_qs};
    // A byte order mark, blank lines and an upper-case element name must not hide an SVG.
    EXPECT_EQ(ImageIngest::sniff("\xEF\xBB\xBF\n\n  <SVG width='1'/>"), svg);
}

TEST(ImageIngest, DetectsSVGText)
{
    EXPECT_TRUE(ImageIngest::isSVG("<?xml version='1.0'?>\n<svg/>"));
    EXPECT_TRUE(ImageIngest::isSVG("<!DOCTYPE svg><svg/>"));
    EXPECT_FALSE(ImageIngest::isSVG("<html><svg/></html>"));
    // The byte FF never occurs in UTF-8.
    EXPECT_FALSE(ImageIngest::isSVG("<svg \xFF/>"));
    // A character cut in two by the 1,024-byte window is no reason to refuse the file.
    for (int before = 1019; before <= 1023; ++before) {
        // "before" counts the bytes ahead of the four-byte character, five of them being the
        // opening tag. At 1019 and 1020 the character still fits in the window; at 1021, 1022 and
        // 1023 only three, two or one of its bytes do.
        const QByteArray cut = "<svg>" + QByteArray(before - 5, 'a') + "\xF0\x9F\x98\x80" + "</svg>";
        EXPECT_TRUE(ImageIngest::isSVG(cut)) << before;
    }
    // These bytes are malformed well inside the window: E2 calls for two continuation bytes and 28
    // isn't one.
    EXPECT_FALSE(ImageIngest::isSVG("<svg>" + QByteArray(1000, 'a') + "\xE2\x28\xA1" + QByteArray(100, 'a')));
    // Here the file itself ends in the middle of a character, so the window can't be the cause and
    // the text is refused.
    EXPECT_FALSE(ImageIngest::isSVG("<svg>\xF0\x9F"));
}

TEST(ImageIngest, StoresUnconvertedBytesAsTheyCame)
{
    const QByteArray jpeg = fixtures::jpeg(30, 20);
    const PreparedImage image = prepare(jpeg, u"/tmp/Holiday Photo.JPG", false);
    EXPECT_EQ(image.data, jpeg);
    // The extension follows the detected type and replaces the one in the given name, whose
    // directory is dropped too.
    EXPECT_EQ(image.ext, u"jpg");
    EXPECT_EQ(image.mime, u"image/jpeg");
    EXPECT_EQ(image.filename, u"Holiday Photo.jpg");
    EXPECT_EQ(image.width, 30);
    EXPECT_EQ(image.height, 20);

    const QByteArray svgText = "<svg xmlns='http://www.w3.org/2000/svg'/>";
    const PreparedImage svg = prepare(svgText, u"drawing.svg", true);
    // Conversion is on, yet the SVG text is kept, with 0 x 0 for a size that isn't determined.
    EXPECT_EQ(svg, (PreparedImage{svgText, u"svg"_qs, u"image/svg+xml"_qs, u"drawing.svg"_qs, 0, 0}));
}

TEST(ImageIngest, ReencodesAsPNG)
{
    const PreparedImage small = prepare(fixtures::png(600, 400), u"shot.png", true);
    EXPECT_EQ(small.ext, u"png");
    EXPECT_EQ(small.mime, u"image/png");
    EXPECT_EQ(small.width, 600);
    EXPECT_EQ(small.height, 400);
    EXPECT_EQ(ImageIngest::sniff(small.data)->mime, u"image/png");

    const PreparedImage large = prepare(fixtures::jpeg(5000, 3000), u"photo.jpeg", true);
    EXPECT_EQ(large.filename, u"photo.png");
    EXPECT_EQ(large.width, 4096);
    // The longer side shrinks from 5000 to 4096, so the height becomes 3000 * 4096 / 5000 =
    // 2457.6; the tolerance leaves the rounding open.
    EXPECT_NEAR(large.height, 2458, 1);
    EXPECT_LE(large.data.size(), ImageLimits::maxStored);
}

TEST(ImageIngest, TurnsExifRotatedPhotosUpright)
{
    // Orientation 6: the stored picture is to be turned 90 degrees clockwise to be seen.
    const QByteArray rotated = fixtures::jpegWithOrientation(40, 20, 6);
    const ImageIngest::Header header = ImageIngest::inspect(rotated);
    // inspect() reports the size as stored, before the orientation is applied; prepare() below
    // swaps the sides.
    EXPECT_EQ(header.width, 40);
    EXPECT_EQ(header.height, 20);

    const PreparedImage upright = prepare(rotated, u"turned.jpg", true);
    EXPECT_EQ(upright.width, 20);
    EXPECT_EQ(upright.height, 40);
    const QImage picture = QImage::fromData(upright.data, "png");
    ASSERT_EQ(picture.size(), QSize(20, 40));
    // The stored left half (red) is on top once the picture is turned.
    EXPECT_GT(qRed(picture.pixel(10, 5)), 200);
    // JPEG is lossy, so colours are checked against thresholds and not for exact values.
    EXPECT_LT(qBlue(picture.pixel(10, 5)), 60);
    EXPECT_GT(qBlue(picture.pixel(10, 35)), 200);
}

TEST(ImageIngest, DecodesHEIC)
{
    const QByteArray heic = fixtures::heic(64, 48);
    // The fixture returns no bytes when the library can't encode HEVC, and then there is nothing
    // to test.
    if (heic.isEmpty()) GTEST_SKIP() << "libheif has no HEVC encoder here";
    const ImageIngest::Sniffed sniffed{u"image/heic"_qs, u"heic"_qs};
    EXPECT_EQ(ImageIngest::sniff(heic), sniffed);
    EXPECT_EQ(prepare(heic, u"IMG_0001.HEIC", false).filename, u"IMG_0001.heic");

    const PreparedImage png = prepare(heic, u"IMG_0001.HEIC", true);
    EXPECT_EQ(png.filename, u"IMG_0001.png");
    const QImage picture = QImage::fromData(png.data, "png");
    ASSERT_EQ(picture.size(), QSize(64, 48));
    // The colours meet at x = 32; samples at 8 and 56 keep clear of the blur that lossy coding
    // leaves there.
    EXPECT_GT(qRed(picture.pixel(8, 24)), 200);
    EXPECT_GT(qBlue(picture.pixel(56, 24)), 200);
}

TEST(ImageIngest, MakesStoredFileNames)
{
    // Both slashes and backslashes separate directories, and trailing ones are ignored. Characters
    // such as the colon, line breaks and zero-width spaces are removed, and a name with nothing
    // left becomes "attachment". The extension is lower-cased and stripped of punctuation, so
    // "j.p-g" gives "jpg"; an empty one adds no dot. A leading dot doesn't start an extension,
    // which is why ".hidden" stays whole.
    const struct {
        QString source;
        QString ext;
        QString name;
    } cases[] = {
        {u"C:\\shots\\My:Photo.PNG"_qs, u"png"_qs, u"MyPhoto.png"_qs},
        {u".."_qs, u"PNG"_qs, u"attachment.png"_qs},
        {u"notes"_qs, QString(), u"notes"_qs},
        {u"x"_qs, u"j.p-g"_qs, u"x.jpg"_qs},
        {u"https://example.org/a/b/pic.final.gif/"_qs, u"gif"_qs, u"pic.final.gif"_qs},
        {u"  \u200Bline\nbreak\t.txt"_qs, u"png"_qs, u"linebreak.png"_qs},
        {u".hidden"_qs, u"png"_qs, u".hidden.png"_qs},
        {u"///"_qs, u"Ünï"_qs, u"attachment.ünï"_qs},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageIngest::storedFilename(c.source, c.ext), c.name) << c.source.toStdString();
    }
    const QString long200 = QString(200, u'a');
    EXPECT_EQ(ImageIngest::storedFilename(long200, u"png"), QString(160, u'a') + u".png"_qs);
}

// Cutting by characters alone leaves 160 characters of up to four bytes each: more than a
// Linux file name may hold. The name is cut further, at character boundaries.
TEST(ImageIngest, KeepsStoredFileNamesWithinTheFileSystemLimit)
{
    const QString emoji = u"\U0001F600"_qs;                   // four UTF-8 bytes
    const QString flag = u"\U0001F1EB\U0001F1F7"_qs;  // one cluster, 8 bytes
    const QString sources[] = {emoji.repeated(200), flag.repeated(100), u"\u00E9"_qs.repeated(170),
                               u"e\u0301"_qs.repeated(150)};
    for (const QString& source : sources) {
        const QString name = ImageIngest::storedFilename(source, u"png");
        // The name must leave three of the 255 bytes free. With ".png" taking four, 248 remain for
        // the base: 62 emoji of four bytes, far fewer than 160.
        EXPECT_LE(name.toUtf8().size() + 3, 255) << name.toStdString();
        EXPECT_TRUE(name.endsWith(u".png"));
        const QString base = name.chopped(4);
        EXPECT_TRUE(source.startsWith(base));
    }
    // A flag is four UTF-16 units, so a remainder of 0 shows that no flag was cut in half. The
    // next line does the same for a letter and its combining accent, two units together.
    EXPECT_EQ(ImageIngest::storedFilename(flag.repeated(100), u"png").chopped(4).size() % flag.size(), 0);
    EXPECT_EQ(ImageIngest::storedFilename(u"e\u0301"_qs.repeated(150), u"png").chopped(4).size() % 2, 0);
    const QString longExtension = ImageIngest::storedFilename(u"a"_qs, u"\u00E9"_qs.repeated(100));
    EXPECT_LE(longExtension.toUtf8().size() + 3, 255);
}

TEST(ImageIngest, NamesByContentHash)
{
    EXPECT_EQ(ImageIngest::sha256("abc"), u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const PreparedImage image{"abc", u"png"_qs, u"image/png"_qs, u"a.png"_qs, 1, 1};
    EXPECT_EQ(ImageIngest::hashName(image), image.sha256() + u".png"_qs);
    EXPECT_TRUE(ImageIngest::isHashName(ImageIngest::hashName(image)));

    // A hash name is 64 lower-case hex digits, a dot and an extension of 1 to 16 lower-case
    // letters or digits. The cases miss each part by one step: 63 digits, 17 characters after the
    // dot, none at all, or capitals.
    const QString digits = QString(64, u'a');
    EXPECT_TRUE(ImageIngest::isHashName(digits + u".0123456789abcdef"_qs));
    EXPECT_FALSE(ImageIngest::isHashName(QString(64, u'A') + u".png"_qs));
    EXPECT_FALSE(ImageIngest::isHashName(QString(63, u'a') + u".png"_qs));
    EXPECT_FALSE(ImageIngest::isHashName(digits + u".0123456789abcdefg"_qs));
    EXPECT_FALSE(ImageIngest::isHashName(digits + u"."_qs));
    EXPECT_FALSE(ImageIngest::isHashName(digits));
    EXPECT_FALSE(ImageIngest::isHashName(digits + u".PNG"_qs));
}

TEST(ImageIngest, ErrorsCarryTheirMessages)
{
    EXPECT_EQ(ImageIngestError::invalid().message(), u"Choose a supported image.");
    EXPECT_EQ(ImageIngestError::tooLarge().message(),
              u"Stored images must be smaller than 20 MB. With PNG conversion enabled, source images can be up to "
              u"100 MB.");
    EXPECT_EQ(ImageIngestError::tooLarge().message().toStdString(), ImageIngestError::tooLarge().what());
    // Errors are told apart by case alone.
    const QSet<ImageIngestError> errors{ImageIngestError::invalid(), ImageIngestError::tooLarge(),
                                        ImageIngestError::invalid()};
    // The two invalid() errors are separate objects and still count as one, which needs the hash
    // and the equality test to agree.
    EXPECT_EQ(errors.size(), 2);
}

}  // namespace
}  // namespace scrivlet
