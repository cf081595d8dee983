/*
 * Checks how image files are recognised, named and written into Markdown paths. The placement
 * tests never touch a disk: Disk answers the two callbacks from its sets and logs every question,
 * so a test can check the chosen name and also the order in which it was reached. Path encoding
 * and decoding are tested as a pair, so a path written in either style can be read back. The
 * symbolic link test is different in that it builds real folders in a temporary directory.
 */
#include <scrivlet/image_naming.h>

#include "marked_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

using ImageNaming::Placement;

TEST(ImageNaming, RecognisesImageExtensions)
{
    // Adding or dropping a supported extension fails here until the number is changed with it.
    EXPECT_EQ(ImageNaming::supportedExtensions().size(), 11);
    for (const char* name : {"PHOTO.JPG", "scan.TIF", "a.heif", "dir/x.svg"})
        EXPECT_TRUE(ImageNaming::isImage(QUrl::fromLocalFile(QString::fromUtf8(name)))) << name;
    // The last two end in the letters of a supported extension, yet ".png" has nothing before its
    // dot and "png" has no dot.
    for (const char* name : {"movie.mov", "archive.tar.gz", "noextension", ".png", "png"})
        EXPECT_FALSE(ImageNaming::isImage(QUrl::fromLocalFile(QString::fromUtf8(name)))) << name;
    EXPECT_TRUE(ImageNaming::isImage(QUrl(u"https://example.com/a/pic.PNG"_qs)));
}

// Records the order in which placement asks its questions.
struct Disk {
    // Tests fill the members by position, so their order matters: names that exist, names reported
    // as identical, then the log.
    QSet<QString> taken;
    // Kept apart from taken, so that a test can call a name identical although it does not exist.
    QSet<QString> same;
    // Grows with each call and is not cleared, so a test that compares the whole log needs a fresh
    // Disk.
    QStringList asked;

    Placement place(const QString& name)
    {
        return ImageNaming::placement(
            name,
            [&](const QString& n) {
                asked << u"exists "_qs + n;
                return taken.contains(n);
            },
            [&](const QString& n) {
                asked << u"identical "_qs + n;
                return same.contains(n);
            });
    }
};

TEST(ImageNaming, PlacementFindsAFreeOrIdenticalName)
{
    Disk free;
    EXPECT_EQ(free.place(u"photo.png"_qs), Placement::write(u"photo.png"_qs));
    // One question settles a free name; there is nothing to compare it with.
    EXPECT_EQ(free.asked, QStringList{u"exists photo.png"_qs});

    // Both taken names hold other content, so the number rises to 2. Each taken name is compared
    // before the next one is tried, and without an extension the number goes at the end.
    Disk twice{{u"notes"_qs, u"notes-1"_qs}, {}, {}};
    EXPECT_EQ(twice.place(u"notes"_qs), Placement::write(u"notes-2"_qs));
    EXPECT_EQ(twice.asked, (QStringList{u"exists notes"_qs, u"identical notes"_qs, u"exists notes-1"_qs,
                                        u"identical notes-1"_qs, u"exists notes-2"_qs}));

    // photo.png is taken by other content, photo-1.png by the same content, so the search stops
    // there and nothing is written. The number goes before the extension.
    Disk sameAsSecond{{u"photo.png"_qs, u"photo-1.png"_qs}, {u"photo-1.png"_qs}, {}};
    EXPECT_EQ(sameAsSecond.place(u"photo.png"_qs), Placement::reuse(u"photo-1.png"_qs));

    // A name that does not exist is never reused, even when "identical" would say yes.
    Disk liar{{u"a.png"_qs}, {u"a-1.png"_qs}, {}};
    EXPECT_EQ(liar.place(u"a.png"_qs), Placement::write(u"a-1.png"_qs));
    EXPECT_FALSE(liar.asked.contains(u"identical a-1.png"_qs));
}

TEST(ImageNaming, PastedNameUsesTheGivenZone)
{
    // Berlin is one hour ahead of UTC in January, so 09:45:02 there is 08:45:02 in UTC and
    // 17:45:02 in Tokyo. The zone passed in decides the name, and the extension keeps its case.
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime instant(QDate(2024, 1, 31), QTime(9, 45, 2), berlin);
    EXPECT_EQ(ImageNaming::pastedName(instant, u"png", berlin), u"image-20240131-094502.png"_qs);
    EXPECT_EQ(ImageNaming::pastedName(instant, u"PNG", QTimeZone::utc()), u"image-20240131-084502.PNG"_qs);
    EXPECT_EQ(ImageNaming::pastedName(instant, u"png", QTimeZone("Asia/Tokyo")), u"image-20240131-174502.png"_qs);
}

TEST(ImageNaming, RelativePathBetweenFolders)
{
    // The first argument is the folder to start from, the second the target.
    auto rel = [](const char* from, const char* to) {
        return ImageNaming::relativePath(QUrl::fromLocalFile(QString::fromUtf8(from)),
                                         QUrl::fromLocalFile(QString::fromUtf8(to)));
    };
    EXPECT_EQ(rel("/notes/a", "/notes/a/assets/x.png"), u"assets/x.png"_qs);
    EXPECT_EQ(rel("/notes/a", "/notes/b/x.png"), u"../b/x.png"_qs);
    // The folder itself gives an empty string, not ".".
    EXPECT_EQ(rel("/notes/a", "/notes/a"), u""_qs);
    // A trailing slash and dot segments are resolved before the paths are compared.
    EXPECT_EQ(rel("/notes/a/", "/notes/./a/../a/x.png"), u"x.png"_qs);
    EXPECT_EQ(rel("/", "/x.png"), u"x.png"_qs);
}

TEST(ImageNaming, RelativePathResolvesSymbolicLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary directory may itself be reached through a link on some systems. Starting from
    // its canonical path leaves the link made below as the only one.
    const QString root = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QDir(root).mkpath(u"real/notes"_qs));
    ASSERT_TRUE(QDir(root).mkpath(u"real/assets"_qs));
    // Comparing the paths as text would give ../../real/assets/x.png. The image itself is never
    // created, so resolving must also work when the last part does not exist.
    ASSERT_TRUE(QFile::link(root + u"/real"_qs, root + u"/link"_qs));
    // The note folder is reached through the link, the image through the real folder.
    EXPECT_EQ(ImageNaming::relativePath(QUrl::fromLocalFile(root + u"/link/notes"_qs),
                                        QUrl::fromLocalFile(root + u"/real/assets/x.png"_qs)),
              u"../assets/x.png"_qs);
}

TEST(ImageNaming, Sanitize)
{
    EXPECT_EQ(ImageNaming::sanitize(u"My Photo: 1/2.PNG", false), u"My Photo- 1-2.PNG"_qs);
    // The colon and the space after it each become a dash, which gives the double dash; only runs
    // of white space shrink to one, as the next case shows.
    EXPECT_EQ(ImageNaming::sanitize(u"My Photo: 1/2.PNG", true), u"my-photo--1-2.png"_qs);
    EXPECT_EQ(ImageNaming::sanitize(u"a\tb\n\nc   d\u00a0e", true), u"a-b-c-d-e"_qs);
}

TEST(ImageNaming, MarkdownPathRoundTrips)
{
    struct Case {
        QString path, angle, encoded;
    };
    // Angle brackets appear only where a path needs them, here for spaces or parentheses. Encoding
    // leaves the slash alone and works on UTF-8 bytes, so é becomes %C3%A9.
    const Case cases[] = {
        {u"images/a b.png"_qs, u"<images/a b.png>"_qs, u"images/a%20b.png"_qs},
        {u"images/a(1).png"_qs, u"<images/a(1).png>"_qs, u"images/a%281%29.png"_qs},
        {u"images/plain.png"_qs, u"images/plain.png"_qs, u"images/plain.png"_qs},
        {u"100% é.png"_qs, u"<100% é.png>"_qs, u"100%25%20%C3%A9.png"_qs},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageNaming::markdownPath(c.path, ImagePathStyle::AngleBrackets), c.angle);
        EXPECT_EQ(ImageNaming::markdownPath(c.path, ImagePathStyle::UrlEncoded), c.encoded);
        if (!c.path.contains(u'%')) {
            EXPECT_EQ(ImageNaming::decodeMarkdownPath(c.angle), c.path);
        }
        EXPECT_EQ(ImageNaming::decodeMarkdownPath(c.encoded), c.path);
    }
}

TEST(ImageNaming, DecodeMarkdownPath)
{
    // A title after the destination is cut off, and a bracketed path ends at the first ">". Text
    // that cannot be decoded comes back as written: %zz is no escape, %FF is no valid UTF-8, and
    // "<a.png" is never closed.
    const std::pair<QString, QString> cases[] = {
        {u"<my image.png>"_qs, u"my image.png"_qs},
        {u"my%20image.png \"Title\""_qs, u"my image.png"_qs},
        {u"a%zz.png"_qs, u"a%zz.png"_qs},
        {u"  <a>b.png>"_qs, u"a"_qs},
        {u"<a.png"_qs, u"<a.png"_qs},
        {u"\t x.png \t"_qs, u"x.png"_qs},
        {u"<a%zz.png>"_qs, u"a%zz.png"_qs},
        {u"%FF.png"_qs, u"%FF.png"_qs},
    };
    for (const auto& [dest, decoded] : cases) EXPECT_EQ(ImageNaming::decodeMarkdownPath(dest), decoded) << dest.toStdString();
}

TEST(ImagePathStyle, RawValues)
{
    EXPECT_EQ(allImagePathStyles(), (std::vector{ImagePathStyle::AngleBrackets, ImagePathStyle::UrlEncoded}));
    for (ImagePathStyle style : allImagePathStyles()) EXPECT_EQ(imagePathStyle(rawValue(style)), style);
    EXPECT_EQ(rawValue(ImagePathStyle::UrlEncoded), u"urlEncoded"_qs);
    // The lookup does not accept the enumerator's own spelling, and unknown text gives no style
    // instead of a default.
    EXPECT_FALSE(imagePathStyle(u"AngleBrackets"));
}

}  // namespace
}  // namespace scrivlet
