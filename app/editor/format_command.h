// The editor's formatting and insertion commands: each with its stable raw value (what menus and
// toolbars carry to name it), menu title, icon name, key and slash-command identifier.
// EditorController::perform carries a command out.
#pragma once

#include <QKeySequence>
#include <QString>

#include <array>
#include <optional>

namespace agendo::ui {

enum class FormatCommand {
    bold, italic, strikethrough, inlineCode, link, image, imageLink,
    heading1, heading2, heading3, heading4, heading5, heading6, paragraph,
    bulletList, numberedList, taskList, toggleTask, blockquote, codeBlock,
    table, horizontalRule, formatTable, convertToTable, indent, outdent, moveLineUp, moveLineDown,
    alertNote, alertTip, alertImportant, alertWarning, alertCaution,
    mermaid, math, footnote, frontMatter, toc, date, time, details,
};

inline constexpr int formatCommandCount = 41;

namespace FormatCommands {

// Every command in catalogue order.
const std::array<FormatCommand, formatCommandCount>& all();
// Note, tip, important, warning, caution: the order of the Alert submenu.
const std::array<FormatCommand, 5>& alerts();

QString rawValue(FormatCommand command);
// Exactly the 41 raw values.
std::optional<FormatCommand> fromRawValue(QStringView raw);
QString title(FormatCommand command);
QString symbol(FormatCommand command);
// Empty for the commands without a key. Linux keys: Ctrl for the command key, no Super.
QKeySequence shortcut(FormatCommand command);
QString tooltip(FormatCommand command);
// The slash-command identifier that runs the command; empty for those without one.
QString slash(FormatCommand command);
// Every other identifier (among them "table") gives none.
std::optional<FormatCommand> fromSlash(QStringView id);
// "NOTE", "TIP", "IMPORTANT", "WARNING" or "CAUTION"; empty for the other commands.
QString alertType(FormatCommand command);

}  // namespace FormatCommands
}  // namespace agendo::ui
