// Where each document is shown: a document opens at its own place in every
// mode, the preview takes up the editor's place on a mode switch and shows a
// document from its own folder.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/document.h"
#include "preview/preview_controller.h"
#include "window_fixtures.h"

#include <QTest>
#include <QWebEnginePage>

#include <memory>

namespace agendo::ui::test {
namespace {

using namespace std::chrono_literals;

// The point lies a few pixels inside the view's top left corner. Block numbers count from 0, and
// the wrapped rows of a long line all belong to one block, so the answer doesn't depend on the
// pane's width.
int topLineOf(EditorController& editor)
{
    return editor.textView().cursorForPosition(QPoint(4, 4)).blockNumber();
}

// Whether the page comes to show `line` at its top.
bool pageShows(PreviewController& preview, int line, int& lastSeen)
{
    // The page answers later, through the event loop, so each round asks anew and runs the loop
    // until the answer is in. The inner wait has its own limit, so the whole call can take longer
    // than `pageLimitMs`.
    return QTest::qWaitFor(
        [&] {
            // Held by the answer too, which may come after a wait gave up.
            auto top = std::make_shared<std::optional<int>>();
            preview.topLine([top](int answer) { *top = answer; });
            (void)QTest::qWaitFor([&] { return top->has_value(); }, pageLimitMs);
            // -1 stands for no answer in time. It equals no line counted from 0, so the round
            // fails and the caller can print it.
            lastSeen = top->value_or(-1);
            return lastSeen == line;
        },
        pageLimitMs);
}

bool pageAgrees(PreviewController& preview, const QString& script)
{
    // Asks again until the script gives true. A false or undefined result and a missing answer all
    // count as "not yet", so a script may look for things the page hasn't loaded.
    return QTest::qWaitFor(
        [&] {
            auto answer = std::make_shared<std::optional<bool>>();
            preview.webView()->page()->runJavaScript(script, [answer](const QVariant& value) { *answer = value.toBool(); });
            (void)QTest::qWaitFor([&] { return answer->has_value(); }, pageLimitMs);
            return answer->value_or(false);
        },
        pageLimitMs);
}

// Long pages whose blocks wrap to other heights at other widths.
std::string longPage(const char* name)
{
    std::string text = std::string("# ") + name + "\n\n";
    for (int i = 0; i < 300; ++i) {
        text += "Paragraph " + std::to_string(i) + " of " + name;
        text += i % 3 == 0 ? " with words enough to wrap the line once the pane is narrow, as prose does.\n\n" : ".\n\n";
    }
    return text;
}

TEST(PreviewPlace, EachDocumentOpensAtItsOwnPlaceInEveryModeAndAModeSwitchKeepsIt)
{
    WindowFixture fixture;
    TestRepo repo;
    repo.folder.put("long.md", longPage("the long page"));
    repo.folder.put("chapters/new.md", longPage("a new chapter"));
    constexpr int place = 200;
    struct Case {
        EditorMode mode;
        EditorMode then;
    };
    // Where a case starts in preview, the reader scrolls only the page, so the editor shown after
    // the switch has to take its place from there.
    const Case cases[] = {
        {EditorMode::source, EditorMode::split},
        {EditorMode::split, EditorMode::preview},
        {EditorMode::preview, EditorMode::source},
        {EditorMode::preview, EditorMode::split},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " then " << int(c.then));
        WorkspaceWindowController* window = fixture.open(repo.root(), "long.md");
        // Must come before the dereference below: `preview()` is tested for null here, and a
        // timeout ends the test.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->preview() && window->preview()->isReady(); }, pageLimitMs));
        window->setMode(c.mode);
        PreviewController& preview = *window->preview();
        // Kept because opening the second document changes the selection, and the way back needs
        // this document's id.
        Document* scrolled = window->selectedDocument();
        int seen = -1;
        // The reader moves down the long page: on the page when it shows alone, else in the editor.
        if (c.mode == EditorMode::preview) {
            preview.scrollToLine(place);
        } else {
            window->selectedEditor()->scrollToLine(place, true, false);
            fixture.clock().advance(1s);
        }
        if (c.mode != EditorMode::source) {
            // The page has to arrive before the document is left, or there would be no settled
            // place to come back to.
            ASSERT_TRUE(pageShows(preview, place, seen)) << seen;
        }

        window->openDocument("chapters/new.md");
        fixture.clock().advance(1s);
        // Checked in preview mode as well, unlike the editor's place on the way back.
        EXPECT_EQ(topLineOf(*window->selectedEditor()), 0);
        if (c.mode != EditorMode::source) {
            EXPECT_TRUE(pageShows(preview, 0, seen)) << "a new page starts at its top, not at " << seen;
        }

        window->workspace().setSelectedID(scrolled->id());
        fixture.clock().advance(1s);
        if (c.mode != EditorMode::preview) {
            EXPECT_EQ(topLineOf(*window->selectedEditor()), place);
        }
        if (c.mode != EditorMode::source) {
            EXPECT_TRUE(pageShows(preview, place, seen)) << "back at its place, not " << seen;
        }

        window->setMode(c.then);
        fixture.clock().advance(1s);
        if (c.then != EditorMode::preview) {
            // Polled rather than read once, as the switch can change the pane's width and the
            // place may settle over several turns of the event loop.
            EXPECT_TRUE(QTest::qWaitFor([&] { return topLineOf(*window->selectedEditor()) == place; }, pageLimitMs))
                << topLineOf(*window->selectedEditor());
        }
        if (c.then != EditorMode::source) {
            EXPECT_TRUE(pageShows(preview, place, seen)) << "the page follows, not " << seen;
        }
        fixture.closeWindows();
    }
}

TEST(PreviewPlace, ADocumentsPageShowsItsImagesFromItsOwnFolder)
{
    WindowFixture fixture;
    TestRepo repo;
    repo.folder.put("chapters/img/figure.svg",
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"30\" height=\"20\"><rect width=\"30\" height=\"20\"/></svg>");
    repo.folder.put("chapters/one.md", "# One\n\n<img alt=\"figure\" src=\"img/figure.svg\" class=\"center\" />\n");
    // The window opens on a document at the root, while the image exists only below `chapters`.
    // Resolved against the root, `img/figure.svg` would find nothing.
    WorkspaceWindowController* window = fixture.open(repo.root(), "spec.md");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->preview() && window->preview()->isReady(); }, pageLimitMs));
    window->setMode(EditorMode::preview);
    window->openDocument("chapters/one.md");
    // `naturalWidth` is 0 until the image has loaded, and `?.` gives undefined while there is no
    // such element. Only the drawn file's width of 30 makes this true.
    EXPECT_TRUE(pageAgrees(*window->preview(), "document.querySelector('img[alt=figure]')?.naturalWidth === 30"));
}

}  // namespace
}  // namespace agendo::ui::test
