// The page in a real web engine: rendering, sanitising, edits shown in place,
// image serving and the pending slot. One page serves the suite: starting one
// costs seconds.
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "preview/image_scheme_handler.h"
#include "preview/preview_controller.h"

#include <scrivlet/headings.h>

#include "preview_fixtures.h"
#include "preview/testing/display_waits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

using namespace agendo::ui;

namespace {


// One controller with settings of its own in a temporary folder. Each member depends on the one
// above it, and destruction runs the other way, so the controller goes while its settings still
// exist.
struct SharedPage {
    QTemporaryDir dataDir;
    DefaultsStore defaults{dataDir.filePath("defaults.json")};
    AppSettings settings{defaults};
    PreviewController preview{settings};
};

// Gives the tests the suite's one page and a fresh repo each. The two references are bound when a
// test object is made, which Google Test does after `SetUpTestSuite`, so `shared` is set by then.
// What a test leaves on the page or the clipboard carries over to the next; `TearDown` puts back
// the settings alone.
class PreviewPageTest : public ::testing::Test {
protected:
    static inline SharedPage* shared = nullptr;
    AppSettings& settings = shared->settings;
    PreviewController& preview = shared->preview;
    preview_testing::TempRepo repo;

    // The view is given a size and shown because the tests on parked chunks and scroll positions
    // depend on what is in view.
    static void SetUpTestSuite()
    {
        shared = new SharedPage;
        shared->preview.webView()->resize(800, 600);
        shared->preview.webView()->show();
    }
    // Runs inside `RUN_ALL_TESTS`, while the application object in `main` still exists; leaving
    // the page to static destruction would be too late for a web view.
    static void TearDownTestSuite() { delete std::exchange(shared, nullptr); }
    void TearDown() override
    {
        // A changed preference re-renders the page a moment later: only what a
        // test changed is restored, and its render is waited for, so that it
        // lands in no later test.
        QSignalSpy rendered(&preview, &PreviewController::rendered);
        // Set when a change below will cause a render, so that a test that touched none of these
        // preferences does not wait for a signal that would not come.
        bool restored = false;
        if (settings.previewTheme() != QStringLiteral("system")) {
            settings.setPreviewTheme(QStringLiteral("system"));
            restored = true;
        }
        if (settings.loadRemoteImages()) {
            settings.setLoadRemoteImages(false);
            restored = true;
        }
        if (!settings.showFrontMatter()) {
            settings.setShowFrontMatter(true);
            restored = true;
        }
        settings.setCustomCSSPath({});
        if (restored && preview.isReady()) rendered.wait(pageLimitMs);
    }

    // Runs a script in the given page and returns its value, running the event loop until the
    // callback has come. The parameter hides the fixture's own `preview`, so a test with a second
    // page names the one it asks. On a timeout the expectation fails with the script as its
    // message and the value is invalid, which reads as false, 0 or an empty text.
    QVariant evaluate(PreviewController& preview, const QString& script)
    {
        std::optional<QVariant> result;
        preview.webView()->page()->runJavaScript(script, [&](const QVariant& value) { result = value; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, pageLimitMs)) << qPrintable(script);
        return result.value_or(QVariant());
    }

    // Asks again until the condition holds, for effects that come after `rendered`: images loaded,
    // chunks parked, scrolling settled. Each round is a full trip to the page.
    bool waitUntilTrue(PreviewController& preview, const QString& condition)
    {
        return QTest::qWaitFor([&] { return evaluate(preview, condition).toBool(); }, pageLimitMs);
    }

    // The spy is in place before the render is asked for, so its signal cannot be missed. A failed
    // assertion in here leaves this helper only; the test that called it goes on.
    void renderAndWait(PreviewController& preview, const QString& text)
    {
        QSignalSpy rendered(&preview, &PreviewController::rendered);
        preview.render(text, std::nullopt);
        ASSERT_TRUE(rendered.wait(pageLimitMs));
    }

    // Renders a payload as the controller would build it, changed as `change` says.
    void renderPayload(PreviewController& preview, const QString& text, const QJsonObject& change)
    {
        // Keys in `change` win over the controller's. The script goes straight to the page's
        // `MD.render`, past the controller's own `render`, so the page has to be ready and the
        // controller does not take part in choosing what to send.
        QJsonObject payload = preview.payload(text, std::nullopt);
        for (auto it = change.begin(); it != change.end(); ++it) payload.insert(it.key(), it.value());
        QSignalSpy rendered(&preview, &PreviewController::rendered);
        preview.webView()->page()->runJavaScript("MD.render(" + QJsonDocument(payload).toJson(QJsonDocument::Compact) + ")");
        ASSERT_TRUE(rendered.wait(pageLimitMs));
    }

    void waitReady(PreviewController& preview)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.isReady(); }, pageLimitMs));
    }

    // Opens the repo with the note in `noteFolder`, or at the root when that is empty. The base
    // URL ends in a slash so that relative links resolve inside the folder; without it `other.md`
    // would replace the folder's name.
    void openRepo(PreviewController& preview, const QString& noteFolder = {})
    {
        const QString folder = noteFolder.isEmpty() ? repo.dir.path() : repo.dir.filePath(noteFolder);
        preview.setDocument({repo.root(), QUrl::fromLocalFile(folder + u'/').toString(), noteFolder});
    }
};

const char* const fixture = R"(# Heading

| a | b |
|---|---|
| 1 | 2 |

- [ ] open task
- [x] done task

```mermaid
graph TD; A-->B;
```

Inline $x^2$ math.

![pic](img/pic.png)

<script>window.scriptRan = true;</script>
<img src="x" onerror="window.handlerRan = true">

![secret](file:///etc/passwd)

[passwords](file:///etc/passwd)
)";

// Blocks that lean on their neighbours: a lazy continuation, a setext underline, raw HTML around
// Markdown, a fence with a blank line, a link defined after its use. `pickedEdits` finds its
// places by this wording, so a change here has to keep those strings.
const char* const editedDocument = R"(# Title

Para one
continues lazily.

Setext
------

- item one
- [ ] task
  nested para

> quote
lazy quote

<details>
<summary>More</summary>

Hidden *text*.

</details>

```js
let a = 1;

let b = 2;
```

| a | b |
|---|---|
| 1 | 2 |

$$
x^2
$$

See [the ref][r].

[r]: https://example.org

Last paragraph.
)";

// More blocks than one chunk of the page holds.
const std::string manyParagraphs = [] {
    std::string text;
    for (int i = 0; i < 600; ++i) text += "p" + std::to_string(i) + "\n\n";
    return text;
}();

// Edits that change how the text before or after them parses: at the first
// `at`, `remove` characters (-1: all that follows) give way to `insert`.
struct Edit {
    const char* at;
    int remove;
    const char* insert;
};
// Applied in order, each to the text the one before left, so several entries undo an earlier one:
// the fence put before the title is taken out again by the next. The last entry's empty `at` is
// found at position 0 and puts the whole document in front of what remains.
const Edit pickedEdits[] = {
    {"Last paragraph.\n", 16, "Last paragraph.\n# H\n"},
    {"# H", 2, ""},  // the line joins the paragraph above it
    {"\nSetext", 0, "===\n"},
    {"# Title", 0, "```\n"},  // an open fence takes all that follows
    {"```\n# Title", 4, ""},
    {"# Title", 0, "<div>\n\n"},  // so does an open tag
    {"<div>\n\n", 7, ""},
    {"See [the ref]", 0, "[q]: /q\n\n"},
    {"# Title", 0, "---\na: 1\n\nb: 2\n"},  // front matter, closed by the setext underline
    {"Setext\n", 0, "...\n"},              // closed earlier
    {"b: 2", 0, "more: 3\n"},              // an edit inside it
    {"...\n", 4, ""},
    {"------", 6, "======"},  // one that never closes is none
    {"======", 6, "------"},
    {"---\na: 1", 4, ""},
    {"[r]: https", 3, "[x]"},
    {"# Title", -1, ""},
    {"", 0, editedDocument},
};

// Text that changes how the text around it parses.
const QString editPieces[] = {"\n", "\n\n", "```\n", "- ", "> ", "<details>\n", "</details>\n", "[r]: /other\n",
                              "$$\n", "x", "---\n", "|c|\n|-|\n", QString::fromUtf8("😀"), "    ", "1. ",
                              "<!-- c -->\n", "[s]: /s\n", "- [x] ", "...\n", "[[Page#Part|shown]]",
                              "\n# Title\n", "\nTitle\n==\n"};

}  // namespace

// Two pages are kept on the same text. `preview` gets it through the controller, which sends an
// edit where it can, and `whole` gets the full payload each time; after every step their blocks
// and line tables have to agree. Steps 0 to 17 are the picked edits, 18 to 79 random ones, and the
// rest try a long insertion and moving front matter.
TEST_F(PreviewPageTest, EditsShowWhatRenderingTheWholeTextShows)
{
    // The second page renders each text from scratch.
    PreviewController whole(settings);
    openRepo(preview);
    openRepo(whole);
    waitReady(whole);
    // Joins the HTML of the blocks on the page with the line table, so a right picture with wrong
    // line numbers fails too.
    const auto shown = [&](PreviewController& page) {
        return evaluate(page, "[...document.querySelectorAll('.chunk > *')].map(e => e.outerHTML).join('\\n')"
                              " + JSON.stringify(MD.sourceLines())")
            .toString();
    };
    QString text = editedDocument;
    renderAndWait(preview, text);
    // A failed edit would fall back on rendering everything and hide what it got wrong.
    QSignalSpy errors(&preview, &PreviewController::scriptError);
    const auto showsTheSame = [&](int step) {
        renderAndWait(preview, text);
        QSignalSpy rendered(&whole, &PreviewController::rendered);
        whole.webView()->page()->runJavaScript(
            "MD.render(" + QJsonDocument(whole.payload(text, std::nullopt)).toJson(QJsonDocument::Compact) + ")");
        ASSERT_TRUE(rendered.wait(pageLimitMs));
        ASSERT_EQ(shown(preview), shown(whole)) << "step " << step << ":\n" << qPrintable(text);
        ASSERT_TRUE(errors.isEmpty()) << "step " << step << ": " << qPrintable(errors.first().at(0).toString());
    };
    // A fixed seed makes the same random edits on every run, so a failing step can be repeated.
    QRandomGenerator random(11);
    for (int step = 0; step < 80; ++step) {
        if (step < int(std::size(pickedEdits))) {
            const Edit& edit = pickedEdits[step];
            const qsizetype at = text.indexOf(edit.at);
            ASSERT_GE(at, 0) << edit.at;
            // The removal starts at `at` itself, so with `remove` 0 the new text goes in before
            // it. With -1 nothing from that point on is kept.
            text = text.left(at) + edit.insert + (edit.remove < 0 ? QString() : text.mid(at + edit.remove));
        } else {
            // Replaces up to six characters from a random place, which may be the very end. Both
            // ends move off the middle of a surrogate pair, since half an emoji would not be valid
            // text. Every fifth step, such as 19 or 24, only removes.
            qsizetype from = random.bounded(int(text.size()) + 1);
            qsizetype to = std::min(text.size(), from + random.bounded(7));
            if (from < text.size() && text[from].isLowSurrogate()) --from;
            if (to < text.size() && text[to].isLowSurrogate()) ++to;
            const QString& piece = editPieces[random.bounded(int(std::size(editPieces)))];
            text = text.left(from) + (step % 5 == 4 ? QString() : piece) + text.mid(to);
        }
        showsTheSame(step);
        // An assertion in the lambda only leaves the lambda, so the loop has to look for it and
        // stop at the first difference.
        if (HasFatalFailure()) return;
    }
    // Pasted blocks fill more than one chunk of the page.
    text = "# Head\n\nTail\n";
    showsTheSame(80);
    text.insert(text.indexOf("Tail"), QString::fromStdString(manyParagraphs));
    showsTheSame(81);
    // Front matter closed, moved and opened far below the edit's own block (a text
    // without link definitions, which would make every edit near them render it all).
    const char* const frontMatterSteps[] = {
        "---\na: 1\n\nb: 2\n\nc: 3\n\nbody\n",
        "---\na: 1\n\nb: 2\n\nc: 3\n...\nbody\n",
        "---\na: 1\n\nb: 2\n...\nc: 3\n...\nbody\n",
        "---\na: 1\n\nb: 2\n\nc: 3\n...\nbody\n",
        "---\na: 1\n\nb: 2\n\nc: 3\n\nbody\n",
    };
    // In turn the front matter is unclosed, closed after `c`, closed after `b`, closed after `c`
    // again and unclosed. Each text is an edit of the last, and moves the boundary for blocks the
    // edit did not touch.
    for (int i = 0; i < int(std::size(frontMatterSteps)); ++i) {
        text = frontMatterSteps[i];
        showsTheSame(82 + i);
    }
}

TEST_F(PreviewPageTest, ALongDocumentKeepsOnlyTheChunksNearTheViewOnThePage)
{
    QString text;
    const int paragraphs = 4000;
    for (int i = 0; i < paragraphs; ++i) text += QStringLiteral("p%1\n\n").arg(i);
    renderAndWait(preview, text);
    const QString onPage = "document.querySelectorAll('.chunk > p').length";
    // Parking happens after the render, hence the wait. The line table has to keep all 4000
    // entries all the same.
    ASSERT_TRUE(waitUntilTrue(preview, onPage + " < 2000")) << "far chunks are parked";
    EXPECT_EQ(evaluate(preview, "MD.sourceLines().length").toInt(), paragraphs);

    // An edit far down, then a scroll there: the parked chunk comes back with the edit in it.
    const int line = 2 * 3900;
    text.replace(QStringLiteral("p3900\n"), QStringLiteral("p3900 edited\n"));
    renderAndWait(preview, text);
    preview.scrollToLine(line);
    EXPECT_TRUE(waitUntilTrue(preview, QStringLiteral("MD.topLine() === %1").arg(line)));
    EXPECT_EQ(evaluate(preview, "[...document.querySelectorAll('.chunk > p')].find(p => p.textContent.startsWith('p3900'))"
                                "?.textContent").toString(),
              "p3900 edited");
    EXPECT_TRUE(waitUntilTrue(preview, "![...document.querySelectorAll('.chunk > p')].some(p => p.textContent === 'p0')"))
        << "the top is parked once the view left it";
    evaluate(preview, "window.scrollTo(0, 0)");
    EXPECT_TRUE(waitUntilTrue(preview, "MD.topLine() === 0"));
}

TEST_F(PreviewPageTest, ATextAboveTheLimitShowsANoticeInItsPlaceUntilItShrinks)
{
    QString text = QStringLiteral("# Big\n\n");
    const QString line = QStringLiteral("Some words of a very long document.\n\n");
    // Whole copies of the line, one more than fit in the limit: it is 37 characters long, so
    // 2,000,000 gives 54,054 + 1 copies and, with the heading, 2,000,042 characters.
    text += line.repeated(PreviewController::largestPreviewedText / line.size() + 1);
    ASSERT_GT(text.size(), PreviewController::largestPreviewedText);
    renderAndWait(preview, text);
    // The text, not what is laid out: a chunk the page hasn't yet found in view has no inner text.
    EXPECT_TRUE(evaluate(preview, "document.getElementById('content').textContent.includes('too large to preview')").toBool());
    EXPECT_EQ(evaluate(preview, "document.querySelectorAll('h1').length").toInt(), 0);
    EXPECT_EQ(preview.renderedText(), text) << "a task click still refers to the document";

    text.truncate(40);
    renderAndWait(preview, text);
    EXPECT_EQ(evaluate(preview, "document.querySelector('h1')?.textContent").toString(), "Big");
    EXPECT_FALSE(evaluate(preview, "document.getElementById('content').textContent.includes('too large to preview')").toBool());
}

TEST_F(PreviewPageTest, EditsFarFromTheViewOfALongDocumentShowWhenScrolledTo)
{
    // Longer than the page parses before it shows the top.
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("## H%1\n\npara %1\n\n- a %1\n- b\n\n```js\nlet x = %1;\n```\n\n").arg(i);
    renderAndWait(preview, text);
    // Works like the picked edits: `remove` characters at the first match give way to `insert`,
    // and the page has shown the result before the next edit is made.
    const auto edit = [&](const QString& at, qsizetype remove, const QString& insert) {
        const qsizetype where = text.indexOf(at);
        ASSERT_GE(where, 0) << qPrintable(at);
        text = text.left(where) + insert + text.mid(where + remove);
        renderAndWait(preview, text);
    };
    QSignalSpy errors(&preview, &PreviewController::scriptError);
    // Eight characters without the newline, so the line stays a line. The list edit further down
    // takes 13, which is both items and the blank line after them.
    edit("para 280\n", 8, "para 280 edited");
    edit("## H240\n", 0, "## New\n\n");
    edit("- a 260\n- b\n\n", 13, "");
    edit("para 200\n", 0, "```\n");  // an open fence far below
    edit("```\npara 200\n", 4, "");
    edit("para 3\n", 6, "para 3 changed");
    ASSERT_TRUE(errors.isEmpty()) << qPrintable(errors.first().at(0).toString());

    // The same units as the whole text rendered from scratch.
    const QString edited = evaluate(preview, "JSON.stringify(MD.sourceLines())").toString();
    // An empty change sends the controller's own payload, complete, to the page; the line table
    // left by the edits is compared with the one this gives.
    renderPayload(preview, text, {});
    EXPECT_EQ(edited, evaluate(preview, "JSON.stringify(MD.sourceLines())").toString());
    renderAndWait(preview, text);
    for (const char* shown : {"para 280 edited", "New", "para 3 changed"}) {
        // The newlines before the first match give the line. `New` is on 11 * 240 = 2640; `para
        // 280 edited` is on 3081: 3080 + 2, plus 2 lines for the new heading, less 3 for the
        // removed list.
        const int line = int(text.left(text.indexOf(QString::fromLatin1(shown))).count(u'\n'));
        preview.scrollToLine(line);
        EXPECT_TRUE(waitUntilTrue(preview, QStringLiteral("MD.topLine() === %1").arg(line))) << shown;
        EXPECT_TRUE(waitUntilTrue(preview, QStringLiteral("[...document.querySelectorAll('.chunk > *')]"
                                                         ".some(e => e.textContent === '%1')").arg(shown)))
            << shown;
    }
    // 299 lists of two items are left in the text, 598 items in all, so fewer than 300 means that
    // over half are off the page.
    EXPECT_TRUE(waitUntilTrue(preview, "document.querySelectorAll('.chunk li').length < 300"))
        << "far chunks leave the page: " << evaluate(preview, "document.querySelectorAll('.chunk li').length").toInt();
}

TEST_F(PreviewPageTest, RendersTheDocumentSafelyWithRepoImagesThroughTheAssetScheme)
{
    repo.write("notes/img/pic.png", scrivlet::fixtures::png(5, 7));
    openRepo(preview, "notes");
    QSignalSpy diagrams(&preview, &PreviewController::diagramCount);
    renderAndWait(preview, fixture);

    EXPECT_EQ(evaluate(preview, "document.querySelector('h1').textContent").toString(), "Heading");
    EXPECT_EQ(evaluate(preview, "document.querySelectorAll('table td').length").toInt(), 2);
    EXPECT_EQ(evaluate(preview, "[...document.querySelectorAll('input.task')].map(b => b.checked).join()").toString(),
              "false,true");
    QSignalSpy tasks(&preview, &PreviewController::taskClicked);
    evaluate(preview, "document.querySelectorAll('input.task')[1].click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tasks.isEmpty(); }, pageLimitMs));
    EXPECT_EQ(tasks.first().at(0).toInt(), 7);
    EXPECT_EQ(evaluate(preview, "document.querySelectorAll('pre.mermaid svg').length").toInt(), 1);
    EXPECT_EQ(evaluate(preview, "document.querySelectorAll('.katex').length").toInt(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !diagrams.isEmpty(); }, pageLimitMs));
    EXPECT_EQ(diagrams.last().at(0).toInt(), 1);

    EXPECT_TRUE(waitUntilTrue(preview, "document.querySelector('img[alt=pic]').naturalWidth === 5"));
    EXPECT_EQ(evaluate(preview, "document.querySelector('img[alt=pic]').src").toString(),
              "nibbet-asset://local/notes/img/pic.png");

    // Both flags would be set by the document's own markup: one by the script block, the other by
    // the `onerror` handler of the image `x`.
    EXPECT_FALSE(evaluate(preview, "window.scriptRan === true || window.handlerRan === true").toBool());
    // Scripts with a `src` are left out of the count, as the page may load its own that way. The
    // `file:` image and link have to have lost their addresses.
    EXPECT_EQ(evaluate(preview, "document.querySelectorAll('script:not([src]), [src^=\"file:\"], [href^=\"file:\"]').length").toInt(), 0);
}

TEST_F(PreviewPageTest, TheNewestRenderWaitingForThePageRunsWithTheCallsAfterIt)
{
    // Both calls come before the page has loaded. The one waiting place holds the newer text, so
    // the first `rendered` is already for `# Second`.
    PreviewController fresh(settings);
    fresh.render("# First", std::nullopt);
    fresh.render("# Second", std::nullopt);
    QSignalSpy rendered(&fresh, &PreviewController::rendered);
    ASSERT_TRUE(rendered.wait(pageLimitMs));
    EXPECT_EQ(evaluate(fresh, "document.getElementById('content').textContent").toString().trimmed(), "Second");

    // A scroll asked for before the page is ready runs after the render, which it must not replace.
    PreviewController scrolled(settings);
    scrolled.render("# Kept", std::nullopt);
    scrolled.scrollToLine(3);
    QSignalSpy renderedWithScroll(&scrolled, &PreviewController::rendered);
    ASSERT_TRUE(renderedWithScroll.wait(pageLimitMs));
    EXPECT_EQ(evaluate(scrolled, "document.getElementById('content').textContent").toString().trimmed(), "Kept");
}

TEST_F(PreviewPageTest, RepoImageRequestsAreConfined)
{
    repo.write("pic.png", scrivlet::fixtures::png(4, 3));
    // The name says PNG but the content is text, so the refusal has to come from looking at the
    // bytes.
    repo.write("fake.png", "just text");
    openRepo(preview);
    QSignalSpy refused(&preview.images(), &ImageSchemeHandler::refused);
    renderAndWait(preview, "![a](pic.png)\n\n<img alt=b src=\"nibbet-asset://local/pic.png?v=1\">\n\n![c](fake.png)\n");
    // Two of the three images are refused. The requests may end in either order, so the messages
    // are sorted before they are compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.size() >= 2; }, pageLimitMs));
    EXPECT_TRUE(waitUntilTrue(preview, "document.querySelector('img[alt=a]').naturalWidth === 4"));
    QStringList messages;
    for (const auto& args : refused) messages << args.at(0).toString();
    messages.sort();
    EXPECT_EQ(messages, QStringList({"not an image: nibbet-asset://local/fake.png",
                                     "outside the notes folder: nibbet-asset://local/pic.png?v=1"}));
}

TEST_F(PreviewPageTest, RemoteImagesAreCutOffAtTheSizeLimit)
{
    settings.setLoadRemoteImages(true);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // A PNG header and then more than the limit of padding, sent as the client reads.
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            const qint64 size = ImageSchemeHandler::remoteSizeLimit + 1024 * 1024;
            socket->write(QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: ")
                          + QByteArray::number(size) + "\r\n\r\n");
            // Starts as a true PNG, so that the size is the reason for the refusal and not the
            // type.
            QByteArray body = scrivlet::fixtures::png(4, 3);
            body.resize(size, '\0');
            socket->write(body);
        });
    });
    openRepo(preview);
    QSignalSpy refused(&preview.images(), &ImageSchemeHandler::refused);
    renderAndWait(preview, QStringLiteral("![big](http://127.0.0.1:%1/big.png)").arg(server.serverPort()));
    ASSERT_TRUE(refused.wait(pageLimitMs));
    EXPECT_EQ(refused.first().at(0).toString(), "download failed: image larger than 20 MiB");
}

TEST_F(PreviewPageTest, AStoppedRemoteRequestGetsNoAnswer)
{
    settings.setLoadRemoteImages(true);
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QPointer<QTcpSocket> held;
    // Keeps the connection without replying. The `QPointer` turns null if the socket is deleted,
    // which the first wait checks.
    QObject::connect(&server, &QTcpServer::newConnection, [&] { held = server.nextPendingConnection(); });
    openRepo(preview);
    QSignalSpy refused(&preview.images(), &ImageSchemeHandler::refused);
    renderAndWait(preview, QStringLiteral("![slow](http://127.0.0.1:%1/slow.png)").arg(server.serverPort()));
    // Bytes on the socket mean that the request is under way when the page is reloaded, so the
    // reload has something to stop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held && held->bytesAvailable() > 0; }, pageLimitMs));

    // Reloading the page stops its image requests; the late answer is text, so any answer would be refused.
    QSignalSpy loaded(preview.webView()->page(), &QWebEnginePage::loadFinished);
    preview.webView()->page()->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(loaded.wait(pageLimitMs));
    // The stopped request's download is cancelled: its connection closes without an answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return held->state() == QAbstractSocket::UnconnectedState; }, pageLimitMs));
    // Gives a late `refused` the chance to arrive before the list is checked for being empty.
    QCoreApplication::processEvents();
    EXPECT_TRUE(refused.isEmpty());
}

TEST_F(PreviewPageTest, AReloadedPageIsSentTheWholeTextForTheNextEdit)
{
    renderAndWait(preview, "# One\n");
    QSignalSpy loaded(preview.webView()->page(), &QWebEnginePage::loadFinished);
    preview.webView()->page()->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(loaded.wait(pageLimitMs));
    // The page lost the text the edit is made on: it asks for all of it.
    renderAndWait(preview, "# One\n\nTwo\n");
    EXPECT_EQ(evaluate(preview, "document.getElementById('content').textContent").toString().simplified(), "One Two");

}

TEST_F(PreviewPageTest, AnEditMadeWhileThePageLoadsAgainShowsOnceItHasLoaded)
{
    // A page of its own: the renders it owes after the reload would land in the next test.
    SharedPage own;
    renderAndWait(own.preview, "# One\n");
    // The edit reaches the old page, or the new one before its script runs.
    own.preview.webView()->page()->triggerAction(QWebEnginePage::Reload);
    // Asked for without waiting for the load. How many `rendered` signals come depends on which
    // page gets the edit, so the test polls for the text instead of counting.
    own.preview.render("# One\n\nTwo\n", std::nullopt);
    EXPECT_TRUE(waitUntilTrue(own.preview, "document.getElementById('content').textContent.includes('Two')"));
}

TEST_F(PreviewPageTest, FrontMatterShowsAsAClosedDisclosureOrNotAtAll)
{
    // Lines count from zero: front matter on 0 to 2, heading on 3, rule on 5, paragraph on 6.
    const QString text = "---\ntitle: Plan\n---\n# Body\n\n---\nrule above\n";
    const auto count = [&](const char* selector) {
        return evaluate(preview, QString("document.querySelectorAll('#content %1').length").arg(selector)).toInt();
    };
    renderAndWait(preview, text);
    EXPECT_EQ(count("details.front-matter"), 1);
    EXPECT_FALSE(evaluate(preview, "document.querySelector('details.front-matter').open").toBool());
    EXPECT_EQ(evaluate(preview, "document.querySelector('details.front-matter pre').textContent").toString(),
              "title: Plan\n");
    // Not a rule and a setext heading.
    EXPECT_EQ(count("h2"), 0);
    // This is the rule in the body. Read as plain Markdown the opening line would be a second one,
    // and `title: Plan` over dashes an `h2`.
    EXPECT_EQ(count("hr"), 1);
    EXPECT_EQ(evaluate(preview, "JSON.stringify(MD.sourceLines())").toString(), "[0,3,6]");

    settings.setShowFrontMatter(false);
    renderAndWait(preview, text);
    EXPECT_EQ(count("details"), 0);
    EXPECT_FALSE(evaluate(preview, "document.getElementById('content').textContent").toString().contains("title"));
    // The hidden lines still count, so the heading stays at 3 and not 0, matching the full text.
    EXPECT_EQ(evaluate(preview, "JSON.stringify(MD.sourceLines())").toString(), "[3,6]");

    // The setting is still off; the payload's keys override it, and `openFrontMatter` shows the
    // block unfolded.
    renderPayload(preview, text, {{"showFrontMatter", true}, {"openFrontMatter", true}});
    EXPECT_TRUE(evaluate(preview, "document.querySelector('details.front-matter').open").toBool());

    // What opens and closes front matter, as the editor sees it.
    const struct {
        const char* text;
        bool frontMatter;
    } cases[] = {
        {"--- \na: 1\n...\nbody\n", true},
        {"---\n---\nbody\n", true},
        {"---\na: 1\n---- end\n", true},
        {"---\na: 1\n\nnever closed\n", false},
        {"----\na: 1\n---\n", false},
        {"\n---\na: 1\n---\n", false},
        {"> ---\n> a\n> ---\n", false},
    };
    // Needed for the table: with the setting off each case would count no block. A closing line
    // may be `...` or go on after its dashes; an opening one may end in a space but takes exactly
    // three dashes, on the very first line.
    settings.setShowFrontMatter(true);
    for (const auto& c : cases) {
        renderAndWait(preview, c.text);
        EXPECT_EQ(count("details.front-matter") == 1, c.frontMatter) << c.text;
    }
}

TEST_F(PreviewPageTest, APreferenceChangeRendersTheShownTextAgainWithoutAnEdit)
{
    // A page of its own: the shared one may still owe a render for the previous
    // test's restored preferences, which would count here.
    SharedPage own;
    own.preview.webView()->resize(800, 600);
    own.preview.webView()->show();
    renderAndWait(own.preview, "---\ntitle: Plan\n---\n# Body\n");
    QSignalSpy rendered(&own.preview, &PreviewController::rendered);
    // A burst of changes is one render.
    own.settings.setPreviewTheme(QStringLiteral("light"));
    own.settings.setPreviewTheme(QStringLiteral("dark"));
    own.settings.setShowFrontMatter(false);
    ASSERT_TRUE(rendered.wait(pageLimitMs));
    EXPECT_EQ(evaluate(own.preview, "document.documentElement.dataset.theme").toString(), QStringLiteral("dark"));
    EXPECT_EQ(evaluate(own.preview, "document.querySelectorAll('details.front-matter').length").toInt(), 0);
    EXPECT_EQ(evaluate(own.preview, "document.querySelector('#content h1').textContent").toString(),
              QStringLiteral("Body"));
    // Three changes, one signal, and the page already shows the last theme and no front matter:
    // the changes are gathered before the render.
    EXPECT_EQ(rendered.count(), 1);
}

TEST_F(PreviewPageTest, CodeBlocksHaveACopyButtonThatCopiesTheCode)
{
    const QString text = "```js\nlet a = 1;\nlet b = '<x>';\n```\n\n    indented\n\n```mermaid\ngraph TD; A-->B;\n```\n";
    renderAndWait(preview, text);
    // The text has three blocks but two buttons: the fenced and the indented code get one, the
    // diagram does not.
    EXPECT_EQ(evaluate(preview, "[...document.querySelectorAll('button.copy-code')].map(b => b.getAttribute('aria-label')).join()")
                  .toString(),
              "Copy,Copy");
    QGuiApplication::clipboard()->clear();
    // The copied code has no final newline and keeps `<x>` as written, not as an HTML escape.
    evaluate(preview, "document.querySelector('button.copy-code').click()");
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == "let a = 1;\nlet b = '<x>';"; },
                                pageLimitMs))
        << qPrintable(QGuiApplication::clipboard()->text());
    evaluate(preview, "document.querySelectorAll('button.copy-code')[1].click()");
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::clipboard()->text() == "indented"; }, pageLimitMs));

    renderPayload(preview, text, {{"copyButtons", false}});
    EXPECT_EQ(evaluate(preview, "document.querySelectorAll('button').length").toInt(), 0);
}

TEST_F(PreviewPageTest, WikiAndRelativeLinksPointIntoTheDocumentFolderAndAreHandedOnAsWritten)
{
    repo.write("notes/Plan.md", "# Plan");
    repo.write("notes/other.md", "# Other");
    repo.write("top.md", "# Top");
    QTemporaryDir outside;
    // A real file outside, reached through a link in the repo. The page still makes a link of it;
    // the click is handed on like that of any other relative link.
    QFile(outside.filePath("secret.md")).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside.path(), repo.dir.filePath("notes/link")));
    openRepo(preview, "notes");
    // A wiki link gets `.md`, its part after `#` becomes a heading anchor and the text after `|`
    // is what shows: `[[ Plan # Next Steps | next ]]` points to `Plan.md#next-steps` and reads
    // `next`. A missing file is linked too, and inside code nothing changes.
    renderAndWait(preview, "[[Plan]] [[Missing]] [[ Plan # Next Steps | next ]] `[[code]]` [other](other.md) "
                           "[top](../top.md) [escape](link/secret.md) [anchor](#x) [web](https://example.org/a)\n");

    const QString notes = QUrl::fromLocalFile(repo.dir.filePath("notes/")).toString();
    const QString root = QUrl::fromLocalFile(repo.dir.path() + u'/').toString();
    EXPECT_EQ(evaluate(preview, "[...document.querySelectorAll('a.wiki')].map(a => a.textContent).join()").toString(),
              "Plan,Missing,next");
    EXPECT_EQ(evaluate(preview, "document.querySelector('code').textContent").toString(), "[[code]]");
    const QJsonArray links = QJsonDocument::fromJson(
        evaluate(preview, "JSON.stringify([...document.querySelectorAll('a')].map(a => a.getAttribute('href')))")
            .toString()
            .toUtf8())
                                 .array();
    EXPECT_EQ(links, QJsonArray({notes + "Plan.md", notes + "Missing.md", notes + "Plan.md#next-steps",
                                 notes + "other.md", root + "top.md", notes + "link/secret.md", "#x",
                                 "https://example.org/a"}));

    // A click sends the target as written, for the window to follow.
    QSignalSpy followed(&preview, &PreviewController::relativeLinkRequested);
    // Clicks the first seven and leaves out the web link, which does not come through this signal.
    evaluate(preview, "for (const i of [0, 1, 2, 3, 4, 5, 6]) document.querySelectorAll('a')[i].click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return followed.size() == 7; }, pageLimitMs));
    QStringList handedOn;
    for (const auto& args : followed) handedOn << args.at(0).toString();
    // The page holds resolved addresses, but hands on the target from the text: `../top.md`, not
    // the `file:` URL compared above.
    EXPECT_EQ(handedOn, QStringList({"Plan.md", "Missing.md", "Plan.md#next-steps", "other.md", "../top.md",
                                     "link/secret.md", "#x"}));
}

TEST_F(PreviewPageTest, TheCustomStyleSheetFollowsItsFile)
{
    repo.write("style.css", "h1 { color: rgb(1, 2, 3); }");
    settings.setCustomCSSPath(repo.dir.filePath("style.css"));
    renderAndWait(preview, "# Styled\n");
    const QString color = "getComputedStyle(document.querySelector('h1')).color";
    EXPECT_TRUE(waitUntilTrue(preview, color + " === 'rgb(1, 2, 3)'"));
    // The page is sent the new sheet when the file changes, without a render asked for: saved
    // by a rename, as editors save, and then written in place.
    repo.write("style.css.new", "h1 { color: rgb(40, 50, 60); }");
    // The rename puts a different file under the same path. The write in place that follows shows
    // that the path is still followed after that.
    ASSERT_EQ(std::rename(qPrintable(repo.dir.filePath("style.css.new")), qPrintable(repo.dir.filePath("style.css"))), 0);
    EXPECT_TRUE(waitUntilTrue(preview, color + " === 'rgb(40, 50, 60)'"));
    repo.write("style.css", "h1 { color: rgb(7, 8, 9); }");
    EXPECT_TRUE(waitUntilTrue(preview, color + " === 'rgb(7, 8, 9)'"));
    settings.setCustomCSSPath(repo.dir.filePath("missing.css"));
    EXPECT_TRUE(waitUntilTrue(preview, color + " !== 'rgb(7, 8, 9)'"));
}

// An export's parts end about together: parts whose diagrams are drawn late
// hold less text, and every part starts where a block does.
TEST_F(PreviewPageTest, ExportPartsHoldLessTextWhereDiagramsComeLate)
{
    waitReady(preview);
    const QString paragraph = QStringLiteral("Words of a paragraph that goes on for a while, %1.\nIts second line.\n\n");
    const QString diagram = QStringLiteral("```mermaid\nflowchart LR\n  A%1 --> B%1\n```\n\n");
    // About 1 MB.
    constexpr int paragraphs = 15000;
    // Gives `count` places, `every` apart: `spread(700, 20, 700)` is 700, 1400 and on to 14000;
    // `spread(14800, 20, 10)` ends at 14990, still below the 15000 paragraphs.
    const auto spread = [](int from, int count, int every) {
        std::vector<int> at;
        for (int i = 0; i < count; ++i) at.push_back(from + i * every);
        return at;
    };
    struct Case {
        const char* name;
        int parts;
        // Paragraphs after which a diagram comes.
        std::vector<int> diagramsAfter;
    };
    const Case cases[] = {
        {"no diagrams", 4, {}},
        {"diagrams throughout", 5, spread(700, 20, 700)},
        {"diagrams at the end", 4, spread(14800, 20, 10)},
    };
    for (const Case& c : cases) {
        QString text;
        std::vector<int> blockLines;
        // Starts at 1 because the empty line after the last newline counts as well. A block's own
        // line, counted from zero, is therefore `lines - 1` at the time it is added.
        int lines = 1;
        const auto add = [&](const QString& block) {
            blockLines.push_back(lines - 1);
            text += block;
            lines += int(block.count(u'\n'));
        };
        for (int i = 0; i < paragraphs; ++i) {
            add(paragraph.arg(i));
            if (std::find(c.diagramsAfter.begin(), c.diagramsAfter.end(), i) != c.diagramsAfter.end()) add(diagram.arg(i));
        }
        const QString payload = QString::fromUtf8(QJsonDocument(preview.payload(text, std::nullopt)).toJson(QJsonDocument::Compact));
        const QJsonObject plan =
            QJsonDocument::fromJson(
                evaluate(preview, QStringLiteral("JSON.stringify(MD.exportPlan(%1, %2))").arg(payload).arg(c.parts)).toString().toUtf8())
                .object();
        const QJsonArray ranges = plan.value("ranges").toArray();
        const QJsonArray diagrams = plan.value("diagrams").toArray();
        ASSERT_EQ(ranges.size(), c.parts) << c.name;
        int line = 0;
        // Per part: its lines per 100 of the whole, and whether it holds a diagram.
        std::vector<int> percent;
        std::vector<bool> drawing;
        for (int part = 0; part < c.parts; ++part) {
            // The parts join without gap or overlap: each begins on the line where the one before
            // ended, the first on 0, and the last ends with the text.
            EXPECT_EQ(ranges[part][0].toInt(), line) << c.name;
            line = ranges[part][1].toInt();
            EXPECT_TRUE(line == lines || std::binary_search(blockLines.begin(), blockLines.end(), line))
                << c.name << ": a part starts inside a block, at line " << line;
            // Whole numbers, rounded down, which is why equal parts are allowed to differ by 1
            // below.
            percent.push_back(100 * (line - ranges[part][0].toInt()) / lines);
            drawing.push_back(!diagrams[part].toArray().isEmpty());
        }
        EXPECT_EQ(line, lines) << c.name;
        const std::string sizes = c.name + QStringLiteral(": parts of %1").arg(QString::number(percent[0])).toStdString()
            + [&] { std::string more; for (size_t i = 1; i < percent.size(); ++i) more += ", " + std::to_string(percent[i]); return more; }();
        for (int part = 1; part < c.parts; ++part) {
            if (drawing[part] == drawing[part - 1]) {
                // Alike, but for later diagrams: no larger.
                EXPECT_LE(percent[part], percent[part - 1] + 1) << sizes;
                // Without diagrams the sizes may not fall either, so the four parts come to about
                // 25 each.
                if (c.diagramsAfter.empty()) {
                    EXPECT_GE(percent[part], percent[part - 1] - 1) << sizes;
                }
            } else {
                // One waits for diagrams, the other for none: that one is smaller.
                EXPECT_LT(percent[drawing[part] ? part : part - 1], percent[drawing[part] ? part - 1 : part]) << sizes;
            }
        }
        // Neighbours of the same kind may be almost equal, so this compares the two ends: over the
        // whole plan the first part has to be at least 5 points larger than the last.
        if (!c.diagramsAfter.empty()) {
            EXPECT_GE(percent.front(), percent.back() + 5) << sizes;
        }
    }
}

// Headings of every kind the page renders; `listed` when the editor's table
// of contents lists them. Listed names stay the command's, numbered as it
// numbers them; the others take the names still free.
TEST_F(PreviewPageTest, TheTableOfContentsLinksLeadToTheirHeadings)
{
    // The flag follows the form of the line: plain `#` headings at the margin are in the contents,
    // while underlined, quoted, indented, list and tab-separated ones are not. Of the five `Intro`
    // headings three are listed.
    const struct {
        const char* markdown;
        bool listed;
    } headings[] = {
        {"# Über Größe", true},
        {"Intro\n=====", false},
        {"## Intro", true},
        {"> ## Intro", false},
        {"## Intro", true},
        {"### C++ & Rust: *fast*, `safe` \u2014 [the guide](https://example.org/g)!", true},
        {"## snake_case and kebab-case ##", true},
        {"## ΣΊΣΥΦΟΣ Straße İstanbul'da", true},
        {"## 日本語の見出し and 한국어", true},
        {"## Emoji 🚀 and 👩\u200d💻 joined", true},
        {"## cafe\u0301, ½ ① Ⅻ Ⓐ and हिन्दी", true},
        {"## Tabs\tand  two  spaces", true},
        {"## a # #", true},
        {"## &amp; entity \\* escaped <b>tag</b>", true},
        {"#\tTab after the marks", false},
        {"   ## Indented", false},
        {"- ## In a list", false},
        {"## Intro", true},
        {"#### Über Größe", true},
    };
    // The `#` line in the fence is no heading, so it must neither be listed nor count among those
    // on the page.
    QString body = "```\n# not a heading\n```\n\n";
    QJsonArray listedAt;
    for (int i = 0; i < int(std::size(headings)); ++i) {
        body += QString::fromUtf8(headings[i].markdown) + "\n\nText.\n\n";
        if (headings[i].listed) listedAt.append(i);
    }
    // Room below the last heading to scroll it to the top.
    for (int i = 0; i < 40; ++i) body += "More text.\n\n";
    const QString toc = scrivlet::MarkdownEditing::tableOfContents(body);
    renderAndWait(preview, toc + "\n\n" + body);

    // Each link of the contents names the heading it lists, and no other element has that id.
    const QJsonObject shown = QJsonDocument::fromJson(evaluate(preview, R"((() => {
        const headings = [...document.querySelectorAll('#content :is(h1, h2, h3, h4, h5, h6)')];
        const links = [...document.querySelector('#content ul').querySelectorAll('a')];
        const ids = headings.map((h) => h.id).filter(Boolean);
        return JSON.stringify({
          targets: links.map((a) => headings.indexOf(document.getElementById(decodeURIComponent(a.getAttribute('href').slice(1))))),
          hrefs: links.map((a) => decodeURIComponent(a.getAttribute('href'))),
          unique: new Set(ids).size === ids.length,
          headings: headings.length,
        });
      })())").toString().toUtf8()).object();
    EXPECT_EQ(shown.value("headings").toInt(), int(std::size(headings)));
    const auto json = [](const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString(); };
    EXPECT_EQ(json(shown.value("targets").toArray()), json(listedAt)) << qPrintable(toc);
    EXPECT_TRUE(shown.value("unique").toBool());
    QJsonArray written;
    // Takes what follows the last `(` and drops the closing bracket: `(#intro)` gives `#intro`.
    for (const QString& line : toc.split(u'\n')) written.append(line.section(u'(', -1).chopped(1));
    EXPECT_EQ(json(shown.value("hrefs").toArray()), json(written));

    // A click on one hands the anchor on as written; the window asks the page to scroll there.
    QSignalSpy followed(&preview, &PreviewController::relativeLinkRequested);
    // Two headings read `Über Größe`. The first takes the plain name and the later, fourth-level
    // one gets `-1`.
    evaluate(preview, "[...document.querySelectorAll('#content a')]"
                      ".find((a) => decodeURIComponent(a.getAttribute('href')) === '#über-größe-1').click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return followed.size() == 1; }, pageLimitMs));
    const QString link = followed.at(0).at(0).toString();
    ASSERT_TRUE(link.startsWith(u'#')) << qPrintable(link);
    preview.scrollToAnchor(link.mid(1));
    EXPECT_TRUE(waitUntilTrue(preview, "Math.abs(document.getElementById('über-größe-1').getBoundingClientRect().top) < 2"));
    EXPECT_EQ(evaluate(preview, "document.getElementById('über-größe-1').textContent").toString(), "Über Größe");
}

TEST_F(PreviewPageTest, AnAnchorFarDownALongDocumentIsBroughtOnThePage)
{
    QString text;
    for (int i = 0; i < 400; ++i) text += QStringLiteral("## Part %1\n\npara %1\n\n- a\n- b\n\n").arg(i % 200);
    renderAndWait(preview, text);
    // The second of two: a repeated name, numbered on.
    preview.scrollToAnchor("part-150-1");
    EXPECT_TRUE(waitUntilTrue(preview, "(() => { const h = document.getElementById('part-150-1');"
                                       " return !!h && Math.abs(h.getBoundingClientRect().top) < 2 })()"));
}

// Every colour the code highlighter uses, and the code's own, reads at 4.5:1
// or more on what it is drawn on, in both themes: each token class of the
// style sheets, built into a code block, and a highlighted block as rendered.
TEST_F(PreviewPageTest, HighlightedCodeIsReadableInBothThemes)
{
    waitReady(preview);
    const QString text = "```js\nconst answer = \"42\"; // the answer\nclass A extends B { f(x) { return /re/.test(`t${x}`) } }\n```\n";
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        renderPayload(preview, text, {{"theme", theme}});
        // The script takes each `.hljs-` selector, builds nested spans that match it, one per
        // part, and checks them along with the spans of the rendered block. An element's
        // background is that of the nearest ancestor that is not fully transparent, or white. The
        // ratio is (lighter + 0.05) / (darker + 0.05) of the relative luminances: black on white
        // gives 1.05 / 0.05 = 21, and anything under 4.5 is reported.
        const QJsonObject result = QJsonDocument::fromJson(evaluate(preview, R"((() => {
            const numbers = (css) => css.match(/[\d.]+/g).map(Number);
            const channel = (c) => (c /= 255) <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
            const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
            const background = (element) => {
              for (let e = element; e; e = e.parentElement) {
                const c = numbers(getComputedStyle(e).backgroundColor);
                if (c.length < 4 || c[3] > 0) return c;
              }
              return [255, 255, 255];
            };
            const block = document.createElement('pre');
            document.getElementById('content').append(block);
            const code = block.appendChild(document.createElement('code'));
            const elements = [...document.querySelectorAll('#content pre code, #content pre code span')];
            for (const sheet of document.styleSheets) {
              for (const rule of sheet.cssRules) {
                if (!rule.selectorText?.includes('.hljs-')) continue;
                for (const selector of rule.selectorText.split(',')) {
                  let parent = code;
                  for (const compound of selector.trim().split(/\s+/)) {
                    parent = parent.appendChild(document.createElement('span'));
                    parent.className = compound.split('.').filter(Boolean).join(' ');
                  }
                  parent.textContent = selector.trim();
                  elements.push(parent);
                }
              }
            }
            const poor = [];
            for (const e of elements) {
              const [a, b] = [luminance(numbers(getComputedStyle(e).color)), luminance(background(e))];
              const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
              if (ratio < 4.5) poor.push(`${e.className || e.tagName}: ${getComputedStyle(e).color} ${ratio.toFixed(2)}:1`);
            }
            const strings = document.querySelectorAll('#content pre code .hljs-string').length;
            block.remove();
            return JSON.stringify({ checked: elements.length, strings, poor: poor.join('\n') });
          })())").toString().toUtf8()).object();
        // Guards the check itself: were the rules not found or the block not highlighted, there
        // would be few elements, no string and perhaps no poor one, and the last line would pass
        // for nothing.
        EXPECT_GT(result.value("checked").toInt(), 40);
        EXPECT_GT(result.value("strings").toInt(), 0);
        EXPECT_EQ(result.value("poor").toString().toStdString(), "");
    }
}
