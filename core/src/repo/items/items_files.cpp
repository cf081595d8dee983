// Which file of a folder is its item file, and the names items go by.
#include "repo/items/items.h"

#include "base/utf8.h"

#include <algorithm>

namespace agendo::items {
namespace {

// Lexically, without a trailing separator: "a/./b/" is "a/b".
fs::path normal(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename()) normal = normal.parent_path();
    return normal;
}

}  // namespace

ItemFile::ItemFile(fs::path md) : md(std::move(md)), own_folder_file(is_item_file_of_its_folder(this->md)) {}

bool is_item_file_of_its_folder(const fs::path& md)
{
    // Only these names can be an item file: any other needs no look-up.
    const std::string name = md.filename().native();
    if (std::find(item_file_names.begin(), item_file_names.end(), name) == item_file_names.end()) return false;
    const auto item_file = item_file_in(md.parent_path());
    return item_file && item_file->filename() == md.filename();
}

std::optional<fs::path> item_file_in(const fs::path& folder)
{
    for (const std::string_view name : item_file_names) {
        fs::path candidate = folder / name;
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

bool is_folder_item(const ItemFile& file, const fs::path& agendo_folder)
{
    const fs::path parent = file.md.parent_path();
    return file.own_folder_file && !parent.empty() && normal(parent) != normal(agendo_folder);
}

std::string display_name(const ItemFile& file)
{
    const fs::path folder_name = file.md.parent_path().filename();
    if (!folder_name.empty() && file.own_folder_file) return utf8::lossy(folder_name.native());
    return utf8::lossy(file.md.filename().native());
}

bool read_file_is_item_file_of_its_folder(const fs::path& md)
{
    return md.filename().native() == item_file_names.front() || is_item_file_of_its_folder(md);
}

}  // namespace agendo::items
