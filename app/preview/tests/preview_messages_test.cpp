// The page's messages and the payload, without waiting for the page.
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "preview/preview_controller.h"

#include "preview_fixtures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace agendo::ui;

namespace {

// Text that is not a JSON object becomes an empty object, so a typing mistake in a test would look
// like a message without a type.
QJsonObject body(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

// Builds a controller on throwaway settings and a throwaway repo. The tests call its methods
// directly and read its signals, so they need not wait for the page. The settings refer to the
// defaults and the controller to the settings, which fixes the order of the members.
class PreviewMessagesTest : public ::testing::Test {
protected:
    QTemporaryDir dataDir;
    DefaultsStore defaults{dataDir.filePath("defaults.json")};
    AppSettings settings{defaults};
    preview_testing::TempRepo repo;
    PreviewController preview{settings};
};

}  // namespace

TEST_F(PreviewMessagesTest, ScrollLineKeyMissingStyleSheetAndTheme)
{
    EXPECT_FALSE(preview.payload("x", std::nullopt).contains("scrollLine"));
    EXPECT_EQ(preview.payload("x", 0).value("scrollLine"), QJsonValue(0));
    // A sheet that cannot be read is sent as an empty text, with the key still present.
    settings.setCustomCSSPath(repo.dir.filePath("missing.css"));
    EXPECT_EQ(preview.payload("text", std::nullopt).value("customCSS"), QJsonValue(""));

    // Only `system` looks at the dark flag; a fixed choice wins over it.
    EXPECT_EQ(PreviewController::theme("system", true), "dark");
    EXPECT_EQ(PreviewController::theme("system", false), "light");
    EXPECT_EQ(PreviewController::theme("light", true), "light");
    EXPECT_EQ(PreviewController::theme("dark", false), "dark");
}

TEST_F(PreviewMessagesTest, MessageTable)
{
    QSignalSpy tasks(&preview, &PreviewController::taskClicked);
    QSignalSpy images(&preview, &PreviewController::imageOpenRequested);
    QSignalSpy links(&preview, &PreviewController::relativeLinkRequested);
    QSignalSpy errors(&preview, &PreviewController::scriptError);
    repo.write("notes/other.md", "# Other");
    repo.write("notes/pic.png", scrivlet::fixtures::png(4, 3));
    preview.setDocument({repo.root(), {}, "notes"});
    preview.render("", std::nullopt);

    // Values of the wrong type are dropped, not converted: the text "9" and the fraction 2.5 leave
    // the 7 in place.
    preview.handleMessage(body(R"({"type":"scroll","line":7})"));
    preview.handleMessage(body(R"({"type":"scroll","line":"9"})"));
    preview.handleMessage(body(R"({"type":"scroll","line":2.5})"));
    EXPECT_EQ(preview.lastTopLine(), 7);

    preview.handleMessage(body(R"({"type":"task","line":4})"));
    preview.handleMessage(body(R"({"type":"task","line":"4"})"));
    preview.handleMessage(body(R"({"type":"task"})"));
    ASSERT_EQ(tasks.size(), 1);
    EXPECT_EQ(tasks.first().at(0).toInt(), 4);

    // The signal carries the path of the file on disk. The URL that climbs out of the repo and the
    // `file:` URL raise none.
    preview.handleMessage(body(R"({"type":"image","src":"nibbet-asset://local/notes/pic.png"})"));
    preview.handleMessage(body(R"({"type":"image","src":"nibbet-asset://local/../../etc/passwd"})"));
    preview.handleMessage(body(R"({"type":"image","src":"file:///etc/passwd"})"));
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images.first().at(0).toString().toStdString(), (repo.root() / "notes/pic.png").string());

    // The controller does not judge relative or file links; it hands them on as written, even
    // those that lead outside or to nothing. Of the seven messages, the one without `href` and the
    // mail link are held back, which leaves five.
    preview.handleMessage(body(R"({"type":"link","href":"other.md"})"));
    preview.handleMessage(body(R"({"type":"link","href":"../../outside.md"})"));
    preview.handleMessage(body(R"({"type":"link","href":"file:///etc/passwd"})"));
    preview.handleMessage(body(R"({"type":"link","href":"missing.md"})"));
    preview.handleMessage(body(R"({"type":"link"})"));
    preview.handleMessage(body(R"({"type":"link","href":"#top"})"));
    // The window follows them for the document; web and mail links never get there.
    preview.handleMessage(body(R"({"type":"link","href":"MAILTO:a@example.org"})"));
    QStringList handedOn;
    for (const auto& args : links) handedOn << args.at(0).toString();
    EXPECT_EQ(handedOn, QStringList({"other.md", "../../outside.md", "file:///etc/passwd", "missing.md", "#top"}));

    QGuiApplication::clipboard()->setText("before");
    preview.handleMessage(body(R"({"type":"copy","text":5})"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    preview.handleMessage(body(R"({"type":"copy","text":"let a = 1;"})"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "let a = 1;");

    // An error is still reported when its message is not a string, with `?` in its place.
    preview.handleMessage(body(R"({"type":"jserror","message":"boom"})"));
    preview.handleMessage(body(R"({"type":"jserror","message":3})"));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.at(0).at(0).toString(), "boom");
    EXPECT_EQ(errors.at(1).at(0).toString(), "?");

    // These have no expectation after them; the test passes when the controller gets through a
    // missing, mistyped or unknown `type`.
    preview.handleMessage(body(R"({})"));
    preview.handleMessage(body(R"({"type":5})"));
    preview.handleMessage(body(R"({"type":"unknown"})"));
}

// The notice over a text past the limit gives its size and the limit so that they never read
// the same: in full just past it, in millions well past it.
TEST(PreviewNotice, GivesTheSizeAndTheLimitAsFiguresThatDiffer)
{
    // 2,049,999 would round to 2.0 million, the same as the limit, so it is given in full.
    // 12,345,678 rounds to 12.3 million, which already differs.
    const struct {
        qsizetype length;
        const char* figures;
    } cases[] = {
        {PreviewController::largestPreviewedText + 1, "it has 2,000,001 characters, the preview shows up to 2,000,000."},
        {PreviewController::largestPreviewedText + 49'999, "it has 2,049,999 characters, the preview shows up to 2,000,000."},
        {12'345'678, "it has 12.3 million characters, the preview shows up to 2.0 million."},
    };
    for (const auto& c : cases) {
        const QString notice = PreviewController::tooLargeNotice(c.length);
        EXPECT_TRUE(notice.contains(QString::fromUtf8(c.figures))) << notice.toStdString();
    }
}
