// Settings from the delegate and the menu: one window, kept when closed,
// opened on the asked tab or the last one.
#include "settings/settings_window.h"
#include "shell_fixtures.h"

#include <QAction>
#include <QMenuBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace agendo::ui::test {
namespace {

TEST(Settings, OneWindowOpensOnTheAskedTabOrTheLastOneAndClosingOnlyHidesIt)
{
    ShellFixture shell;
    TestRepo repo;
    AppDelegate& delegate = shell.launch({repo.root()});
    ASSERT_EQ(delegate.settingsWindow(), nullptr);

    QAction* item = nullptr;
    // The menu item is found by its text, which ends in the single character U+2026, not in three
    // dots.
    for (QAction* action : delegate.controllers().first()->findChildren<QAction*>()) {
        if (action->text() == QStringLiteral("Settings\u2026")) item = action;
    }
    ASSERT_TRUE(item);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    item->trigger();
    SettingsWindow* window = delegate.settingsWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Settings"));
    EXPECT_FALSE(window->testAttribute(Qt::WA_QuitOnClose)) << "an open Settings window would keep the process alive";

    delegate.showSettings(SettingsNavigator::Tab::ai);
    EXPECT_EQ(window->tabs().currentIndex(), int(SettingsNavigator::Tab::ai));
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Changed while the window is hidden, and to a tab other than the last one asked for (ai): the
    // call without a tab below must then keep what the window itself shows, not the earlier
    // request.
    window->tabs().setCurrentIndex(int(SettingsNavigator::Tab::preview));

    delegate.showSettings();
    // The same pointer as before the close shows that closing hid the window and did not delete
    // it, so its tab could survive.
    EXPECT_EQ(delegate.settingsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->tabs().currentIndex(), int(SettingsNavigator::Tab::preview));
    window->close();
}

}  // namespace
}  // namespace agendo::ui::test
