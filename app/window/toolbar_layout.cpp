/*
 * Turns the stored toolbar arrangement into a ToolbarLayout and back, and decides which
 * identifiers may appear in it. load() starts from the default arrangement and replaces the item
 * list and the visibility separately, each only where the stored JSON holds a value of the right
 * type. Identifiers pass through isKnown() on reading, while save() writes what it is given
 * unfiltered.
 */
#include "window/toolbar_layout.h"

#include "editor/format_command.h"
#include "model/defaults_store.h"

#include <QHash>

namespace agendo::ui::ToolbarItems {

const QStringList& defaults()
{
    static const QStringList items{
        toggleSidebar, separator, "newItem", "approve", "verify", "mode", "inlineRender", "exportPDF",
        flexibleSpace, "heading", "fmt.bold", "fmt.italic", "fmt.strikethrough", "fmt.inlineCode", "fmt.link",
        "fmt.image", space, "fmt.bulletList", "fmt.numberedList", "fmt.taskList", "fmt.blockquote", "alert",
        "fmt.codeBlock", "fmt.table", "attach", flexibleSpace, "completeAI", "claude"};
    return items;
}

const QStringList& allowed()
{
    static const QStringList items = defaults() + QStringList{space, flexibleSpace, separator};
    return items;
}

bool isKnown(const QString& identifier)
{
    // The prefix is cut off before the lookup, so "fmt.bold" is tested as "bold". A format command
    // counts as known even when allowed() doesn't list it.
    if (identifier.startsWith(u"fmt.")) return FormatCommands::fromRawValue(QStringView(identifier).sliced(4)).has_value();
    return allowed().contains(identifier);
}

QString paletteLabel(const QString& identifier)
{
    static const QHash<QString, QString> labels{
        {toggleSidebar, "Toggle Sidebar"},
        {separator, "Separator"},
        {space, "Space"},
        {flexibleSpace, "Flexible Space"},
        {"newItem", "New Item"},
        {"approve", "Approve for Implementation"},
        {"verify", "Mark as Verified"},
        {"mode", "Source / Split / Preview"},
        {"inlineRender", "Show Images and Diagrams Inline"},
        {"exportPDF", "Export as PDF"},
        {"heading", "Heading"},
        {"alert", "Alert"},
        {"fmt.table", "Table"},
        {"fmt.image", "Image"},
        {"attach", "Attach Files"},
        {"completeAI", "Complete with AI"},
        {"claude", "Assistant Panel"},
    };
    // The table goes first, so "fmt.table" and "fmt.image" get these labels rather than their
    // command's title.
    if (const auto found = labels.find(identifier); found != labels.end()) return *found;
    if (identifier.startsWith(u"fmt.")) {
        if (const std::optional<FormatCommand> command = FormatCommands::fromRawValue(QStringView(identifier).sliced(4)))
            return FormatCommands::title(*command).remove(u'\u2026');
    }
    return identifier;
}

ToolbarLayout load(const DefaultsStore& store)
{
    ToolbarLayout layout{defaults(), true};
    const nlohmann::json* stored = store.jsonValue(storeKey);
    if (!stored || !stored->is_object()) return layout;
    if (const auto items = stored->find("items"); items != stored->end() && items->is_array()) {
        // Cleared only once an array is found: a stored empty array gives an empty toolbar, not
        // the defaults.
        layout.items.clear();
        for (const nlohmann::json& item : *items) {
            if (!item.is_string()) continue;
            const QString identifier = QString::fromStdString(item.get<std::string>());
            // Repeated identifiers are kept, as the defaults themselves hold two flexible spaces.
            if (isKnown(identifier)) layout.items.append(identifier);
        }
    }
    if (const auto visible = stored->find("visible"); visible != stored->end() && visible->is_boolean())
        layout.visible = visible->get<bool>();
    return layout;
}

void save(DefaultsStore& store, const ToolbarLayout& layout)
{
    // Made an array explicitly, since an untouched json value is null and load() would then bring
    // back the defaults for an empty toolbar.
    nlohmann::json items = nlohmann::json::array();
    for (const QString& identifier : layout.items) items.push_back(identifier.toStdString());
    store.setJson(storeKey, nlohmann::json{{"items", std::move(items)}, {"visible", layout.visible}});
}

}  // namespace agendo::ui::ToolbarItems
