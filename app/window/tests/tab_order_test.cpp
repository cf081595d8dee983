// Tab through a window: part by part as the window reads (sidebar, tabs,
// header, editor, preview, action strip, assistant panel, toolbar), the editor
// a few presses from the item filter, whatever order the views were made in;
// the preview page one stop, from which Tab walks its links.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "kit/reading_order.h"
#include "preview/preview_controller.h"
#include "views/content/content_area_view.h"
#include "window_fixtures.h"

#include <QApplication>
#include <QSplitter>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace agendo::ui::test {
namespace {

// At most this many presses from the item filter to the editor: the sidebar's three stops
// after it, the selected tab's close button and the header's eight controls.
constexpr int fewPresses = 13;

struct Chain {
    QList<QWidget*> parts;
    QStringList seen;
    QList<int> partsSeen;

    int partOf(QWidget* widget) const
    {
        for (int i = 0; i < parts.size(); ++i)
            if (parts[i]->isAncestorOf(widget)) return i;
        return -1;
    }
    // Presses Tab (Shift+Tab when `forward` is false) on the focus; the part of the new focus.
    int press(QWidget& window, bool forward)
    {
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QWidget* focus = window.focusWidget();
        seen.append(focus ? focus->metaObject()->className() + QStringLiteral(" ") + focus->accessibleName() : "none");
        partsSeen.append(partOf(focus));
        return partsSeen.last();
    }
    std::string trace() const { return seen.join(QStringLiteral(" | ")).toStdString(); }
};

bool nonDecreasing(const QList<int>& parts)
{
    return std::is_sorted(parts.begin(), parts.end());
}

void copyDemo(const TestRepo& repo)
{
    std::filesystem::copy(std::filesystem::path(AGENDO_DEMO_REPO), repo.folder.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// Presses Tab from the item filter until the selected editor has the focus, or 40 times.
void tabFromFilterToEditor(WorkspaceWindowController& window, Chain& chain)
{
    auto* filter = window.findChild<QWidget*>(QStringLiteral("filterItems"));
    ASSERT_TRUE(filter);
    filter->setFocus();
    while (window.focusWidget() != &window.selectedEditor()->textView() && chain.seen.size() < 40)
        chain.press(window, true);
}

// A chapter as long books have them: many links, and code blocks with their Copy buttons.
std::string chapterWithLinks()
{
    std::string text = "# A long chapter\n\n";
    for (int i = 0; i < 40; ++i) {
        text += "See [section " + std::to_string(i) + "](https://example.org/" + std::to_string(i) + ") and [the spec](../spec.md).\n\n";
        if (i % 8 == 0) text += "```\ncode " + std::to_string(i) + "\n```\n\n";
    }
    return text;
}

bool pageAgrees(QWebEngineView& view, const QString& script)
{
    return QTest::qWaitFor(
        [&] {
            // Held by the answer too, which may come after a wait gave up.
            auto answer = std::make_shared<std::optional<bool>>();
            view.page()->runJavaScript(script, [answer](const QVariant& value) { *answer = value.toBool(); });
            (void)QTest::qWaitFor([&] { return answer->has_value(); }, pageLimitMs);
            return answer->value_or(false);
        },
        pageLimitMs);
}

TEST(TabOrder, TabGoesPartByPartAndReachesTheEditorInAFewPressesFromTheItemFilter)
{
    WindowFixture fixture;
    TestRepo repo;
    copyDemo(repo);
    for (const bool assistantShown : {true, false}) {
        SCOPED_TRACE(assistantShown ? "assistant shown" : "assistant hidden");
        WorkspaceWindowController* window = fixture.open(repo.root(), ".plans/bugs/BUG-brave-otter-7K2M.md");
        ASSERT_TRUE(waitForRefreshes(window->workspace()));
        window->workspace().setSelectedFolder(QStringLiteral(".plans/bugs"));
        window->setChatVisible(assistantShown);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, windowLimitMs));
        Chain chain{window->readingOrder()};
        const int sidebar = 0;
        const int content = chain.partOf(&window->contentArea().tabBar());
        const int editorArea = chain.partOf(&window->selectedEditor()->textView());
        const int assistant = chain.parts.indexOf(window->panes().widget(WorkspaceWindowController::chatPane));
        ASSERT_TRUE(content > sidebar && editorArea > content && assistant > editorArea);

        tabFromFilterToEditor(*window, chain);
        EXPECT_LE(chain.seen.size(), fewPresses) << chain.trace();
        EXPECT_TRUE(nonDecreasing(chain.partsSeen)) << chain.trace();
        EXPECT_TRUE(chain.partsSeen.contains(content)) << "the tabs come before the editor: " << chain.trace();

        // On from the stop after the editor (the editor keeps Tab for its text) to where Tab stays or wraps.
        const QList<QWidget*> stops = readingOrderStops(chain.parts);
        const auto afterEditor =
            std::find_if(stops.begin(), stops.end(), [&](QWidget* stop) { return chain.partOf(stop) > editorArea; });
        ASSERT_NE(afterEditor, stops.end());
        (*afterEditor)->setFocus();
        EXPECT_EQ(chain.press(*window, false), editorArea) << "Shift+Tab goes back: " << chain.trace();
        chain = Chain{chain.parts};
        (*afterEditor)->setFocus();
        QWidget* focus = nullptr;
        while (focus != window->focusWidget() && chain.seen.size() < 40) {
            focus = window->focusWidget();
            if (chain.press(*window, true) == sidebar) break;
        }
        EXPECT_EQ(chain.partsSeen.contains(assistant), assistantShown) << chain.trace();
        if (chain.partsSeen.last() == sidebar) chain.partsSeen.removeLast();
        EXPECT_TRUE(nonDecreasing(chain.partsSeen)) << chain.trace();
        fixture.closeWindows();
    }
}

TEST(TabOrder, InSplitTheEditorComesBeforeThePreviewWhoseLinksTabReachesFromThePage)
{
    WindowFixture fixture;
    TestRepo repo;
    copyDemo(repo);
    repo.folder.put(".plans/bugs/BUG-long-chapter-3QX7.md", chapterWithLinks());
    const QString chapter = QStringLiteral(".plans/bugs/BUG-long-chapter-3QX7.md");
    for (const bool openedInSplit : {true, false}) {
        SCOPED_TRACE(openedInSplit ? "opened in split" : "split after opening");
        WorkspaceWindowController* window = fixture.open(repo.root(), openedInSplit ? QString() : chapter);
        ASSERT_TRUE(waitForRefreshes(window->workspace()));
        window->workspace().setSelectedFolder(QStringLiteral(".plans/bugs"));
        window->setMode(EditorMode::split);
        if (openedInSplit) window->openDocument(chapter);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window, windowLimitMs));
        QWebEngineView& page = *window->preview()->webView();
        ASSERT_TRUE(pageAgrees(page, QStringLiteral("document.querySelectorAll('a').length >= 80 && "
                                                    "document.querySelectorAll('button').length >= 5")));

        Chain chain{window->readingOrder()};
        const int editorPart = chain.partOf(&window->selectedEditor()->textView());
        const int previewPart = chain.parts.indexOf(&page);
        ASSERT_GT(previewPart, editorPart) << "the editor reads before the preview beside it";
        tabFromFilterToEditor(*window, chain);
        EXPECT_LE(chain.seen.size(), fewPresses) << chain.trace();
        EXPECT_FALSE(chain.partsSeen.contains(previewPart)) << chain.trace();

        // Back from the action strip: the page is one stop on the way to the editor.
        const QList<QWidget*> stops = readingOrderStops(chain.parts);
        const auto afterPreview =
            std::find_if(stops.begin(), stops.end(), [&](QWidget* stop) { return chain.partOf(stop) > previewPart; });
        ASSERT_NE(afterPreview, stops.end());
        (*afterPreview)->setFocus();
        chain = Chain{chain.parts};
        EXPECT_EQ(chain.press(*window, false), previewPart) << chain.trace();
        EXPECT_TRUE(pageAgrees(page, QStringLiteral("document.activeElement === document.body")));
        EXPECT_EQ(chain.press(*window, false), editorPart) << chain.trace();

        // From the page, Tab walks its links.
        (*afterPreview)->setFocus();
        chain.press(*window, false);
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(pageAgrees(page, QStringLiteral("document.activeElement.tagName === 'A'")));
        EXPECT_EQ(chain.partOf(window->focusWidget()), previewPart);
        fixture.closeWindows();
    }
}

}  // namespace
}  // namespace agendo::ui::test
