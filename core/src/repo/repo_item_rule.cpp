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
    return folder;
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
    for (const fs::path& md : discovered_items(root_ / node.rel_path)) listed.insert(util::rel(root_, md));
    std::vector<std::string> items;
    std::copy_if(md_paths.begin(), md_paths.end(), std::back_inserter(items),
                 [&](const std::string& path) { return listed.contains(path); });
    return items;
}

}  // namespace agendo
