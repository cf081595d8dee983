/*
 * Checks the table of symbol names against the drawings under ":/symbols", and the tinting of a
 * drawing. The first test loads each drawing by its resource path as well as through symbolIcon,
 * so an icon from the desktop's theme can't hide a drawing that fails to render.
 */
#include "icons/symbol_icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace agendo::ui {
namespace {

int inkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 0;
    return inked;
}

// A drawing that fails to parse renders nothing, and a name without a drawing falls back to none.
TEST(SymbolIcons, EveryNameHasADrawingThatRendersAndEveryDrawingAName)
{
    QStringList names = symbolNames();
    QStringList drawings = QDir(QStringLiteral(":/symbols")).entryList();
    QStringList expected;
    for (const QString& name : names) {
        expected.append(name + QStringLiteral(".svg"));
        QImage drawn = QIcon(QStringLiteral(":/symbols/%1.svg").arg(name)).pixmap(16, 16).toImage();
        int inked = inkedPixels(drawn);
        EXPECT_GT(inked, 8) << name.toStdString();
        // A drawing that inks all 256 pixels has no shape in its alpha, and tinting it would give
        // a plain square.
        EXPECT_LT(inked, 16 * 16) << name.toStdString();
        EXPECT_FALSE(symbolIcon(name).isNull()) << name.toStdString();
    }
    // The table keeps its own order while entryList sorts by name, so the expected names are
    // sorted before comparing.
    expected.sort();
    EXPECT_EQ(drawings, expected);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

TEST(SymbolIcons, UnknownNamesHaveNoIcon)
{
    EXPECT_TRUE(symbolIcon(QStringLiteral("no.such.symbol")).isNull());
    EXPECT_TRUE(symbolIcon(QString()).isNull());
}

TEST(SymbolIcons, TintingKeepsTheShapeInOneColour)
{
    QIcon icon(QStringLiteral(":/symbols/bold.svg"));
    QImage plain = icon.pixmap(16, 16).toImage();
    QImage tinted = tintedPixmap(icon, QSize(16, 16), 1.0, QColor(200, 20, 40)).toImage();
    ASSERT_EQ(tinted.size(), plain.size());
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            QRgb pixel = tinted.pixel(x, y);
            ASSERT_EQ(qAlpha(pixel), qAlpha(plain.pixel(x, y)));
            // Only opaque pixels are compared by colour: with partial alpha, premultiplied storage
            // rounds the channels.
            if (qAlpha(pixel) == 255) {
                EXPECT_EQ(QColor(pixel), QColor(200, 20, 40));
            }
        }
    }
}

}  // namespace
}  // namespace agendo::ui

int main(int argc, char** argv)
{
    // Has to be set before the application object is made, which loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
