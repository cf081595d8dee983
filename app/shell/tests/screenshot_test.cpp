// The scripted capture as the user runs it: the executable on the demo repo
// (on the virtual display this test is given), and the ways it must fail.
#include "shell/screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace agendo::ui::test {
namespace {

struct ProcessResult {
    int status;
    QString out;
    QString err;
};

class ScreenshotProcess : public ::testing::Test {
protected:
    QTemporaryDir temp;

    QString path(const QString& name) const { return temp.filePath(name); }

    QString copyDemo()
    {
        const QString repo = path(QStringLiteral("demo"));
        EXPECT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-R"), QStringLiteral(DEMO_REPO), repo}), 0);
        return repo;
    }

    ProcessResult launch(const QStringList& args)
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("AGENDO_SCOUTRY_DATA_DIR"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("AGENDO_SCOUTRY_CONFIG_DIR"), path(QStringLiteral("config")));
        env.insert(QStringLiteral("AGENDO_SCOUTRY_KEYRING"), QStringLiteral("off"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp.path());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(temp.path());
        process.start(QStringLiteral(AGENDO_SCOUTRY_EXE), args);
        EXPECT_TRUE(process.waitForFinished(120000)) << "the capture never ended: " << process.errorString().toStdString();
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromLocal8Bit(process.readAllStandardOutput()),
                QString::fromLocal8Bit(process.readAllStandardError())};
    }
};

// Colours in a region: a drawn page has text in it, a blank one has one colour.
int coloursIn(const QImage& image, const QRect& area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2) colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

TEST_F(ScreenshotProcess, SplitModeWritesTheWholeWindowWithThePreviewDrawn)
{
    const QString repo = copyDemo();
    // Opening a repo selects no document: the spec is opened by the flag.
    const ProcessResult result =
        launch({repo, QStringLiteral("--screenshot"), QStringLiteral("out.png"), QStringLiteral("--mode"),
                QStringLiteral("split"), QStringLiteral("--open"), QStringLiteral("spec.md"), QStringLiteral("--delay"),
                QStringLiteral("1")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("Wrote out.png\n"));
    const QImage image(path(QStringLiteral("out.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), screenshot::windowSize);
    // The right third of the window is the preview in split mode: the page's text, not one colour.
    EXPECT_GT(coloursIn(image, QRect(1000, 200, 400, 500)), 8) << "the preview area is blank";
    EXPECT_FALSE(result.err.contains(QStringLiteral("still blank"))) << result.err.toStdString();
}

TEST_F(ScreenshotProcess, AnUnwritablePathOrNoWindowEndsWithStatus2)
{
    const QString repo = copyDemo();
    const ProcessResult unwritable = launch({repo, QStringLiteral("--screenshot"), path(QStringLiteral("missing/out.png")),
                                QStringLiteral("--delay"), QStringLiteral("0")});
    EXPECT_EQ(unwritable.status, 2) << unwritable.err.toStdString();
    EXPECT_FALSE(unwritable.out.contains(QStringLiteral("Wrote")));

    const ProcessResult noWindow = launch({path(QStringLiteral("no-such-repo")), QStringLiteral("--screenshot"),
                              QStringLiteral("out.png")});
    EXPECT_EQ(noWindow.status, 2);
    EXPECT_TRUE(noWindow.err.contains(QStringLiteral("no window opened"))) << noWindow.err.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.png"))));
}

// Opening a pipe, which is no regular file, raises an alert: no one is there to
// answer it, so it is written to the standard error, answered, and the capture
// goes on. A wait for a click would end at the launch's time-out.
TEST_F(ScreenshotProcess, AnAlertIsWrittenToStandardErrorAndAnsweredAndTheCaptureGoesOn)
{
    const QString repo = path(QStringLiteral("repo"));
    ASSERT_TRUE(QDir().mkpath(repo + QStringLiteral("/.git")));
    const QString pipe = QFileInfo(repo).canonicalFilePath() + QStringLiteral("/pipe.md");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const ProcessResult result = launch({repo, QStringLiteral("--screenshot"), QStringLiteral("out.png"),
                                         QStringLiteral("--open"), QStringLiteral("pipe.md"), QStringLiteral("--delay"),
                                         QStringLiteral("0")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, QStringLiteral("Wrote out.png\n"));
    EXPECT_TRUE(result.err.contains(pipe + QStringLiteral(" is not a regular file (answered \u201COK\u201D)")))
        << result.err.toStdString();
    EXPECT_EQ(QImage(path(QStringLiteral("out.png"))).size(), screenshot::windowSize);
}

TEST(Screenshot, BlankMeansOneColourInTheArea)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_TRUE(screenshot::isBlank(image, QRect(0, 0, 20, 10)));
    image.setPixel(15, 5, qRgb(0, 0, 0));
    EXPECT_TRUE(screenshot::isBlank(image, QRect(0, 0, 10, 10)));
    EXPECT_FALSE(screenshot::isBlank(image, QRect(10, 0, 10, 10)));
    EXPECT_TRUE(screenshot::isBlank(image, QRect(30, 30, 5, 5))) << "outside the image nothing is drawn";
}

}  // namespace
}  // namespace agendo::ui::test
