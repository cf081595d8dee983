// Tab through a window: part by part as the window reads (sidebar, tabs,
// header, editor, action strip, assistant panel, toolbar), the editor a few
// presses from the item filter, whatever order the views were made in.
#include "editor/editor_controller.h"
#include "editor/markdown_text_view.h"
#include "kit/reading_order.h"
#include "views/content/content_area_view.h"
#include "window_fixtures.h"

#include <QApplication>
#include <QSplitter>
#include <QTest>

#include <algorithm>
#include <filesystem>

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

TEST(TabOrder, TabGoesPartByPartAndReachesTheEditorInAFewPressesFromTheItemFilter)
{
    WindowFixture fixture;
    TestRepo repo;
    std::filesystem::copy(std::filesystem::path(AGENDO_DEMO_REPO), repo.folder.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    for (const bool assistantShown : {true, false}) {
        SCOPED_TRACE(assistantShown ? "assistant shown" : "assistant hidden");
        WorkspaceWindowController* window = fixture.open(repo.root(), ".plans/bugs/BUG-brave-otter-7K2M.md");
        waitForRefresh(window->workspace());
        window->workspace().setSelectedFolder(QStringLiteral(".plans/bugs"));
        window->setChatVisible(assistantShown);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        Chain chain{window->readingOrder()};
        const int sidebar = 0;
        const int content = chain.partOf(&window->contentArea().tabBar());
        const int editorArea = chain.partOf(&window->selectedEditor()->textView());
        const int assistant = chain.parts.indexOf(window->panes().widget(WorkspaceWindowController::chatPane));
        auto* filter = window->findChild<QWidget*>(QStringLiteral("filterItems"));
        ASSERT_TRUE(filter && content > sidebar && editorArea > content && assistant > editorArea);

        filter->setFocus();
        while (window->focusWidget() != &window->selectedEditor()->textView() && chain.seen.size() < 40)
            chain.press(*window, true);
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

}  // namespace
}  // namespace agendo::ui::test
