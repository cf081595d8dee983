#include "repo/new_item_target.h"

#include "base/error.h"
#include "base/paths.h"
#include "repo/scan/scan.h"

#include <string>
#include <unordered_set>

namespace agendo::planning {
namespace {

constexpr std::string_view plans_name = ".plans";
constexpr std::string_view legacy_plans_name = "plans";

bool is_folder(const fs::path& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string_view parent_of(std::string_view rel_path)
{
    const std::size_t slash = rel_path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : rel_path.substr(0, slash);
}

std::string_view name_of(std::string_view rel_path)
{
    const std::size_t slash = rel_path.rfind('/');
    return slash == std::string_view::npos ? rel_path : rel_path.substr(slash + 1);
}

std::string child(std::string_view dir, std::string_view name)
{
    return dir.empty() ? std::string(name) : std::string(dir) + "/" + std::string(name);
}

// The scan's agendo folders, walked only when first asked for: most repos have
// a ".plans" directory, which is found without them.
class AgendoFolderPaths {
public:
    explicit AgendoFolderPaths(const fs::path& root) : root_(root) {}

    bool contains(const std::string& rel_path)
    {
        if (!paths_) {
            paths_.emplace();
            for (scan::Detected& folder : scan::detect_folders(root_)) {
                if (folder.node.is_agendo) paths_->insert(std::move(folder.node.rel_path));
            }
        }
        return paths_->contains(rel_path);
    }

private:
    const fs::path& root_;
    std::optional<std::unordered_set<std::string>> paths_;
};

struct PlansFolder {
    std::string path;
    bool legacy = false;
};

// The plans folder of `dir` (repo-relative, empty for the top): its ".plans"
// directory, agendo folder or not; else its "plans" folder when that is an
// agendo folder, marked legacy.
std::optional<PlansFolder> plans_in(const fs::path& root, std::string_view dir, AgendoFolderPaths& agendo_folders)
{
    std::string candidate = child(dir, plans_name);
    if (is_folder(root / candidate)) return PlansFolder{std::move(candidate), false};
    candidate = child(dir, legacy_plans_name);
    if (is_folder(root / candidate) && agendo_folders.contains(candidate)) {
        return PlansFolder{std::move(candidate), true};
    }
    return std::nullopt;
}

// The selection as a clean repo path ("/a//b/" is "a/b"); empty for none, for
// the top itself, and for a path that leads out of the repo.
std::string clean_selection(const fs::path& root, std::optional<std::string_view> selection)
{
    if (!selection) return {};
    std::string_view path = *selection;
    while (path.starts_with('/')) path.remove_prefix(1);
    try {
        return util::rel(root, util::resolve(root, path));
    } catch (const AgendoError&) {
        return {};
    }
}

}  // namespace

NewItemTarget target_for_new(const fs::path& root, std::optional<std::string_view> selection, ItemType type)
{
    AgendoFolderPaths agendo_folders(root);
    std::optional<PlansFolder> found;

    // The nearest plans folder wins; the top of the repo is the last resort.
    const std::string selected = clean_selection(root, selection);
    if (!selected.empty()) {
        std::string_view at = is_folder(root / selected) ? std::string_view(selected) : parent_of(selected);
        for (; !found && !at.empty(); at = parent_of(at)) {
            if (name_of(at) == plans_name) continue;
            found = plans_in(root, at, agendo_folders);
        }
    }
    if (!found) found = plans_in(root, "", agendo_folders);

    NewItemTarget target;
    target.needs_setup = !found;
    target.plans_folder = found ? found->path : std::string(plans_name);
    target.legacy = found && found->legacy;
    target.folder = child(target.plans_folder, type_folder_name(type));
    target.creates_folder = !is_folder(root / target.folder);
    return target;
}

}  // namespace agendo::planning
