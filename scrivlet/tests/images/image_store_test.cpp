/*
 * Checks where the bytes of an image end up on disk and under which name. A store call first turns
 * the configured folder into a usable one, falling back to assets, and then names the file by its
 * original name or by its hash. Original names involve a search for identical bytes, so a repeated
 * image returns the existing path; hash names rely on the name alone. The last test covers failed
 * writes, which must leave no temporary file behind. The fixture's helpers write, read and list
 * files independently of the store.
 */
#include <scrivlet/image_store.h>

#include <scrivlet/atomic_file.h>

#include "marked_text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace scrivlet {
namespace {

namespace fs = std::filesystem;

class ImageStoreTest : public ::testing::Test {
protected:
    // The fixture does not create this folder, so storing has to work when it is missing.
    fs::path note() const { return fs::path(dir_.path().toStdString()) / "note"; }
    // The folder used when the configured one is empty or refused.
    fs::path assets() const { return note() / "assets"; }

    static void writeFile(const fs::path& path, const QByteArray& bytes)
    {
        fs::create_directories(path.parent_path());
        // Binary mode keeps the bytes exact, and an existing file is overwritten.
        std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
    }

    // A missing file reads as empty bytes, the same as an empty one.
    static QByteArray readFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(in), {}));
    }

    // The bytes need not be a real image, and the media type stays image/png even when a test
    // passes another extension.
    static PreparedImage image(QByteArray data, QString filename, QString ext = u"png"_qs)
    {
        return {std::move(data), std::move(ext), u"image/png"_qs, std::move(filename), 1, 1};
    }

    // Lists files and folders alike, so leftovers show up. The names are sorted because directory
    // iteration has no fixed order; "-" sorts before ".", which puts photo-1.png ahead of
    // photo.png.
    std::vector<std::string> entries(const fs::path& folder) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    QTemporaryDir dir_;
};

TEST(ImageFolder, ValidatesConfiguredNames)
{
    // Outer blanks and trailing slashes are trimmed, but a blank at the start of an inner segment
    // is kept, as in the next case.
    EXPECT_EQ(ImageFolder::validated(u" images/2024// "), u"images/2024");
    EXPECT_EQ(ImageFolder::validated(u"my pics/ a"), u"my pics/ a");
    // A bad name is refused as a whole, not repaired. This covers dot segments, absolute and home
    // paths, backslashes, blank segments, and control or invisible characters.
    for (const QStringView refused : {u"", u"  ", u"a/../b", u"./a", u"/abs", u"~/pics", u"a\\b", u"a/ /b", u"a\tb",
                                      u"a\u200Bb"}) {
        EXPECT_EQ(ImageFolder::validated(refused), std::nullopt) << refused.toString().toStdString();
    }
    EXPECT_EQ(ImageFolder::resolve(u"../outside"), u"assets");
    EXPECT_EQ(ImageFolder::resolve(u"img"), u"img");
}

TEST_F(ImageStoreTest, ReusesIdenticalBytesUnderAnyName)
{
    const auto naming = ImageStore::Naming::original(false);
    const fs::path first = ImageStore::store(image("one", u"photo.png"_qs), note(), u"", naming);
    EXPECT_EQ(first, assets() / "photo.png");
    // The bytes are already stored, so the existing path comes back and the new file name is not
    // used.
    EXPECT_EQ(ImageStore::store(image("one", u"other.png"_qs), note(), u"", naming), first);
    EXPECT_EQ(entries(assets()), (std::vector<std::string>{"photo.png"}));

    // New bytes under a taken name get the next free number.
    EXPECT_EQ(ImageStore::store(image("two", u"photo.png"_qs), note(), u"", naming), assets() / "photo-1.png");
    EXPECT_EQ(ImageStore::store(image("three", u"photo.png"_qs), note(), u"", naming), assets() / "photo-2.png");
    EXPECT_EQ(readFile(assets() / "photo-2.png"), "three");
    EXPECT_EQ(entries(assets()), (std::vector<std::string>{"photo-1.png", "photo-2.png", "photo.png"}));
}

TEST_F(ImageStoreTest, FindsTheFirstIdenticalFileByName)
{
    // Written in reverse order, so that finding a.png cannot come from the order of creation.
    writeFile(assets() / "b.png", "same");
    writeFile(assets() / "a.png", "same");
    fs::create_directories(assets() / "dddd");  // a folder never counts, whatever its size
    // As long as "same", so a comparison of sizes alone would not tell them apart.
    writeFile(assets() / "c.png", "diff");
    EXPECT_EQ(ImageStore::identicalFile("same", assets()), assets() / "a.png");
    EXPECT_EQ(ImageStore::identicalFile("none", assets()), std::nullopt);
    EXPECT_EQ(ImageStore::identicalFile("same", assets() / "missing"), std::nullopt);
    // Names compare in their composed form: "e" + U+0301 is "é", which sorts after "f".
    writeFile(note() / "n" / "e\u0301.png", "x");
    writeFile(note() / "n" / "f.png", "x");
    // Compared as stored, the plain "e" would sort before "f" and the other file would be found.
    EXPECT_EQ(ImageStore::identicalFile("x", note() / "n"), note() / "n" / "f.png");
}

TEST_F(ImageStoreTest, NormalisesOriginalNames)
{
    EXPECT_EQ(ImageStore::store(image("a", u"Screen Shot 10:42.PNG"_qs), note(), u"", ImageStore::Naming::original(true)),
              assets() / "screen-shot-10-42.png");
    EXPECT_EQ(ImageStore::store(image("b", u"Screen Shot 10:42.PNG"_qs), note(), u"", ImageStore::Naming::original(false)),
              assets() / "Screen Shot 10-42.PNG");
}

TEST_F(ImageStoreTest, NamesByHashWithoutReading)
{
    const PreparedImage png = image("bytes", u"x.png"_qs);
    const fs::path stored = ImageStore::store(png, note(), u"", ImageStore::Naming::hash());
    // 64 hexadecimal digits of the SHA-256 and the four characters of ".png".
    EXPECT_EQ(stored.filename().string().size(), 68u);
    EXPECT_EQ(stored.filename().string(), (png.sha256() + u".png"_qs).toStdString());
    // A second store takes the name as proof of the content and writes nothing.
    writeFile(stored, "changed behind our back");
    EXPECT_EQ(ImageStore::store(png, note(), u"", ImageStore::Naming::hash()), stored);
    EXPECT_EQ(readFile(stored), "changed behind our back");

    // The extension becomes part of the file name, so an empty one, upper case, a dot or 17
    // characters are refused with an exception.
    for (const QString& ext : {QString(), u"JPG"_qs, u"a.b"_qs, QString(17, u'x')}) {
        EXPECT_THROW(ImageStore::store(image("x", u"x"_qs, ext), note(), u"", ImageStore::Naming::hash()),
                     ImageIngestError);
    }
}

TEST_F(ImageStoreTest, StoresIntoTheConfiguredFolder)
{
    const auto naming = ImageStore::Naming::original(false);
    EXPECT_EQ(ImageStore::store(image("1", u"a.png"_qs), note(), u"../outside", naming), assets() / "a.png");
    // This folder is refused as well, so the image joins the first in assets, where a.png is taken
    // by other bytes.
    EXPECT_EQ(ImageStore::store(image("2", u"a.png"_qs), note(), u"/tmp", naming), assets() / "a-1.png");
    EXPECT_EQ(ImageStore::store(image("3", u"a.png"_qs), note(), u"img/2024", naming), note() / "img" / "2024" / "a.png");
    // Both refused folders left no trace in the note folder.
    EXPECT_EQ(entries(note()), (std::vector<std::string>{"assets", "img"}));
}

TEST_F(ImageStoreTest, FailsWithoutLeavingPartialFiles)
{
    // A plain file with the folder's name keeps the folder from being created.
    writeFile(note() / "img", "a file where the image folder should be");
    EXPECT_THROW(ImageStore::store(image("x", u"a.png"_qs), note(), u"img", ImageStore::Naming::original(false)),
                 fs::filesystem_error);

    // A rename over a folder fails after the bytes were written: the temporary goes too.
    fs::create_directories(assets() / "taken.png" / "inside");
    EXPECT_THROW(writeFileAtomically(assets() / "taken.png", "bytes"), fs::filesystem_error);
    EXPECT_EQ(entries(assets()), (std::vector<std::string>{"taken.png"}));
    // The atomic write does not create missing parent folders; its caller has to.
    EXPECT_THROW(writeFileAtomically(note() / "missing" / "a.png", "bytes"), fs::filesystem_error);
}

}  // namespace
}  // namespace scrivlet
