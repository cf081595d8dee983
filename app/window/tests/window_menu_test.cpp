/*
 * Opens windows through the fixture and reads their menu bars back as plain strings, so a changed
 * title, key or order shows up as a text difference. Menus that depend on state are read only
 * after their aboutToShow signal has been emitted by hand, which stands for the user opening them.
 * Commands are triggered through their actions, and the effect is then looked up in the hooks, the
 * stored repo lists or the other windows. A further test walks the window's actions to see that no
 * two of them share a key.
 */
#include "editor/markdown_text_view.h"
#include "model/repo_lists.h"
#include "window/window_actions.h"
#include "views/sidebar/favorite_button.h"
#include "window_fixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

namespace agendo::ui::test {
namespace {

// "Title\tKeys" per item, "-" per separator, "Title ▸" per submenu.
QStringList entries(const QMenu& menu)
{
    // The kinds are told apart in this order because a separator and a submenu are both ordinary
    // actions. A submenu gives only its title with the arrow, never its contents, so a test that
    // cares about those fetches the menu with submenu() and lists it separately.
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.append(QStringLiteral("-"));
        } else if (action->menu()) {
            lines.append(action->text() + QStringLiteral(" \u25B8"));
        } else {
            // The portable form spells keys the same way in every locale, which the literal lists
            // in the tests rely on.
            const QString keys = action->shortcut().toString(QKeySequence::PortableText);
            // An item without keys gets no trailing tab, so "Delete" is expected bare while "Copy"
            // is expected as "Copy\tCtrl+C".
            lines.append(keys.isEmpty() ? action->text() : action->text() + u'\t' + keys);
        }
    }
    return lines;
}

// Mnemonic markers are stripped before comparing, so "&File" is found as "File". The removal works
// on a copy of the text and leaves the action alone. The result is null when no menu has the
// title, so check it where the menu might be missing.
QMenu* menuTitled(const QMenuBar& bar, const QString& title)
{
    for (QAction* action : bar.actions()) {
        if (action->text().remove(u'&') == title) return action->menu();
    }
    return nullptr;
}

// Looks at the direct entries of the menu only, and compares the text as it stands, without
// stripping mnemonics as menuTitled() does. A plain item with the same title is passed over,
// because only an action that carries a menu counts.
QMenu* submenu(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->menu() && action->text() == title) return action->menu();
    }
    return nullptr;
}

TEST(WindowMenu, TheMenusAndTheirKeysTheLinuxWay)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController& window = *fixture.open(repo.root());
    const QMenuBar& bar = *window.menuBar();
    QStringList titles;
    for (QAction* action : bar.actions()) titles.append(action->text().remove(u'&'));
    EXPECT_EQ(titles, (QStringList{"File", "Item", "Edit", "Format", "View", "Assistant", "Window", "Help"}));

    // The map is walked in alphabetical order, so it says nothing about the order of the menus on
    // the bar; the list of titles above covers that. Item and Format have no entry here and are
    // checked in part further down.
    const std::map<QString, QStringList> expected{
        {"File",
         {"New Item\u2026\tCtrl+N", "New Feature\u2026\tCtrl+Shift+F", "New Bug\u2026\tCtrl+Shift+B",
          "New Task\u2026\tCtrl+Shift+T", "New Agendo Folder\u2026\tCtrl+Alt+N", "-",
          "Export as PDF\u2026\tCtrl+Shift+E", "-", "Open Repo\u2026\tCtrl+O",
          "Open Repo in New Window\u2026\tCtrl+Alt+O", "Open Recent \u25B8", "Open Favorite \u25B8",
          "Add Repo to Favorites\tCtrl+D", "-", "Close Tab\tCtrl+W", "Close Window\tCtrl+Shift+W", "Save\tCtrl+S",
          "-", "Quit Agendo Scoutry\tCtrl+Q"}},
        {"Edit",
         {"Undo\tCtrl+Z", "Redo\tCtrl+Shift+Z", "-", "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V",
          "Paste as Plain Text\tCtrl+Shift+V", "Delete", "Select All\tCtrl+A", "-", "Find \u25B8",
          "Spelling \u25B8", "-", "Settings\u2026\tCtrl+,"}},
        {"View",
         {"Toggle Preview\tCtrl+/", "Side-by-Side Preview\tCtrl+\\", "Show Images and Diagrams Inline\tCtrl+Alt+/",
          "Show Other Folders", "Hide Done Items\tCtrl+Shift+H", "Items \u25B8", "-", "Toggle Sidebar\tCtrl+Alt+S",
          "Toggle Assistant Panel\tCtrl+Shift+L", "-", "Show Next Tab\tCtrl+Tab", "Show Previous Tab\tCtrl+Shift+Tab",
          "Select Next Tab\tCtrl+Shift+]", "Select Previous Tab\tCtrl+Shift+[", "-", "Show Toolbar",
          "Customize Toolbar\u2026", "-", "Enter Full Screen\tF11"}},
        {"Assistant",
         {"Toggle Assistant Panel\tCtrl+Shift+L", "Ask Assistant About Selection\tCtrl+L", "-",
          "Complete with AI\tCtrl+Alt+I", "Check Progress", "Check Folder", "Expand Spec\tCtrl+Alt+E", "-",
          "New Conversation\tCtrl+Shift+Backspace"}},
        {"Window", {"Minimize\tCtrl+M", "Zoom", "-", "Bring All to Front"}},
        {"Help", {"About Agendo Scoutry", "Acknowledgements"}},
    };
    for (const auto& [title, items] : expected) {
        const QMenu* menu = menuTitled(bar, title);
        // A fatal check, since the menu is dereferenced on the next line.
        ASSERT_TRUE(menu) << title.toStdString();
        EXPECT_EQ(entries(*menu), items) << title.toStdString();
    }
    // The Edit list above shows Find only as a title with an arrow, so its items are compared
    // here.
    EXPECT_EQ(entries(*submenu(*menuTitled(bar, "Edit"), "Find")),
              (QStringList{"Find\u2026\tCtrl+F", "Find and Replace\u2026\tCtrl+H", "Find Next\tCtrl+G",
                           "Find Previous\tCtrl+Shift+G"}));
    const QMenu* format = menuTitled(bar, "Format");
    EXPECT_EQ(entries(*submenu(*format, "Heading")).first(), "Heading 1\tCtrl+1");
    const QStringList table = entries(*submenu(*format, "Table"));
    EXPECT_EQ(table.mid(0, 5), (QStringList{"Insert Table\u2026\tCtrl+Alt+Shift+T", "Format Table\tCtrl+Alt+F",
                                            "Convert Selection to Table", "-", "Edit Table\u2026"}));
    // The count covers the whole submenu, including the separator already seen among the first
    // five entries.
    EXPECT_EQ(table.count(QStringLiteral("-")), 7);
    EXPECT_FALSE(table.contains(QStringLiteral("Format"))) << "the operation `format` has no item";

    // Images: the five alerts and Expand Spec, no other format command.
    QStringList withImages;
    // A std::function rather than auto, because the lambda calls itself through the captured name.
    // An action with a submenu is descended into and its own icon is not looked at.
    std::function<void(const QMenu&)> collect = [&](const QMenu& menu) {
        for (QAction* action : menu.actions()) {
            if (action->menu()) collect(*action->menu());
            else if (!action->icon().isNull()) withImages.append(action->text());
        }
    };
    collect(*format);
    EXPECT_EQ(withImages, (QStringList{"Note Alert", "Tip Alert", "Important Alert", "Warning Alert", "Caution Alert"}));
    const QMenu* item = menuTitled(bar, "Item");
    // Kept in a variable because actions() returns a new list on each call, and the two iterators
    // must come from the same one.
    const QList<QAction*> itemActions = item->actions();
    const auto expand = std::find_if(itemActions.begin(), itemActions.end(),
                                     [](QAction* action) { return action->text() == "Expand Spec"; });
    ASSERT_NE(expand, itemActions.end());
    EXPECT_FALSE((*expand)->icon().isNull()) << "Expand Spec shows its image";
}

// Every window key is one the desktop leaves to applications and one the
// editor does not take for a command of its own.
TEST(WindowMenu, EveryKeyIsFreeOnTheDesktopAndMeansOneCommand)
{
    WindowFixture fixture;
    TestRepo repo;
    WorkspaceWindowController& window = *fixture.open(repo.root());
    const WindowActions& actions = *WindowActions::of(&window);
    const QList<QKeySequence> desktopKeys{
        QKeySequence("Ctrl+Alt+T"),    QKeySequence("Ctrl+Alt+D"),   QKeySequence("Ctrl+Alt+L"),
        QKeySequence("Ctrl+Alt+Up"),   QKeySequence("Ctrl+Alt+Down"), QKeySequence("Ctrl+Alt+Left"),
        QKeySequence("Ctrl+Alt+Right"), QKeySequence("Ctrl+Alt+Backspace"), QKeySequence("Ctrl+Alt+Del")};
    // Maps the text of a key to the action that was met with it first.
    std::map<QString, QString> owner;
    for (const QAction* action : actions.all()) {
        const QKeySequence keys = action->shortcut();
        // Actions without keys must be left out: they would all share the empty text and be
        // reported as clashing.
        if (keys.isEmpty()) continue;
        const QString text = keys.toString(QKeySequence::PortableText);
        EXPECT_FALSE(keys[0].keyboardModifiers() & Qt::MetaModifier) << text.toStdString();
        EXPECT_FALSE(desktopKeys.contains(keys)) << text.toStdString();
        // emplace() does not overwrite, so for a second action with the same key `added` is false
        // and `where` still names the first owner, which gives the message both names.
        const auto [where, added] = owner.emplace(text, action->objectName());
        EXPECT_TRUE(added) << text.toStdString() << " is " << where->second.toStdString() << " and "
                           << action->objectName().toStdString();
        // Tooltips must spell out the modifiers, as in "Ctrl+Shift", and not use the symbols macOS
        // has for them.
        EXPECT_FALSE(action->toolTip().contains(QRegularExpression(QStringLiteral("[\u2303\u2325\u21E7\u2318]"))))
            << action->objectName().toStdString();
        // The format commands are the editor's own, so the editor claiming their keys is no
        // conflict. For the others it would be: the key press would run a format command instead
        // of the window's action.
        if (action->objectName().startsWith(u"fmt.")) continue;
        QKeyEvent press(QEvent::KeyPress, keys[0].key(), keys[0].keyboardModifiers());
        EXPECT_FALSE(MarkdownTextView::formatCommandFor(press))
            << text.toStdString() << " would reach the editor, not " << action->objectName().toStdString();
    }
    for (const QAction* action : window.menuBar()->findChildren<QAction*>()) {
        for (const char* gone : {"Services", "Hide", "Emoji", "Spelling and Grammar"}) {
            EXPECT_FALSE(action->text().startsWith(QString::fromLatin1(gone))) << action->text().toStdString();
        }
    }
}

TEST(WindowMenu, OpenRecentListsTheReposAndClears)
{
    WindowFixture fixture;
    TestRepo repo;
    fixture.repoLists().noteOpened(repo.root());
    QStringList opened;
    // Set before the window opens, because open() hands the hooks to the menu at that point.
    // Recording the path keeps the test from opening a second window.
    fixture.hooks().openRecentRepo = [&opened](const QString& path, bool) { opened.append(path); };
    auto& window = *fixture.open(repo.root());
    QMenu* recent = submenu(*menuTitled(*window.menuBar(), "File"), "Open Recent");
    ASSERT_TRUE(recent);
    // The menu is never popped up here, so the signal is emitted by hand before its entries are
    // read.
    emit recent->aboutToShow();
    ASSERT_EQ(entries(*recent).size(), 3);
    recent->actions().first()->trigger();
    // The hook gets the path in its normalized form, which may differ from the text the repo was
    // opened with.
    EXPECT_EQ(opened, QStringList{RepoLists::normalize(repo.root())});
    recent->actions().last()->trigger();
    emit recent->aboutToShow();
    // After clearing, a single disabled entry remains in place of the list.
    EXPECT_EQ(entries(*recent), QStringList{"No Recent Repos"});
    EXPECT_FALSE(recent->actions().first()->isEnabled());
}

TEST(WindowMenu, TheMenuAndTheSidebarShareTheWindowsFavorites)
{
    WindowFixture fixture;
    TestRepo repo;
    auto& window = *fixture.open(repo.root());
    auto* star = window.findChild<FavoriteButton*>();
    ASSERT_TRUE(star);
    EXPECT_FALSE(star->isFavorite());
    QAction* toggle = WindowActions::of(&window)->action(QStringLiteral("toggleFavoriteRepo"));
    ASSERT_TRUE(toggle->isEnabled());
    toggle->trigger();
    // The action is triggered once, and the store, the sidebar's star and the action's own title
    // must all have followed by the time trigger() returns; nothing is waited for.
    EXPECT_EQ(fixture.repoLists().favorites(), QStringList{RepoLists::normalize(repo.root())});
    EXPECT_TRUE(star->isFavorite());
    EXPECT_EQ(toggle->text(), "Remove Repo from Favorites");
}

TEST(WindowMenu, ListsTheOpenWindowsAsTheyAreWhenItOpens)
{
    WindowFixture fixture;
    TestRepo first;
    TestRepo second;
    WorkspaceWindowController& a = *fixture.open(first.root(), "spec.md");
    WorkspaceWindowController& b = *fixture.open(second.root(), "notes/idea.md");
    QMenu& menu = *menuTitled(*a.menuBar(), "Window");
    // Each call emits the signal again and skips the four fixed entries, Minimize, Zoom, the
    // separator and Bring All to Front. A checked window is marked with " *".
    const auto listed = [&menu] {
        emit menu.aboutToShow();
        QStringList lines;
        for (const QAction* action : menu.actions().mid(4)) {
            lines.append(action->isSeparator() ? QStringLiteral("-")
                                               : action->text() + (action->isChecked() ? QStringLiteral(" *") : QString()));
        }
        return lines;
    };
    EXPECT_EQ(listed(), (QStringList{"-", b.windowTitle(), a.windowTitle() + " *"})) << "by title, its own checked";
    EXPECT_EQ(listed().size(), 3) << "rebuilt, not appended";

    // Index 5 is the first window: four fixed entries at 0 to 3, the separator at 4, then b, which
    // sorts before a.
    menu.actions().at(5)->trigger();
    // Activation arrives through events of the window system, so it is polled for instead of being
    // checked at once.
    QTRY_COMPARE(QApplication::activeWindow(), &b);
    b.close();
    EXPECT_EQ(listed(), (QStringList{"-", a.windowTitle() + " *"}));
}

}  // namespace
}  // namespace agendo::ui::test
