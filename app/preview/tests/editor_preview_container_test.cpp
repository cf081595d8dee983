// The container's modes, the saved divider, scroll sync throttling and task clicks.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "model/app_settings.h"
#include "model/defaults_store.h"
#include "preview/editor_preview_container.h"
#include "preview/preview_controller.h"
#include "kit/desktop_hooks.h"

#include "testing/manual_clock.h"
#include "preview/testing/display_waits.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

using namespace agendo::ui;
using namespace std::chrono_literals;

namespace {

// Puts a real container, preview and editor together on a hand-moved clock, so delays pass when a
// test advances it. Later members take references to earlier ones, which fixes their order.
// Destruction runs in reverse: the container goes while the controller that gets its view back is
// still there.
class ContainerTest : public ::testing::Test {
protected:
    QTemporaryDir dataDir;
    DefaultsStore defaults{dataDir.filePath("defaults.json")};
    AppSettings settings{defaults};
    ManualClock clock;
    PreviewController preview{settings};
    // The container hands the editor's view back when it goes, to its controller here.
    EditorController controller{QString(), clock};
    QPlainTextEdit* editor = &controller.textView();
    EditorPreviewContainer container{preview, defaults, clock};

    void SetUp() override
    {
        container.resize(1001, 600);
        container.setEditor(&controller);
        container.show();
    }

    // Turns the page's asynchronous answer into a return value by running the event loop until the
    // callback has stored it. After a timeout the expectation fails and an invalid `QVariant`
    // comes back.
    QVariant evaluate(const QString& script)
    {
        std::optional<QVariant> result;
        preview.webView()->page()->runJavaScript(script, [&](const QVariant& value) { result = value; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, pageLimitMs)) << qPrintable(script);
        return result.value_or(QVariant());
    }
};

}  // namespace

TEST_F(ContainerTest, ModesPlaceTheEditorAndThePreview)
{
    container.setMode(EditorMode::split);
    ASSERT_EQ(container.splitter().count(), 2);
    EXPECT_EQ(container.splitter().widget(0), editor);
    EXPECT_EQ(container.splitter().widget(1), preview.webView());
    container.setMode(EditorMode::preview);
    EXPECT_EQ(container.splitter().count(), 1);
    EXPECT_EQ(container.splitter().widget(0), preview.webView());
    container.setMode(EditorMode::source);
    EXPECT_EQ(container.splitter().count(), 1);
    EXPECT_EQ(container.splitter().widget(0), editor);
}

TEST_F(ContainerTest, SavedFractionIsUsedOnlyInsideItsRange)
{
    // 0.0, 0.1 and 0.9 lie outside the accepted range and give an even split; 0.3 is taken as
    // saved. Going through source mode makes the container place the divider anew for each value.
    for (const double saved : {0.0, 0.1, 0.9, 0.3}) {
        defaults.setDouble(EditorPreviewContainer::splitFractionKey, saved);
        container.setMode(EditorMode::source);
        container.setMode(EditorMode::split);
        const QList<int> sizes = container.splitter().sizes();
        const double expected = saved == 0.3 ? 0.3 : 0.5;
        EXPECT_NEAR(double(sizes[0]) / (sizes[0] + sizes[1]), expected, 0.01) << saved;
    }
}

TEST_F(ContainerTest, ScrollSyncSendsTheNewestLineAtMostEveryInterval)
{
    QStringList lines;
    for (int i = 0; i < 500; ++i) lines << QString("paragraph %1").arg(i);
    controller.replaceAllText(lines.join("\n\n"), false);
    container.setMode(EditorMode::split);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container, windowLimitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview.isReady(); }, pageLimitMs));
    clock.advance(1s);

    editor->verticalScrollBar()->setValue(10);
    editor->verticalScrollBar()->setValue(40);
    const int top = container.editorTopLine();
    EXPECT_EQ(top, 40);
    clock.advance(49ms);
    std::optional<int> pageTop;
    clock.advance(1ms);
    // The page scrolls to the line the editor shows at its top.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The answer arrives through the page's callback, so a poll compares what an earlier
            // one may have brought; the wait ends once that is 40.
            preview.topLine([&](int line) { pageTop = line; });
            return pageTop == top;
        },
        pageLimitMs));
}

TEST_F(ContainerTest, TaskClicksApplyOnlyToTheTextTheyWereMadeOn)
{
    int beeps = 0;
    // The hook is shared by the whole program and holds a reference to the local counter, so it is
    // reset at the end.
    desktopHooks().beep = [&beeps] { ++beeps; };
    controller.replaceAllText("# Tasks\n\n1) [X] done\n", false);
    container.setMode(EditorMode::split);
    controller.replaceAllText("# Tasks\n\n1) [X] done\nmore\n", false);
    emit preview.taskClicked(2);
    EXPECT_EQ(editor->toPlainText(), "# Tasks\n\n1) [X] done\nmore\n");
    EXPECT_EQ(beeps, 1) << "a click on text the editor has left";

    // Once the delay has passed the preview has the new text, so the same click is accepted and
    // clears the box.
    clock.advance(EditorPreviewContainer::renderDelay);
    emit preview.taskClicked(2);
    EXPECT_EQ(editor->toPlainText(), "# Tasks\n\n1) [ ] done\nmore\n");
    emit preview.taskClicked(0);
    EXPECT_EQ(editor->toPlainText(), "# Tasks\n\n1) [ ] done\nmore\n");
    EXPECT_EQ(beeps, 2) << "a click on a line without a box";

    editor->setReadOnly(true);
    emit preview.taskClicked(2);
    EXPECT_EQ(beeps, 3) << "a click on a read-only document";
    resetDesktopHooks();
}

TEST_F(ContainerTest, ABoxClickedInThePageTicksItsOwnTaskAsTheEditorsUndoStep)
{
    // A line separator, as pasted from web pages, breaks no source line.
    controller.replaceAllText(QStringLiteral("# L\n\npara one\u2028continued\n\n- [ ] alpha\n- [ ] beta\n"), false);
    QSignalSpy rendered(&preview, &PreviewController::rendered);
    container.setMode(EditorMode::split);
    ASSERT_TRUE(rendered.wait(pageLimitMs));
    evaluate("document.querySelectorAll('input.task')[0].click()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.text().contains(u"[x]"); }, pageLimitMs));
    EXPECT_EQ(controller.text(), QStringLiteral("# L\n\npara one\u2028continued\n\n- [x] alpha\n- [ ] beta\n"));
    EXPECT_EQ(controller.undoActionName(), "Check Item");
}
