/*
 * Joins small PDFs made on the spot and reads the text back with the `pdftotext` program, so the
 * page order is checked in the written file itself. A second test checks that a failed read names
 * its file.
 */
#include "export/pdf_join.h"

#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace agendo::ui {
namespace {

namespace fs = std::filesystem;

// A PDF of one page that reads `word`.
fs::path onePage(const QTemporaryDir& folder, const QString& word)
{
    const QString file = folder.filePath(word + QStringLiteral(".pdf"));
    QPdfWriter writer(file);
    // Declared after the writer, so it is destroyed first and ends the painting while the writer
    // still exists; the file is complete once the function returns.
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), word);
    return file.toStdString();
}

TEST(PdfJoin, PagesFollowTheirPlacesWhateverOrderTheyAreReadIn)
{
    QTemporaryDir folder;
    const std::vector<fs::path> files{onePage(folder, QStringLiteral("one")), onePage(folder, QStringLiteral("two")),
                                      onePage(folder, QStringLiteral("three"))};
    PdfJoin join(3);
    // Read side by side, as printed parts are.
    std::vector<std::thread> reads;
    // `place` is captured by value, as the loop variable changes while the threads run. The places
    // start with the last one, so an order taken from the reads would likely show.
    for (const int place : {2, 0, 1}) reads.emplace_back([&, place] { join.add(place, files[place]); });
    // `write` may run only once every `add` has returned.
    for (std::thread& read : reads) read.join();
    const fs::path joined = folder.filePath(QStringLiteral("joined.pdf")).toStdString();
    join.write(joined);

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QString::fromStdString(joined.string()), QStringLiteral("-")});
    // False too when `pdftotext` can't be started, so the test needs it installed.
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    // `simplified` turns the line ends and form feeds between pages into single blanks.
    EXPECT_EQ(QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified().toStdString(), "one two three");
}

TEST(PdfJoin, NamesTheFileItCannotRead)
{
    PdfJoin join(1);
    try {
        join.add(0, "/nonexistent/part.pdf");
        // `FAIL` returns from the test and throws nothing, so the handler below doesn't see it.
        FAIL() << "read a missing file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("/nonexistent/part.pdf"), std::string::npos) << error.what();
    }
}

}  // namespace
}  // namespace agendo::ui
