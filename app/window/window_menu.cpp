/*
 * Builds a window's menu bar from the named actions of its WindowActions. installWindowMenu()
 * fills in missing hooks, makes the catalogue, lets the toolbar add its actions, and then fills
 * each menu through a MenuFiller, which turns names into shared QActions. The order matters,
 * because a name not yet in the catalogue is passed over without a word. The repo submenus and the
 * window list have no catalogue names; they are rebuilt from live data each time they open.
 */
#include "window/window_menu.h"

#include "icons/symbol_icons.h"
#include "model/path_normalization.h"
#include "model/repo_lists.h"
#include "window/window_list_menu.h"
#include "window/window_title.h"
#include "window/window_toolbar.h"
#include "export/pdf_exporter.h"
#include "window/workspace_window_controller.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>

namespace agendo::ui {
namespace {

// A menu filled from the catalogue: names of actions, "-" for a separator.
class MenuFiller {
public:
    // Holds references only, so copies are cheap and fill the same menu; the catalogue and the
    // menu must outlive the filler. Each menu and submenu made through a filler is registered here
    // to have its actions validated when it shows.
    MenuFiller(WindowActions& actions, QMenu& menu) : actions_(actions), menu_(menu)
    {
        actions_.validateOnShow(menu_);
    }

    // A name the catalogue does not hold adds nothing, so a misspelt one shows up only as a
    // missing entry.
    MenuFiller& operator<<(const QString& name)
    {
        if (name == u"-") {
            menu_.addSeparator();
        } else if (QAction* action = actions_.action(name)) {
            menu_.addAction(action);
        }
        return *this;
    }
    MenuFiller& operator<<(const char* name) { return *this << QString::fromLatin1(name); }
    // A bare braced list cannot be the right operand of <<, which is why callers write
    // std::initializer_list in front.
    MenuFiller& operator<<(std::initializer_list<FormatCommand> commands)
    {
        for (FormatCommand command : commands) *this << formatActionName(command);
        return *this;
    }

    // Returns a filler for the new submenu. It may be used as a temporary, as Find and Spelling
    // do, or kept under a name to be filled in steps.
    MenuFiller submenu(const QString& title)
    {
        return MenuFiller(actions_, *menu_.addMenu(title));
    }
    QMenu& menu() const { return menu_; }

private:
    WindowActions& actions_;
    QMenu& menu_;
};

// The repos of a list, rebuilt each time the submenu opens.
void fillRepoMenu(QMenu& menu, WindowActions& actions, bool recents)
{
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [&menu, &actions, recents] {
        // Deletes the entries of the last opening along with their connections, so the list can be
        // read anew.
        menu.clear();
        RepoLists& lists = actions.controller().repoLists();
        const QStringList paths = recents ? lists.recents() : lists.favorites();
        // One provider serves the repo menus of all windows, made when the first of them opens.
        static QFileIconProvider icons;
        for (const QString& path : paths) {
            QAction* item = menu.addAction(icons.icon(QFileInfo(path)), PathNormalization::abbreviatedWithTilde(path, QDir::homePath()));
            // The path is captured by value, since the loop variable is gone by the time an entry
            // is chosen.
            QObject::connect(item, &QAction::triggered, &actions, [&actions, path] {
                if (actions.hooks().openRecentRepo) {
                    // Alt is read at the moment of the click, not when the menu was filled.
                    actions.hooks().openRecentRepo(
                        path, QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
                }
            });
        }
        // An empty list shows one disabled line instead of an empty menu. Clear Menu is offered
        // for recents alone, and just when there is something to clear.
        if (paths.isEmpty()) {
            menu.addAction(recents ? QStringLiteral("No Recent Repos") : QStringLiteral("No Favorite Repos"))
                ->setEnabled(false);
        } else if (recents) {
            menu.addSeparator();
            menu.addAction(QStringLiteral("Clear Menu"), &lists, &RepoLists::clearRecents);
        }
    });
}

// Taken by value: the copy still fills the caller's menu.
void fillFormatMenu(MenuFiller format)
{
    using enum FormatCommand;
    format << std::initializer_list{bold, italic, strikethrough, inlineCode, link, image, imageLink} << "-";
    format.submenu(QStringLiteral("Heading"))
        << std::initializer_list{heading1, heading2, heading3, heading4, heading5, heading6, paragraph};
    format << "-" << std::initializer_list{bulletList, numberedList, taskList, toggleTask, blockquote, codeBlock,
                                           horizontalRule};
    format << "-";
    MenuFiller tables = format.submenu(QStringLiteral("Table"));
    tables << std::initializer_list{FormatCommand::table, formatTable, convertToTable};
    // Each group gets a separator before it, so the first one is set off from the three commands
    // above.
    for (const std::vector<TableOp>& group : TableOps::menuGroups()) {
        tables << "-";
        // The operation `format` has Format Table above rather than an item of its own.
        for (TableOp op : group)
            if (op != TableOp::format) tables << tableActionName(op);
    }
    format << "-";
    MenuFiller insert = format.submenu(QStringLiteral("Insert"));
    MenuFiller alert = insert.submenu(QStringLiteral("Alert"));
    alert.menu().setIcon(symbolIcon(QStringLiteral("exclamationmark.bubble")));
    for (FormatCommand command : FormatCommands::alerts()) alert << formatActionName(command);
    // Details Block comes before the date and the time here, unlike the catalogue.
    insert << std::initializer_list{mermaid, math, footnote, frontMatter, toc, details, date, FormatCommand::time};
    format << "-" << std::initializer_list{indent, outdent, moveLineUp, moveLineDown};
}

}  // namespace

WindowActions& installWindowMenu(WorkspaceWindowController& controller, WindowHooks hooks)
{
    // Hooks the caller left empty fall back to the controller's own methods. This must come before
    // the hooks are moved into the catalogue.
    if (!hooks.exportPDF) hooks.exportPDF = [&controller] { controller.exporter().exportPdf(std::nullopt); };
    if (!hooks.showFind) hooks.showFind = [&controller](bool replace) { controller.showFind(replace); };
    if (!hooks.findNext) hooks.findNext = [&controller] { controller.findNext(); };
    if (!hooks.findPrevious) hooks.findPrevious = [&controller] { controller.findPrevious(); };
    auto* actions = new WindowActions(controller, std::move(hooks));
    // Before the menus: the toolbar adds "toggleToolbarShown" and
    // "runToolbarCustomizationPalette", which the View menu would otherwise leave out.
    installWindowToolbar(controller, *actions);
    QMenuBar& bar = *controller.menuBar();
    auto menu = [&bar, actions](const QString& title) { return MenuFiller(*actions, *bar.addMenu(title)); };

    MenuFiller file = menu(QStringLiteral("&File"));
    file << "newDocument" << "newFeature" << "newBug" << "newTask" << "newAgendoFolder" << "-" << "exportPDF" << "-"
         << "openRepoPanel" << "openRepoPanel.newWindow";
    // The flag picks the list: true for recents, false for favorites.
    fillRepoMenu(*file.menu().addMenu(QStringLiteral("Open Recent")), *actions, true);
    fillRepoMenu(*file.menu().addMenu(QStringLiteral("Open Favorite")), *actions, false);
    file << "toggleFavoriteRepo" << "-" << "closeTab" << "performClose" << "saveDocument" << "-" << "terminate";

    MenuFiller item = menu(QStringLiteral("&Item"));
    // QMenu hides its actions' tooltips unless told to show them.
    item.menu().setToolTipsVisible(true);
    item << "toggleApproval" << "toggleVerified" << quickActionName(QuickAction::complete)
         << quickActionName(QuickAction::expand) << "-" << "attachFiles" << "convertToItemFolder" << "-"
         << "assignMissingIDs" << "updateAgentInstructions" << "fixDuplicateIDs" << "-" << "setUpRepo" << "newSpec"
         << "migratePlans" << "-" << "rescanRepo";

    MenuFiller edit = menu(QStringLiteral("&Edit"));
    edit << "undo" << "redo" << "-" << "cut" << "copy" << "paste" << "pasteAsPlainText" << "delete" << "selectAll"
         << "-";
    edit.submenu(QStringLiteral("Find")) << "showFind" << "showReplace" << "findNext" << "findPrevious";
    edit.submenu(QStringLiteral("Spelling")) << "toggleContinuousSpellChecking";
    edit << "-" << "showSettings";

    fillFormatMenu(menu(QStringLiteral("F&ormat")));

    MenuFiller view = menu(QStringLiteral("&View"));
    view << "togglePreview" << "toggleSideBySide" << "toggleInlineRendering" << "toggleOtherFolders" << "toggleHideDone";
    view.submenu(QStringLiteral("Items")) << "setItemFilter.all" << "setItemFilter.open" << "setItemFilter.done";
    view << "-" << "toggleSidebarSection" << "toggleClaudePanel" << "-" << "nextTab" << "previousTab" << "selectNextTab"
         << "selectPreviousTab" << "-" << "toggleToolbarShown" << "runToolbarCustomizationPalette" << "-"
         << "toggleFullScreen";

    MenuFiller assistant = menu(QStringLiteral("&Assistant"));
    assistant.menu().setToolTipsVisible(true);
    // The same QAction as in View, so its check mark and enabled state agree in both menus.
    assistant << "toggleClaudePanel" << "askClaudeAboutSelection" << "-";
    for (QuickAction quick : allQuickActions) assistant << quickActionName(quick);
    assistant << "-" << "deleteCurrentSession";

    MenuFiller windows = menu(QStringLiteral("&Window"));
    windows << "performMiniaturize" << "performZoom" << "-" << "arrangeInFront";
    // Called after the fixed entries are in, because the list is appended behind whatever the menu
    // holds when it opens.
    listOpenWindows(windows.menu(), controller);
    menu(QStringLiteral("&Help")) << "showAbout" << "showAcknowledgements";

    // Shortcuts work without a menu ever being opened, so the actions' states are brought up to
    // date once here.
    actions->validate();
    return *actions;
}

}  // namespace agendo::ui
