/*
 * Checks that holdsText compares a file's raw bytes with a text exactly as decoding the bytes
 * first would, and that readDiskBytes returns those bytes unchanged together with the file's
 * stamp.
 */
#include "model/disk_bytes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <random>

using namespace agendo::ui;

namespace {

// The text as UTF-8, with no file behind it and so no stamp.
DiskBytes bytesOf(const QString& text)
{
    return {text.toStdString(), {}};
}

// Texts of one- to four-byte characters, compared with every one-character
// change at every position against decoding the bytes first.
TEST(DiskBytesTest, HoldsTextAgreesWithDecodingAtEveryPosition)
{
    const QString alphabet = QStringLiteral("a\n\u00E9\u00A0\u2028\u20AC\uFEFF") + QString::fromUcs4(U"\U0001F600", 1);
    std::mt19937 random(7);
    for (int length = 0; length < 24; ++length) {
        QString text;
        for (int i = 0; i < length; ++i) {
            // The alphabet's last unit is the low half of the emoji; leaving it out of the range
            // makes the draw land on the high half, which then brings its pair.
            const qsizetype at = qsizetype(random() % (alphabet.size() - 1));
            text += alphabet[at].isHighSurrogate() ? alphabet.mid(at, 2) : QString(alphabet[at]);
        }
        const DiskBytes disk = bytesOf(text);
        ASSERT_TRUE(holdsText(disk, text)) << text.toStdString();
        for (qsizetype at = 0; at < text.size(); ++at) {
            // Replacing one half of a pair would leave the other half alone, which is no valid
            // text.
            if (text[at].isSurrogate()) continue;
            // One, two and three bytes long; U+00E8 differs from the alphabet's U+00E9, and U+20AD
            // from U+20AC, in the last byte alone.
            for (QChar other : {QChar(u'b'), QChar(u'\u00E8'), QChar(u'\u20AD')}) {
                QString changed = text;
                changed[at] = other;
                EXPECT_EQ(holdsText(disk, changed), QString::fromStdString(disk.bytes) == changed)
                    << text.toStdString() << " @" << at;
            }
        }
        // A text longer or shorter by its end must not pass as a match of the common start.
        EXPECT_FALSE(holdsText(disk, text + u'x'));
        if (!text.isEmpty()) {
            EXPECT_FALSE(holdsText(disk, text.chopped(1)));
        }
    }
}

TEST(DiskBytesTest, ReadsTheBytesAsTheyStandWithTheStampOfTheFileRead)
{
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath(QStringLiteral("a.md")).toStdString();
    const std::string bytes = "caf\xC3\xA9\r\n\xE2\x80\xA8\xC2\xA0";
    std::ofstream(file, std::ios::binary) << bytes;
    const std::optional<DiskBytes> read = readDiskBytes(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, bytes);
    EXPECT_EQ(read->stamp, readFileStamp(file));
    EXPECT_EQ(readDiskText(file)->stamp, readFileStamp(file));
    EXPECT_FALSE(readDiskBytes(folder.filePath(QStringLiteral("missing.md")).toStdString()));
}

}  // namespace
