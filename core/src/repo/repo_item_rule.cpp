// Which files are items: the ones the item discovery of their agendo folder
// lists, and nothing else. Every call that writes item fields asks this one
// rule, so an instruction file, a folder's own README.md or an attachment
// never gains an item's front matter.
#include "repo/repo.h"

#include "base/error.h"
#include "base/paths.h"
#include "base/utf8.h"
#include "repo/items/items.h"
#include "repo/scan/discover.h"
#include "repo/scan/walk_context.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace agendo {

namespace fs = std::filesystem;

std::vector<fs::path> AgendoRepo::discovered_items(const fs::path& folder) const
{
    scan::WalkContext context = walk_context();
    return items::discover(folder, items::listing_limit, &context);
}

FolderNode AgendoRepo::item_folder_of(const fs::path& md) const
{
    FolderNode folder = agendo_folder_of(md);
    const std::vector<fs::path> found = discovered_items(root_ / folder.rel_path);
    if (std::find(found.begin(), found.end(), md) == found.end()) {
        throw AgendoError::invalid(fmt::format("“{}” isn't an item of “{}”.", utf8::lossy(util::rel(root_, md)),
                                               utf8::lossy(folder.rel_path)));
    }
    if (!writes_land_in_an_item(md)) {
        throw AgendoError::invalid(fmt::format("“{}” is a link to a file that isn't an item.",
                                               utf8::lossy(util::rel(root_, md))));
    }
    return folder;
}

// The item folder's README.md counts as its item file through a link too, so another program
// can make it lead to AGENTS.md: a header written there would land in the instruction file.
bool AgendoRepo::writes_land_in_an_item(const fs::path& md) const
{
    std::error_code error;
    if (!fs::is_symlink(md, error)) return true;
    const std::optional<fs::path> target = util::real_location_inside(root_, md);
    return target && is_item_file(util::rel(root_, *target));
}

// Completing a folder runs without the user's word, so it writes through no link: the file a
// link leads to is another item's, perhaps open under its own name, or no item at all.
bool AgendoRepo::completed_with_its_folder(const fs::path& md)
{
    std::error_code error;
    return !fs::is_symlink(md, error) && !error;
}

bool AgendoRepo::is_item_file(std::string_view md_path) const
{
    try {
        item_folder_of(util::resolve(root_, md_path));
        return true;
    } catch (const AgendoError&) {
        return false;
    }
}

std::vector<std::string> AgendoRepo::items_among(std::string_view folder, const std::vector<std::string>& md_paths) const
{
    const FolderNode node = folder_node(folder);
    if (!node.is_agendo) return {};
    std::unordered_set<std::string> listed;
    for (const fs::path& md : discovered_items(root_ / node.rel_path)) {
        if (completed_with_its_folder(md)) listed.insert(util::rel(root_, md));
    }
    std::vector<std::string> items;
    std::copy_if(md_paths.begin(), md_paths.end(), std::back_inserter(items),
                 [&](const std::string& path) { return listed.contains(path); });
    return items;
}

}  // namespace agendo
