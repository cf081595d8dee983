// Images pasted, ingested and downloaded into an item of a real repo, and the window's links
// and drops.
#include "editor/editor_controller.h"
#include "editor/editor_media.h"
#include "editor/editor_status.h"
#include "editor/markdown_text_view.h"
#include "image_fixtures.h"
#include "kit/desktop_hooks.h"
#include "model/document.h"
#include "model/workspace.h"
#include "window_fixtures.h"

#include <QDir>
#include <QMimeData>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

// The item has a folder to itself, so what is pasted into it lands in `images` and `attachments`
// beside this README, where the tests look.
const QString itemPath = QStringLiteral(".plans/features/FEAT-trail-map/README.md");
// The whole message for bytes without a name. A file's name and ": " come before it when the image
// came from a file.
const QString tooLarge =
    QStringLiteral("Stored images must be smaller than 20 MB. With PNG conversion enabled, source images can be up to 100 MB.");

// A repo with an item in its own folder, open and selected in a window.
struct ItemWindow {
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController* window = nullptr;
    int beeps = 0;
    QStringList opened;

    // The item is written before the window opens it. The hooks capture `this`, so an ItemWindow
    // has to stay where it was built; tests keep it as a local.
    ItemWindow()
    {
        repo.folder.put(itemPath.toStdString(), "---\nid: FEAT-trail-map-7K2M\ntype: feature\ntitle: Trail map\n"
                                                "status: open\n---\n# Trail map\n\n");
        window = fixture.open(repo.root(), itemPath);
        desktopHooks().beep = [this] { ++beeps; };
        desktopHooks().openWithDefaultApplication = [this](const QString& path) {
            if (!mayOpenWithDefaultApplication(path)) return false;
            opened.append(QDir(repo.root()).relativeFilePath(path));
            return true;
        };
        // Pasted text goes in at the cursor, so it is put after the heading and clear of the front
        // matter.
        editor().textView().moveCursor(QTextCursor::End);
    }
    // The hooks point into this object and must not outlive it.
    ~ItemWindow() { resetDesktopHooks(); }

    // Dereferences the selected editor, so this and the helpers built on it need a document that
    // is still open.
    EditorController& editor() const { return *window->selectedEditor(); }
    QString text() const { return editor().textView().toPlainText(); }
    QString message() const { return editor().status().message(); }
    // Waits for the editor's background image work to be done.
    void settle() const
    {
        // The limit of 20 seconds only bounds the wait, which ends as soon as the busy count is
        // zero. Running out of time marks the test failed but doesn't stop it. The events
        // processed afterwards deliver what the finished work has queued.
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor().status().busyCount() == 0; }, 20000));
        QCoreApplication::processEvents();
    }
    QStringList images() const
    {
        // Sorted by name, so lists can be compared directly. A folder that was never created gives
        // an empty list.
        return QDir(repo.file(".plans/features/FEAT-trail-map/images")).entryList(QDir::Files, QDir::Name);
    }
    QString putFile(const QString& rel, const QByteArray& bytes) const
    {
        repo.folder.put(rel.toStdString(), bytes.toStdString());
        return repo.file(rel);
    }
};

std::unique_ptr<QMimeData> files(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// The encoded bytes go in under their MIME type instead of as a decoded QImage, so the editor gets
// exactly these bytes, with any padding a test has added.
std::unique_ptr<QMimeData> imageData(const QString& type, const QByteArray& bytes)
{
    auto data = std::make_unique<QMimeData>();
    data->setData(type, bytes);
    return data;
}

TEST(ImagePaste, FilesAndImageDataBecomeImagesOfTheItem)
{
    ItemWindow w;
    // The blank in the name matters: a Markdown link target with a blank needs the angle brackets
    // expected below, while the alt text is the bare name without its extension.
    const QString shot = w.putFile("outside/shot one.png", scrivlet::fixtures::png(4, 3));
    const QString pdf = w.putFile("outside/report.pdf", "%PDF-1.4\n");
    ASSERT_TRUE(w.editor().media().handlePaste(*files({shot, pdf})));
    w.settle();
    EXPECT_TRUE(w.text().contains("![shot one](<images/shot one.png>)\n")) << w.text().toStdString();
    EXPECT_TRUE(w.text().contains("report.pdf")) << "the PDF is attached with a link";
    EXPECT_TRUE(QFile::exists(w.repo.file(".plans/features/FEAT-trail-map/attachments/report.pdf")));

    // TIFF data with conversion on (the default) is stored as a time-stamped PNG.
    ASSERT_TRUE(w.editor().media().handlePaste(*imageData("image/tiff", scrivlet::fixtures::encoded(
                                                                       scrivlet::fixtures::halves(4, 3), "tiff"))));
    w.settle();
    const QRegularExpression pasted(QStringLiteral("^pasted-\\d{8}-\\d{6}\\.png$"));
    // The folder also holds "shot one.png" from the first paste, so only the names that match the
    // pattern are counted.
    ASSERT_EQ(w.images().filter(pasted).size(), 1) << w.images().join(u' ').toStdString();
    EXPECT_TRUE(w.text().contains("](images/" + w.images().filter(pasted).first() + ")\n"));
    // The item's attachment list follows the new images as an undo step of its own.
    EXPECT_EQ(w.editor().undoActionName(), "Update Attachments");
    // In the image reference a ")" follows the name. The name directly before a line end can
    // therefore only be its entry in the attachment list.
    EXPECT_TRUE(w.text().contains("images/" + w.images().filter(pasted).first() + "\n")) << w.text().toStdString();
    // This is still the message from attaching the PDF. An error from the TIFF paste would have
    // replaced it.
    EXPECT_EQ(w.message(), "Attached 1 file.") << "nothing failed since";
}

TEST(ImagePaste, TooLargeImagesAreReportedAndTheOthersInserted)
{
    ItemWindow w;
    // With conversion on, a source of up to 100 MB would be accepted, and the 20 MB limit wouldn't
    // apply to the source as it is here.
    w.fixture.settings().setConvertImagesToPNG(false);
    QByteArray big = scrivlet::fixtures::png(4, 3);
    // One byte more than 20 MiB, 20971521 in all. The zeros come after the complete PNG, so its
    // signature and header are still those of a real image and only its size can be the reason to
    // refuse it.
    big.resize(20 * 1024 * 1024 + 1, '\0');
    const QString bigFile = w.putFile("outside/big.png", big);
    const QString small = w.putFile("outside/small.png", scrivlet::fixtures::png(2, 2));

    ASSERT_TRUE(w.editor().media().handlePaste(*imageData("image/png", big)));
    w.settle();
    EXPECT_EQ(w.message(), tooLarge);

    ASSERT_TRUE(w.editor().media().handlePaste(*files({bigFile, small})));
    w.settle();
    // Several files can be pasted together, so the message names the one that failed. The pasted
    // bytes above had no name to give.
    EXPECT_EQ(w.message(), "big.png: " + tooLarge);
    // Neither paste of the large image left a file behind, and its failure didn't stop the small
    // one after it in the list.
    EXPECT_EQ(w.images(), QStringList{"small.png"});
    EXPECT_TRUE(w.text().endsWith("\n![small](images/small.png)\n"));
}

TEST(ImagePaste, HTMLKeepsRemoteImagesStoresDataAndReportsMissingDataOnce)
{
    ItemWindow w;
    auto data = std::make_unique<QMimeData>();
    // The plain text holds only "Intro". Finding "- one" in the result below shows that the HTML
    // was used and not this.
    data->setText("Intro");
    // Four kinds of source: a web address stays a link, a data: address is stored as a file, and
    // the blob: and cid: ones name data that isn't in the clipboard. The last two fail together
    // and share one message.
    data->setHtml("<p>Intro</p><ul><li>one</li></ul><img alt=\"R\" src=\"https://example.org/r.png\">"
                  "<img alt=\"D\" src=\"data:image/png;base64," +
                  QString::fromLatin1(scrivlet::fixtures::png(2, 2).toBase64()) +
                  "\"><img src=\"blob:x\"><img src=\"cid:y\">");
    ASSERT_TRUE(w.editor().media().handlePaste(*data));
    w.settle();
    EXPECT_TRUE(w.text().contains("![R](https://example.org/r.png)")) << w.text().toStdString();
    EXPECT_TRUE(w.text().contains("- one"));
    EXPECT_EQ(w.images().size(), 1);
    // The stored name isn't fixed here, so it is read from the folder. value(0) gives an empty
    // string instead of failing hard when nothing was stored.
    EXPECT_TRUE(w.text().contains("](images/" + w.images().value(0) + ")"));
    EXPECT_EQ(w.message(), "An image couldn't be pasted: the app it came from didn't include its data.");
}

TEST(ImagePaste, TwentyIngestsAtOnceKeepEveryImage)
{
    ItemWindow w;
    // The loop never returns to the event loop by itself, and settle() comes only after it, so the
    // ingests overlap. The widths run from 2 to 21, which makes each picture different from the
    // others.
    for (int i = 0; i < 20; ++i) {
        // The same name within one second: the core proposes one free name to several of them.
        w.editor().media().ingestImages({ImageInput::bytes(scrivlet::fixtures::png(2 + i, 2), "pasted-image.png")});
    }
    w.settle();
    const QStringList stored = w.images();
    // Two ingests that settled on the same name would overwrite one another and leave fewer than
    // 20 files.
    ASSERT_EQ(stored.size(), 20) << stored.join(u' ').toStdString();
    for (const QString& name : stored) EXPECT_TRUE(w.text().contains("](images/" + name + ")")) << name.toStdString();
}

// Answers each connection with the response its path names.
class LoopbackServer {
public:
    explicit LoopbackServer(std::map<QByteArray, QByteArray> responses) : responses_(std::move(responses))
    {
        // No port is given, so the system picks a free one, and url() asks the server which it
        // was. Tests that run side by side don't collide.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket* socket = server_.nextPendingConnection();
            // The socket is the context object as well as the sender, so the handler goes away
            // with it.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                const QByteArray request = socket->readAll();
                // A request starts like "GET /pic.png HTTP/1.1", so the second word is the path. A
                // request without one gives an empty path and is answered with 404.
                const QByteArray path = request.split(' ').value(1);
                socket->write(responses_.count(path) ? responses_[path] : QByteArray("HTTP/1.1 404 Not Found\r\n\r\n"));
                // Qt writes out what is still pending before it closes the connection, so even the
                // 21 MiB body is sent whole.
                socket->disconnectFromHost();
            });
        });
    }
    QString url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }

private:
    QTcpServer server_;
    std::map<QByteArray, QByteArray> responses_;
};

// The length is taken from the body, so the client can tell a complete answer from one cut short.
// "Connection: close" matches the server, which hangs up after each answer.
QByteArray ok(const QByteArray& type, const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

TEST(ImagePicker, OffersCameraFilesWithUpperCaseExtensions)
{
    ItemWindow w;
    const QString camera = w.putFile("outside/IMG_1.JPG", scrivlet::fixtures::encoded(scrivlet::fixtures::halves(4, 3), "jpg"));
    // The answer is set before the picker is asked for, since the fake dialog replies from what it
    // was given.
    w.fixture.dialogs().answerOpenFiles({camera});
    w.window->pickImage();
    w.settle();
    ASSERT_EQ(w.fixture.dialogs().shownOpenFiles().size(), 1);
    const QStringList filters = w.fixture.dialogs().shownOpenFiles().first().nameFilters;
    ASSERT_EQ(filters.size(), 1);
    // Name filters can be matched with regard to case, and "*.jpg" alone would then hide
    // IMG_1.JPG.
    EXPECT_TRUE(filters.first().contains("*.jpg") && filters.first().contains("*.JPG")) << filters.first().toStdString();
    EXPECT_FALSE(w.images().isEmpty()) << "the picked file is added";
}

TEST(ImageDownload, ImagesAreStoredAndEveryFailureIsReported)
{
    ItemWindow w;
    w.fixture.settings().setConvertImagesToPNG(false);
    QByteArray big = scrivlet::fixtures::png(4, 3);
    // Conversion is off here too, so 21 MiB is over the limit for a stored image.
    big.resize(21 * 1024 * 1024, '\0');
    LoopbackServer server({{"/pic.png", ok("image/png", scrivlet::fixtures::png(3, 3))},
                           {"/page", ok("text/html", "<html>Not here</html>")},
                           {"/big.png", ok("image/png", big)},
                           {"/away", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n"}});
    // Listening and then closing yields a port that was free a moment ago and that nothing answers
    // on, so a connection to it fails.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/x.png").arg(closed.serverPort());
    closed.close();

    struct Case {
        QString url;
        QString message;  // a prefix; empty: stored
    };
    // The one success comes last. Its check that the folder holds just "pic.png" thus also proves
    // that the four failures before it stored nothing. "/away" redirects to a local file, which
    // must be reported like any failed download.
    for (const Case& c : std::vector<Case>{{server.url("/page"), "Choose a supported image."},
                                           {server.url("/big.png"), tooLarge},
                                           {unreachable, "Couldn't download the image: "},
                                           {server.url("/away"), "Couldn't download the image: "},
                                           {server.url("/pic.png"), ""}}) {
        const QString reference = "![r](" + c.url + ")";
        w.editor().replaceAllText("Before\n" + reference + "\n", false);
        w.fixture.clock().advance(std::chrono::seconds(5));  // the document sees it has no front matter now
        // "Before" and its line end take 7 characters, so the reference starts at 7 and offset 9
        // is the "r" in its brackets. Any later position is out of date once the edit below has
        // put a line in front.
        w.editor().media().downloadImage(9);
        // Meanwhile another image comes before it: the reference is found where it went.
        w.editor().apply({{0, 0}, "![other](images/other.png)\n", {0, 0}});
        w.settle();
        if (c.message.isEmpty()) {
            EXPECT_EQ(w.images(), QStringList{"pic.png"});
            EXPECT_EQ(w.text(), "![other](images/other.png)\nBefore\n![r](images/pic.png)\n");
            // Without front matter there is no attachment list to update, so the download itself
            // is the last undo step. In the paste test above, "Update Attachments" came after it.
            EXPECT_EQ(w.editor().undoActionName(), "Download Image");
        } else {
            EXPECT_TRUE(w.message().startsWith(c.message)) << c.url.toStdString() << ": " << w.message().toStdString();
            EXPECT_TRUE(w.text().contains(reference)) << "the text is left as it was";
        }
    }
}

TEST(ImageDownload, AReferenceReplacedMeanwhileIsLeftAlone)
{
    ItemWindow w;
    LoopbackServer server({{"/pic.png", ok("image/png", scrivlet::fixtures::png(3, 3))}});
    // The address starts after the 5 characters "![r](" and ends before the ")", so its length is
    // the reference's size less 6. The edit below replaces exactly that range.
    const QString reference = "![r](" + server.url("/pic.png") + ")";
    w.editor().replaceAllText(reference + "\n", false);
    w.editor().media().downloadImage(1);
    // Another image now sits where the downloaded one was, and no reference to its address is left.
    w.editor().apply({{5, reference.size() - 6}, "images/mine.png", {0, 0}});
    w.settle();
    EXPECT_EQ(w.text(), "![r](images/mine.png)\n");
    EXPECT_EQ(w.images(), QStringList{"pic.png"}) << "the file stays, unreferenced";
}

TEST(WindowLinks, RepoFilesOpenAndEverythingElseBeeps)
{
    ItemWindow w;
    w.putFile("notes/deeper/plan.md", "# Plan\n");
    w.putFile("notes/report.pdf", "%PDF-1.4\n");
    w.putFile("notes/run.desktop", "[Desktop Entry]\nExec=true\n");
    TempFolder outside{"outside"};
    outside.put("secret.pdf", "%PDF-1.4\n");
    Document* idea = w.window->openDocument("notes/idea.md");
    ASSERT_TRUE(idea);
    // A relative path that climbs out of the repo to a file that does exist. The beep is then for
    // leaving the repo and not for a missing file.
    const QString escape = QDir(w.repo.file("notes")).relativeFilePath(qPath(outside.path() / "secret.pdf"));

    struct Case {
        QString link;
        int beeps;
        QStringList opened;
    };
    // Links are resolved from the folder of idea.md, so "report.pdf" means notes/report.pdf. The
    // plan link stays last because the check after the loop expects its document to be selected,
    // with "#part" not taken as part of the path.
    for (const Case& c : std::vector<Case>{{"report.pdf", 0, {"notes/report.pdf"}},
                                           {"run.desktop", 1, {}},
                                           {escape, 1, {}},
                                           {"ftp://example.org/a.pdf", 1, {}},
                                           {"missing.md", 1, {}},
                                           {"deeper/plan.md#part", 0, {}}}) {
        // Both records are cleared so that each case is judged only by what its own link did.
        w.beeps = 0;
        w.opened.clear();
        w.window->openRelativeLink(c.link, idea);
        EXPECT_EQ(w.beeps, c.beeps) << c.link.toStdString();
        EXPECT_EQ(w.opened, c.opened) << c.link.toStdString();
    }
    EXPECT_EQ(w.window->selectedDocument()->path(), "notes/deeper/plan.md");
    w.beeps = 0;
    w.window->openRelativeLink("report.pdf", nullptr);
    EXPECT_EQ(w.beeps, 1) << "a link from no document leads nowhere";
}

TEST(WindowDrops, RepoDocumentsOpenAndOtherFilesAttachToTheLastOne)
{
    ItemWindow w;
    w.putFile(".plans/features/FEAT-second/README.md",
              "---\nid: FEAT-second-7K2N\ntype: feature\ntitle: Second\nstatus: open\n---\n# Second\n");
    w.putFile("notes/UPPER.MD", "# Upper\n");
    TempFolder outside{"dropped"};
    outside.put("photo.png", scrivlet::fixtures::png(2, 2).toStdString());
    outside.put("alien.md", "# Alien\n");
    const auto url = [](const QString& path) { return QUrl::fromLocalFile(path); };

    // The two repo documents become tabs and the later one is selected, so both outside files go
    // to FEAT-second: the picture to `images`, the Markdown file to `attachments`. The checks
    // follow without settle(), so the files have to be in place when openDropped() returns.
    w.window->openDropped({url(w.repo.file("notes/UPPER.MD")), url(w.repo.file(".plans/features/FEAT-second/README.md")),
                           url(qPath(outside.path() / "photo.png")), url(qPath(outside.path() / "alien.md"))});
    EXPECT_TRUE(w.window->workspace().documentFor("notes/UPPER.MD"));
    EXPECT_EQ(w.window->selectedDocument()->path(), ".plans/features/FEAT-second/README.md");
    EXPECT_TRUE(QFile::exists(w.repo.file(".plans/features/FEAT-second/images/photo.png")));
    EXPECT_TRUE(QFile::exists(w.repo.file(".plans/features/FEAT-second/attachments/alien.md")))
        << "a Markdown file from outside the repo is attached";
    EXPECT_EQ(w.beeps, 0);

    // Closing the tabs leaves no document selected. From here on editor(), text(), message() and
    // settle() can't be used.
    for (Document* open : w.window->workspace().tabs()) w.window->workspace().removeTab(*open);
    w.window->openDropped({url(qPath(outside.path() / "photo.png"))});
    EXPECT_EQ(w.beeps, 1) << "nothing selected to attach to";
    w.window->pickImage();
    EXPECT_TRUE(w.fixture.dialogs().shownOpenFiles().isEmpty()) << "no picker without a document";
}

}  // namespace
}  // namespace agendo::ui::test
