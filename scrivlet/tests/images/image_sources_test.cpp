/*
 * Checks which files are taken from a list that may hold live photos, and how an image path in a
 * note is turned into a file for the preview. The path goes through separate steps, each tested
 * alone: relativeToNotes works on the reference as text, encoded prepares a path for a URL, and
 * resolve follows links on disk and refuses what ends outside the notes folder. The fixture
 * supplies a temporary directory for the tests that need real files and links.
 */
#include <scrivlet/image_sources.h>

#include "marked_text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace scrivlet {
namespace {

namespace fs = std::filesystem;

class ImageSourcesTest : public ::testing::Test {
protected:
    fs::path root() const { return fs::path(dir_.path().toStdString()); }
    // Only builds the URL; the file need not exist.
    QUrl url(const char* name) const { return QUrl::fromLocalFile(QString::fromStdString((root() / name).string())); }

    // Creates missing parent folders too, so a test can name a nested file straight away.
    void touch(const char* name) const
    {
        fs::create_directories((root() / name).parent_path());
        std::ofstream(root() / name) << "x";
    }

    // GoogleTest builds a new fixture for each test, so no test sees another's files; the
    // directory is removed with the fixture.
    QTemporaryDir dir_;
};

TEST_F(ImageSourcesTest, TakesStillImagesOfLivePhotos)
{
    // A movie is dropped only when a still image of the same base name is in the list; on its own
    // it stays. None of these files exist, so the names decide.
    EXPECT_EQ(ImageSources::files({url("IMG_0001.HEIC"), url("IMG_0001.MOV")}), QList<QUrl>{url("IMG_0001.HEIC")});
    EXPECT_EQ(ImageSources::files({url("IMG_0002.MOV")}), QList<QUrl>{url("IMG_0002.MOV")});
    EXPECT_EQ(ImageSources::files({url("clip.mp4"), url("notes.txt")}), (QList<QUrl>{url("clip.mp4"), url("notes.txt")}));
    // Base names match without regard to case and in either order: a.png removes A.m4v, and B.jpg
    // removes the b.Mp4 before it. a.mkv stays because mkv is not among the movie extensions.
    EXPECT_EQ(ImageSources::files({url("a.png"), url("A.m4v"), url("b.Mp4"), url("B.jpg"), url("a.mkv")}),
              (QList<QUrl>{url("a.png"), url("B.jpg"), url("a.mkv")}));
    EXPECT_EQ(ImageSources::movieExtensions(), (QSet<QString>{u"mov"_qs, u"mp4"_qs, u"m4v"_qs}));

    touch("Live.pvt/b.jpeg");
    touch("Live.pvt/a.heic");
    touch("Live.pvt/video.mov");
    touch("Empty.livephoto/video.mov");
    // A live photo folder is replaced, at its place in the list, by its first still image by name:
    // a.heic, though b.jpeg was created earlier. A folder without a still image, or one that does
    // not exist, adds nothing.
    EXPECT_EQ(ImageSources::files({url("x.png"), url("Live.pvt"), url("Empty.livephoto"), url("Missing.pvt"), url("y.gif")}),
              (QList<QUrl>{url("x.png"), url("Live.pvt/a.heic"), url("y.gif")}));
}

TEST_F(ImageSourcesTest, ResolvesPreviewPathsInsideTheNotesFolderOnly)
{
    const fs::path notes = root() / "notes";
    touch("notes/sub/x.png");
    touch("secret.png");
    touch("notes-other/x.png");
    // Three kinds of link: a folder link that leads out of the notes, one that stays inside, and a
    // file link that leads out.
    fs::create_directory_symlink(root(), notes / "link");
    fs::create_directory_symlink(notes / "sub", notes / "inner");
    fs::create_symlink(root() / "secret.png", notes / "leak.png");

    // Results are canonical paths, so the expected ones must start from the canonical folder as
    // well.
    const fs::path real = fs::canonical(notes);
    EXPECT_EQ(PreviewImagePath::resolve(u"sub/x.png", notes), real / "sub" / "x.png");
    // There is no x.png at this place; a path is resolved whether or not its file exists.
    EXPECT_EQ(PreviewImagePath::resolve(u"sub/../x.png", notes), real / "x.png");
    EXPECT_EQ(PreviewImagePath::resolve(u"inner/x.png", notes), real / "sub" / "x.png");
    // A link that leaves and comes back in lands inside: what counts is where the file is.
    EXPECT_EQ(PreviewImagePath::resolve(u"link/notes/sub/x.png", notes), real / "sub" / "x.png");
    EXPECT_EQ(PreviewImagePath::resolve(u"not/yet/there.png", notes), real / "not" / "yet" / "there.png");
    // "." is refused because it is the notes folder itself. notes-other begins with the same
    // letters as notes, so comparing the paths as plain text prefixes would let it through.
    const QStringView refused[] = {u"", u"/etc/hosts", u"../secret.png", u"sub/../../secret.png", u"link/secret.png",
                                   u"leak.png", u".", u"../notes-other/x.png", u"inner/../../secret.png"};
    for (const QStringView path : refused) {
        EXPECT_EQ(PreviewImagePath::resolve(path, notes), std::nullopt) << path.toString().toStdString();
    }
    // The length is given so that the view runs past the null character. Otherwise it would end
    // there and leave sub/x.png, which is accepted above.
    EXPECT_EQ(PreviewImagePath::resolve(QStringView(u"sub/x.png\0/../../../secret.png", 30), notes), std::nullopt);
}

TEST(PreviewImagePath, ResolvesNoteReferencesAgainstTheNotesFolder)
{
    // The note folder is relative to the notes folder, and an empty one means the notes folder
    // itself. From projects/alpha one ".." reaches projects, while three climb out and give no
    // path. "x/.." names no file, only the folder it started from. Schemes, drive letters,
    // queries, fragments and leading slashes are refused, as are broken escapes and an encoded
    // null.
    const struct {
        QString reference;
        QString noteFolder;
        std::optional<QString> path;
    } cases[] = {
        {u"img/a%20b.png"_qs, u"projects/alpha"_qs, u"projects/alpha/img/a b.png"_qs},
        {u"../shared/x.png"_qs, u"projects/alpha"_qs, u"projects/shared/x.png"_qs},
        {u"<./x.png>"_qs, u"projects/alpha"_qs, u"projects/alpha/x.png"_qs},
        {u" \tx.png "_qs, QString(), u"x.png"_qs},
        {u"a//b/./c.png"_qs, u"/n/"_qs, u"n/a/b/c.png"_qs},
        {u"../../../x.png"_qs, u"projects/alpha"_qs, std::nullopt},
        {u"https://example.org/x.png"_qs, QString(), std::nullopt},
        {u"data:image/png;base64,AA"_qs, QString(), std::nullopt},
        {u"file:///etc/hosts"_qs, QString(), std::nullopt},
        {u"C:\\x.png"_qs, QString(), std::nullopt},
        {u"x.png?v=2"_qs, QString(), std::nullopt},
        {u"x.png#frag"_qs, QString(), std::nullopt},
        {u"/abs.png"_qs, QString(), std::nullopt},
        {u"\\x.png"_qs, QString(), std::nullopt},
        {u"a%00.png"_qs, QString(), std::nullopt},
        {u"a%zz.png"_qs, QString(), std::nullopt},
        {u"   "_qs, QString(), std::nullopt},
        {u"<>"_qs, QString(), std::nullopt},
        {u"x/.."_qs, QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreviewImagePath::relativeToNotes(c.reference, c.noteFolder), c.path) << c.reference.toStdString();
    }
}

TEST(PreviewImagePath, EncodesSegments)
{
    // Slashes stay as separators; characters with a meaning in URLs are encoded inside each
    // segment, the percent sign included.
    EXPECT_EQ(PreviewImagePath::encoded(u"img/50% off;draft?.png"), u"img/50%25%20off%3Bdraft%3F.png");
    // Empty segments are dropped, and with them the leading, doubled and trailing slashes.
    EXPECT_EQ(PreviewImagePath::encoded(u"/a//b/"), u"a/b");
    EXPECT_EQ(PreviewImagePath::encoded(u"plain/path-1.png"), u"plain/path-1.png");
    EXPECT_EQ(PreviewImagePath::encoded(u"é#1"), u"%C3%A9%231");
}

}  // namespace
}  // namespace scrivlet
