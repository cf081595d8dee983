// The commands that change what the window shows: the editor mode, inline
// rendering, the panes, the sidebar's filters and the tabs.
#include "model/app_settings.h"
#include "model/editor_mode.h"
#include "model/workspace.h"
#include "window/window_actions.h"
#include "window/workspace_window_controller.h"

namespace agendo::ui {

void addViewActions(WindowActions& actions)
{
    // The lambdas below run long after this function returns. They refer to the controller,
    // workspace and settings objects themselves, which must therefore live as long as the actions
    // can fire.
    WorkspaceWindowController& window = actions.controller();
    Workspace& workspace = actions.workspace();
    AppSettings& settings = workspace.settings();
    // Builds a check mark rule for one mode. The mode is copied into the rule because the
    // parameter is gone once inMode returns.
    auto inMode = [&window](EditorMode mode) {
        return [&window, mode](const ActionState&) { return window.mode() == mode; };
    };
    const auto hasDocument = [](const ActionState& state) { return state.document != nullptr; };

    // Ctrl+1…6 are headings; Ctrl+\ splits, as editors on this desktop do.
    actions.add(QStringLiteral("togglePreview"), QStringLiteral("Toggle Preview"), QKeySequence(QStringLiteral("Ctrl+/")),
                [&window] { window.setMode(window.mode() == EditorMode::source ? EditorMode::preview : EditorMode::source); },
                {.enabled = hasDocument, .checked = inMode(EditorMode::preview)});
    // Split goes back to source; both source and preview go to split. The check mark follows the
    // window's mode, so this and Toggle Preview can't both be checked after a validation.
    actions.add(QStringLiteral("toggleSideBySide"), QStringLiteral("Side-by-Side Preview"),
                QKeySequence(QStringLiteral("Ctrl+\\")),
                [&window] { window.setMode(window.mode() == EditorMode::split ? EditorMode::source : EditorMode::split); },
                {.enabled = hasDocument, .checked = inMode(EditorMode::split)});
    actions.add(QStringLiteral("toggleInlineRendering"), QStringLiteral("Show Images and Diagrams Inline"),
                QKeySequence(QStringLiteral("Ctrl+Alt+/")),
                [&window, &settings] {
                    // The setting is flipped first and then read back, so the mode changes only
                    // when inline rendering has just been turned on. Turning it on in preview
                    // moves to source; split and source stay as they are, and turning it off
                    // leaves the mode alone.
                    settings.setInlineRendering(!settings.inlineRendering());
                    if (settings.inlineRendering() && window.mode() == EditorMode::preview)
                        window.setMode(EditorMode::source);
                },
                {.checked = [&settings](const ActionState&) { return settings.inlineRendering(); }});
    actions.add(QStringLiteral("toggleOtherFolders"), QStringLiteral("Show Other Folders"), {},
                [&settings] { settings.setShowOtherFolders(!settings.showOtherFolders()); },
                {.checked = [&settings](const ActionState&) { return settings.showOtherFolders(); }});
    // Ctrl+Alt+D shows the desktop on common desktops.
    actions.add(QStringLiteral("toggleHideDone"), QStringLiteral("Hide Done Items"), QKeySequence(QStringLiteral("Ctrl+Shift+H")),
                [&workspace] {
                    // Anything but the open filter leads to open: from done, the first run gives
                    // open and the second gives all.
                    workspace.setItemFilter(workspace.itemFilter() == ItemFilter::open ? ItemFilter::all : ItemFilter::open);
                },
                {.checked = [&workspace](const ActionState&) { return workspace.itemFilter() == ItemFilter::open; }});
    const std::pair<const char*, ItemFilter> filters[] = {
        {"All Items", ItemFilter::all}, {"Open Items (Hide Done)", ItemFilter::open}, {"Done Items Only", ItemFilter::done}};
    for (const auto& [title, filter] : filters) {
        // The suffix becomes part of the action's name, as in "setItemFilter.open". The last
        // branch takes whatever is neither all nor open, so a further filter needs its own branch
        // or its name would collide with "setItemFilter.done".
        const char* raw = filter == ItemFilter::all ? "all" : filter == ItemFilter::open ? "open" : "done";
        // The filter is captured by value, because the array it comes from ends with this
        // function. The open entry reads the same filter as Hide Done Items, so validation checks
        // or unchecks both together.
        actions.add(QStringLiteral("setItemFilter.") + QString::fromLatin1(raw), QString::fromLatin1(title), {},
                    [&workspace, filter] { workspace.setItemFilter(filter); },
                    {.checked = [&workspace, filter](const ActionState&) { return workspace.itemFilter() == filter; }});
    }

    actions.add(QStringLiteral("toggleSidebarSection"), QStringLiteral("Toggle Sidebar"), QKeySequence(QStringLiteral("Ctrl+Alt+S")),
                [&window] { window.setSidebarVisible(!window.sidebarVisible()); },
                {.checked = [&window](const ActionState&) { return window.sidebarVisible(); }});
    actions.add(QStringLiteral("toggleClaudePanel"), QStringLiteral("Toggle Assistant Panel"),
                QKeySequence(QStringLiteral("Ctrl+Shift+L")), [&window] { window.setChatVisible(!window.chatVisible()); },
                {.checked = [&window](const ActionState&) { return window.chatVisible(); }});

    // Two names lead to each direction because add() takes a single key sequence per action:
    // Ctrl+Tab and Ctrl+Shift+] both step by 1, and their counterparts by -1.
    const struct {
        const char* name;
        const char* title;
        const char* keys;
        int step;
    } tabMoves[] = {
        {"nextTab", "Show Next Tab", "Ctrl+Tab", 1},
        {"previousTab", "Show Previous Tab", "Ctrl+Shift+Tab", -1},
        {"selectNextTab", "Select Next Tab", "Ctrl+Shift+]", 1},
        {"selectPreviousTab", "Select Previous Tab", "Ctrl+Shift+[", -1},
    };
    for (const auto& move : tabMoves) {
        actions.add(QString::fromLatin1(move.name), QString::fromLatin1(move.title),
                    QKeySequence(QString::fromLatin1(move.keys)),
                    [&workspace, step = move.step] { workspace.selectNextTab(step); });
    }
}

}  // namespace agendo::ui
