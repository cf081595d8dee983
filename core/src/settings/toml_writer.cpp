// toml++ 3.3's writer damages files: a key holding a line feed becomes a
// literal key, which can't hold one, and a key of bare characters plus line
// feeds, tabs or ' is left bare; literal and multi-line strings it writes lose
// a leading line break or break on '''. So the structure and every key are
// written here, and only single values go through toml++, as escaped "…".
#include "settings/toml_writer.h"

#include <algorithm>
#include <sstream>

namespace agendo::settings {
namespace {

constexpr toml::format_flags escaped_strings_only =
    toml::toml_formatter::default_flags &
    ~(toml::format_flags::allow_literal_strings | toml::format_flags::allow_multi_line_strings);

template <typename Node>
std::string value_text(const Node& node)
{
    std::ostringstream out;
    out << toml::toml_formatter(node, escaped_strings_only);
    return out.str();
}

bool is_bare(std::string_view key)
{
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

// A key as a basic string, which takes any text back.
std::string key_text(std::string_view key)
{
    return is_bare(key) ? std::string(key) : value_text(toml::value<std::string>(std::string(key)));
}

bool is_section(const toml::node& node)
{
    return node.is_table() && !node.as_table()->is_inline();
}

bool is_array_of_sections(const toml::node& node)
{
    const toml::array* array = node.as_array();
    return array && !array->empty() && std::all_of(array->begin(), array->end(), is_section);
}

std::string inline_text(const toml::node& node)
{
    if (const toml::table* table = node.as_table()) {
        std::string text = "{";
        for (const auto& [key, value] : *table)
            text += (text.size() > 1 ? ", " : " ") + key_text(key.str()) + " = " + inline_text(value);
        return text + (text.size() > 1 ? " }" : "}");
    }
    if (const toml::array* array = node.as_array()) {
        std::string text = "[";
        for (const toml::node& element : *array) text += (text.size() > 1 ? ", " : " ") + inline_text(element);
        return text + (text.size() > 1 ? " ]" : "]");
    }
    return node.visit([](const auto& value) { return value_text(value); });
}

void append_section(std::string& text, const toml::table& table, const std::string& path, bool array_element)
{
    const auto is_plain = [](const auto& entry) {
        return !is_section(entry.second) && !is_array_of_sections(entry.second);
    };
    // A table holding only tables needs no header of its own; an empty one does.
    if (!path.empty() && (array_element || table.empty() || std::any_of(table.begin(), table.end(), is_plain))) {
        if (!text.empty()) text += '\n';
        text += array_element ? "[[" + path + "]]\n" : "[" + path + "]\n";
    }
    for (const auto& entry : table)
        if (is_plain(entry)) text += key_text(entry.first.str()) + " = " + inline_text(entry.second) + '\n';
    const std::string prefix = path.empty() ? path : path + '.';
    for (const auto& [key, value] : table)
        if (is_section(value)) append_section(text, *value.as_table(), prefix + key_text(key.str()), false);
    for (const auto& [key, value] : table)
        if (is_array_of_sections(value))
            for (const toml::node& element : *value.as_array())
                append_section(text, *element.as_table(), prefix + key_text(key.str()), true);
}

}  // namespace

std::string toml_document(const toml::table& table)
{
    std::string text;
    append_section(text, table, "", false);
    return text;
}

}  // namespace agendo::settings
