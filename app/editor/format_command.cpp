/*
 * Describes every format command in one constant table and answers lookups from it. Going from a
 * command to its texts indexes the table by the enumerator's value, so the rows must follow the
 * enumeration, which is checked at compile time. Going from a text to a command scans the rows and
 * returns the first match. Tooltips and alert words are kept in switches instead, since only a few
 * commands have one.
 */
#include "editor/format_command.h"

namespace agendo::ui::FormatCommands {
namespace {

// One command's row. An empty key or slash text means that the command has none. The title is read
// as UTF-8 because some titles contain an ellipsis character; the other texts are read as Latin-1
// and must stay within it.
struct Entry {
    FormatCommand command;
    const char* raw;
    const char* title;
    const char* symbol;
    const char* key;  // QKeySequence text, portable form
    const char* slash;
};

// Ctrl+Alt+T opens a terminal and Ctrl+Alt+Up/Down switch workspaces on common desktops, so
// Insert Table, Format Table and the line moves take keys that reach the editor.
constexpr Entry entries[formatCommandCount] = {
    {FormatCommand::bold, "bold", "Bold", "bold", "Ctrl+B", "bold"},
    {FormatCommand::italic, "italic", "Italic", "italic", "Ctrl+I", "italic"},
    {FormatCommand::strikethrough, "strikethrough", "Strikethrough", "strikethrough", "Ctrl+Shift+X", "strike"},
    {FormatCommand::inlineCode, "inlineCode", "Inline Code", "chevron.left.forwardslash.chevron.right", "Ctrl+E", "code"},
    {FormatCommand::link, "link", "Link\u2026", "link", "Ctrl+K", "url"},
    {FormatCommand::image, "image", "Attach Image\u2026", "photo", "Ctrl+Shift+I", "attach"},
    {FormatCommand::imageLink, "imageLink", "Image Link", "photo.badge.arrow.down", "", "image"},
    {FormatCommand::heading1, "heading1", "Heading 1", "textformat", "Ctrl+1", "h1"},
    {FormatCommand::heading2, "heading2", "Heading 2", "textformat", "Ctrl+2", "h2"},
    {FormatCommand::heading3, "heading3", "Heading 3", "textformat", "Ctrl+3", "h3"},
    {FormatCommand::heading4, "heading4", "Heading 4", "textformat", "Ctrl+4", "h4"},
    {FormatCommand::heading5, "heading5", "Heading 5", "textformat", "Ctrl+5", "h5"},
    {FormatCommand::heading6, "heading6", "Heading 6", "textformat", "Ctrl+6", "h6"},
    {FormatCommand::paragraph, "paragraph", "Paragraph", "textformat", "Ctrl+0", ""},
    {FormatCommand::bulletList, "bulletList", "Bullet List", "list.bullet", "Ctrl+Shift+8", "bullet"},
    {FormatCommand::numberedList, "numberedList", "Numbered List", "list.number", "Ctrl+Shift+7", "numbered"},
    {FormatCommand::taskList, "taskList", "Task List", "checklist", "Ctrl+Shift+9", "todo"},
    {FormatCommand::toggleTask, "toggleTask", "Toggle Task Checkbox", "textformat", "Ctrl+Return", ""},
    {FormatCommand::blockquote, "blockquote", "Blockquote", "text.quote", "Ctrl+Shift+.", "quote"},
    {FormatCommand::codeBlock, "codeBlock", "Code Block", "curlybraces", "Ctrl+Alt+C", "codeblock"},
    {FormatCommand::table, "table", "Insert Table\u2026", "tablecells", "Ctrl+Alt+Shift+T", ""},
    {FormatCommand::horizontalRule, "horizontalRule", "Horizontal Rule", "minus", "Ctrl+Shift+-", "hr"},
    {FormatCommand::formatTable, "formatTable", "Format Table", "wand.and.stars", "Ctrl+Alt+F", ""},
    {FormatCommand::convertToTable, "convertToTable", "Convert Selection to Table", "tablecells.badge.ellipsis", "", ""},
    {FormatCommand::indent, "indent", "Indent", "textformat", "Ctrl+]", ""},
    {FormatCommand::outdent, "outdent", "Outdent", "textformat", "Ctrl+[", ""},
    {FormatCommand::moveLineUp, "moveLineUp", "Move Line Up", "textformat", "Alt+Up", ""},
    {FormatCommand::moveLineDown, "moveLineDown", "Move Line Down", "textformat", "Alt+Down", ""},
    {FormatCommand::alertNote, "alertNote", "Note Alert", "info.circle", "", "note"},
    {FormatCommand::alertTip, "alertTip", "Tip Alert", "lightbulb", "", "tip"},
    {FormatCommand::alertImportant, "alertImportant", "Important Alert", "exclamationmark.bubble", "", "important"},
    {FormatCommand::alertWarning, "alertWarning", "Warning Alert", "exclamationmark.triangle", "", "warning"},
    {FormatCommand::alertCaution, "alertCaution", "Caution Alert", "exclamationmark.octagon", "", "caution"},
    {FormatCommand::mermaid, "mermaid", "Mermaid Diagram", "textformat", "", "mermaid"},
    {FormatCommand::math, "math", "Math Block", "textformat", "", "math"},
    {FormatCommand::footnote, "footnote", "Footnote", "textformat", "", "footnote"},
    {FormatCommand::frontMatter, "frontMatter", "Front Matter", "textformat", "", "frontmatter"},
    {FormatCommand::toc, "toc", "Table of Contents", "textformat", "", "toc"},
    {FormatCommand::date, "date", "Today's Date", "textformat", "", "date"},
    {FormatCommand::time, "time", "Current Time", "textformat", "", "time"},
    {FormatCommand::details, "details", "Details Block", "textformat", "", "details"},
};

// A plain array access without a range check: it relies on the row order checked below and on a
// valid enumerator.
const Entry& entry(FormatCommand command)
{
    return entries[static_cast<int>(command)];
}

// Also catches a table that is too short. Rows left out at the end are zero-initialised, so their
// command is 0, which does not match their index.
constexpr bool inCaseOrder()
{
    for (int i = 0; i < formatCommandCount; ++i)
        if (static_cast<int>(entries[i].command) != i) return false;
    return true;
}
// Swapping the rows of bold and italic, for example, stops the build here instead of giving each
// command the other's title and key.
static_assert(inCaseOrder(), "the table follows the enumeration");

}  // namespace

// The commands in table order. The list is filled from the table on the first call, so a new row
// shows up here without further work, and the reference stays valid for the rest of the program.
const std::array<FormatCommand, formatCommandCount>& all()
{
    static const auto commands = [] {
        std::array<FormatCommand, formatCommandCount> list{};
        for (int i = 0; i < formatCommandCount; ++i) list[i] = entries[i].command;
        return list;
    }();
    return commands;
}

// The order here is chosen by hand, so a new alert has to be added to this list, to its size and
// to alertType.
const std::array<FormatCommand, 5>& alerts()
{
    static constexpr std::array<FormatCommand, 5> list{FormatCommand::alertNote, FormatCommand::alertTip,
                                                       FormatCommand::alertImportant, FormatCommand::alertWarning,
                                                       FormatCommand::alertCaution};
    return list;
}

QString rawValue(FormatCommand command)
{
    return QString::fromLatin1(entry(command).raw);
}

// The reverse of rawValue, with an exact comparison that respects case: "heading1" is found,
// "Heading1" is not. Unknown text gives no value, so names from outside can be passed in
// unchecked.
std::optional<FormatCommand> fromRawValue(QStringView raw)
{
    for (const Entry& e : entries)
        if (raw == QLatin1StringView(e.raw)) return e.command;
    return std::nullopt;
}

// Reading the title as Latin-1 would turn the ellipsis of "Link…" into three separate characters.
QString title(FormatCommand command)
{
    return QString::fromUtf8(entry(command).title);
}

QString symbol(FormatCommand command)
{
    return QString::fromLatin1(entry(command).symbol);
}

// The portable form uses the same key names on every platform and in every language, as the table
// writes them. An empty text gives an empty sequence, so commands such as imageLink have no key.
QKeySequence shortcut(FormatCommand command)
{
    return QKeySequence(QString::fromLatin1(entry(command).key), QKeySequence::PortableText);
}

// Only the two image commands have a tooltip, as their titles alone do not tell copying a file
// from linking to the web. The others give an empty string.
QString tooltip(FormatCommand command)
{
    switch (command) {
    case FormatCommand::image:
        return QStringLiteral("Copy an image file into the image folder and link it");
    case FormatCommand::imageLink:
        return QStringLiteral("Insert a link to a web image. Remote images aren't loaded in the preview; "
                              "attach a file to embed one.");
    default:
        return {};
    }
}

QString slash(FormatCommand command)
{
    return QString::fromLatin1(entry(command).slash);
}

// Slash ids are a separate set of names from the raw values: "image" means imageLink here, while
// fromRawValue turns it into image, whose slash id is "attach". The two lookups must not be
// swapped.
std::optional<FormatCommand> fromSlash(QStringView id)
{
    // Several rows have an empty slash id. Without this test, empty input would match the first of
    // them, paragraph.
    if (id.isEmpty()) return std::nullopt;
    for (const Entry& e : entries)
        if (id == QLatin1StringView(e.slash)) return e.command;
    return std::nullopt;
}

// The upper-case word for an alert command. Any other command gives an empty string, which callers
// can use to tell alerts from the rest.
QString alertType(FormatCommand command)
{
    switch (command) {
    case FormatCommand::alertNote: return QStringLiteral("NOTE");
    case FormatCommand::alertTip: return QStringLiteral("TIP");
    case FormatCommand::alertImportant: return QStringLiteral("IMPORTANT");
    case FormatCommand::alertWarning: return QStringLiteral("WARNING");
    case FormatCommand::alertCaution: return QStringLiteral("CAUTION");
    default: return {};
    }
}

}  // namespace agendo::ui::FormatCommands
