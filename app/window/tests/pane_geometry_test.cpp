// Tabs and panes that never cover each other: the selected tab whole in view
// after many files are handed over at once, and nothing of the content area
// (the tab bar, the editor's pickers) over the assistant panel in a narrow
// window.
#include "editor/anchored_panel.h"
#include "editor/completion_popup.h"
#include "editor/editor_controller.h"
#include "editor/format_command.h"
#include "editor/markdown_text_view.h"
#include "views/content/content_area_view.h"
#include "views/content/tab_bar_view.h"
#include "window_fixtures.h"

#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <string>
#include <vector>

namespace agendo::ui::test {
namespace {

QRect inWindow(const QWidget& widget)
{
    return QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size());
}

// The part of `widget` its ancestors let it draw, in window coordinates.
QRect drawn(const QWidget& widget)
{
    QRect shown = inWindow(widget);
    for (const QWidget* parent = widget.parentWidget(); parent && !parent->isWindow(); parent = parent->parentWidget())
        shown &= inWindow(*parent);
    return shown;
}

// Every shown widget of the content area that draws into `rect`, by class and name.
QStringList contentOver(const ContentAreaView& content, const QRect& rect)
{
    QStringList over;
    for (const QWidget* widget : content.findChildren<QWidget*>()) {
        if (widget->isVisible() && drawn(*widget).intersects(rect))
            over.append(widget->metaObject()->className() + QStringLiteral(" ") + widget->objectName());
    }
    return over;
}

TEST(PaneGeometry, TheSelectedTabIsWholeInViewAfterFifteenFilesAreHandedOver)
{
    WindowFixture fixture;
    TestRepo repo;
    for (int i = 0; i < 15; ++i)
        repo.folder.put("chapters/chapter-" + std::to_string(i) + ".md", "# Chapter " + std::to_string(i) + "\n");
    for (const bool assistantShown : {false, true}) {
        SCOPED_TRACE(assistantShown ? "assistant shown" : "assistant hidden");
        WorkspaceWindowController* window = fixture.open(repo.root(), QStringLiteral("spec.md"));
        window->setChatVisible(assistantShown);
        window->setMode(EditorMode::split);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, windowLimitMs));
        // As a later launch hands them over: one after another, the window brought forward each
        // time, in pieces as they come through the socket.
        for (int i = 0; i < 15; ++i) {
            window->openDocument(QStringLiteral("chapters/chapter-%1.md").arg(i));
            window->raise();
            window->activateWindow();
            if (i % 4 == 3) QCoreApplication::processEvents();
        }
        TabBarView& bar = window->contentArea().tabBar();
        const auto selectedWhole = [&] {
            QCoreApplication::sendPostedEvents();
            const TabItemView* tab = bar.items().isEmpty() ? nullptr : bar.items().last();
            const QWidget* viewport = bar.strip().viewport();
            return tab && bar.allTabsButton().isVisible() &&
                   inWindow(*viewport).contains(inWindow(*tab)) && !inWindow(bar.allTabsButton()).intersects(inWindow(*tab));
        };
        EXPECT_TRUE(QTest::qWaitFor(selectedWhole, 2000))
            << "tab " << inWindow(*bar.items().last()).x() << "+" << bar.items().last()->width() << ", viewport "
            << inWindow(*bar.strip().viewport()).right() << ", All Tabs at " << inWindow(bar.allTabsButton()).x();
        fixture.closeWindows();
    }
}

TEST(PaneGeometry, NothingOfTheContentAreaCoversTheAssistantPanelOfANarrowWindow)
{
    WindowFixture fixture;
    TestRepo repo;
    std::string words;
    for (int i = 0; i < 200; ++i) words += "w  ";
    repo.folder.put("notes/long-line.md", "# Tables\n\n" + std::string(400, 'x') + "\n\n" + words + "\n");
    for (int i = 0; i < 15; ++i) repo.folder.put("notes/page-" + std::to_string(i) + ".md", "# Page\n");
    WorkspaceWindowController* window = fixture.open(repo.root(), {}, QSizeF(800, 600));
    for (int i = 0; i < 15; ++i) window->openDocument(QStringLiteral("notes/page-%1.md").arg(i));
    window->openDocument(QStringLiteral("notes/long-line.md"));
    window->setChatVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, windowLimitMs));
    QWidget& panel = *window->panes().widget(WorkspaceWindowController::chatPane);
    const ContentAreaView& content = window->contentArea();
    const auto settled = [&] {
        QCoreApplication::sendPostedEvents();
        return window->width() <= 800 && panel.width() >= WorkspaceWindowController::chatMinimum &&
               inWindow(panel).right() < window->width();
    };
    EXPECT_TRUE(QTest::qWaitFor(settled, 2000)) << "the panel whole in an 800 px window: " << panel.x() << "+"
                                                << panel.width() << " of " << window->width();
    EXPECT_TRUE(window->chatVisible());
    EXPECT_FALSE(window->sidebarVisible()) << "the sidebar makes room";
    EXPECT_EQ(contentOver(content, inWindow(panel)), QStringList()) << inWindow(panel).x();
    EXPECT_TRUE(content.tabBar().allTabsButton().isVisible());

    // The table picker opened at the end of a line that reaches the panel.
    EditorController& editor = *window->selectedEditor();
    MarkdownTextView& view = editor.textView();
    view.setFocus();
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(200);
    view.setTextCursor(cursor);
    editor.perform(FormatCommand::table);
    AnchoredPanel* picker = AnchoredPanel::current();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->geometry().intersects(inWindow(panel)))
        << "picker " << picker->geometry().x() << "+" << picker->geometry().width() << ", panel at " << inWindow(panel).x();
    picker->close();

    // The slash-command list opened at the editor's right edge.
    const QTextBlock wordsLine = view.document()->findBlockByNumber(4);
    QTextCursor slash(view.document());
    // Between the blanks of the first row's last word but one, so that the slash stays on the row.
    std::vector<int> between;
    for (int column = 1; column < wordsLine.length() - 1; ++column) {
        slash.setPosition(wordsLine.position() + column);
        if (wordsLine.text().at(column - 1) == u' ' && wordsLine.text().at(column) == u' ' &&
            view.cursorRect(slash).top() == view.cursorRect(QTextCursor(wordsLine)).top())
            between.push_back(column);
    }
    ASSERT_GE(between.size(), 2u);
    const int rightmost = between[between.size() - 2];
    slash.setPosition(wordsLine.position() + rightmost);
    view.setTextCursor(slash);
    QTest::keyClick(&view, Qt::Key_Slash);
    CompletionPopup& popup = editor.completion();
    ASSERT_TRUE(popup.isVisible());
    slash.setPosition(int(popup.anchor()));
    const QRect slashInWindow(view.viewport()->mapTo(window, view.cursorRect(slash).topLeft()), view.cursorRect(slash).size());
    ASSERT_GT(slashInWindow.x(), inWindow(*view.viewport()).right() - 100) << "the slash at the editor's right edge";
    EXPECT_FALSE(popup.frame()->geometry().intersects(inWindow(panel)))
        << "list " << popup.frame()->geometry().x() << "+" << popup.frame()->geometry().width() << ", panel at "
        << inWindow(panel).x();
    popup.hide();

    // Shown again after the window narrowed to its least, the sidebar takes the assistant's place.
    window->resize(640, 600);
    window->setSidebarVisible(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->chatVisible() && window->sidebarVisible(); }, 2000));
    window->setChatVisible(true);
    EXPECT_TRUE(QTest::qWaitFor(settled, 2000));
    EXPECT_EQ(contentOver(content, inWindow(panel)), QStringList());
}

}  // namespace
}  // namespace agendo::ui::test
