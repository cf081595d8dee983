// Walking the repo tree: ordinary folders down to depth 2, agendo folders
// nested in agendo folders down to depth 6, each parent before its children.
#include "repo/scan/scan.h"

#include "repo/planning/spec.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/names.h"

#include <algorithm>
#include <utility>

namespace agendo::scan {
namespace {

// Ordinary folders are opened at depths below this one, so depths 0 to 2 are listed.
constexpr std::uint32_t ordinary_depth_limit = 2;
// Nested agendo folders are listed down to depth 6; depth 7 is never opened.
constexpr std::uint32_t nested_depth_end = 7;

struct Subfolder {
    fs::path path;
    std::string sort_key;  // the name lower-cased
    std::string name;
};

// The real folders inside `folder` that a scan may list, sorted by lower-cased
// name (equal ones by their bytes, so the order never depends on the file
// system). Links, ignored folders and names that aren't valid UTF-8 are left out.
std::vector<Subfolder> subfolders_of(const fs::path& folder)
{
    std::vector<Subfolder> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // The entry's own type comes with the listing: no look-up per entry.
        std::error_code type_error;
        if (it->is_symlink(type_error) || !it->is_directory(type_error)) continue;
        std::string name = it->path().filename().native();
        if (!utf8::is_valid(name) || util::is_ignored_dir(name)) continue;
        found.push_back({it->path(), text::unicode_lower(name), std::move(name)});
    }
    std::sort(found.begin(), found.end(), [](const Subfolder& a, const Subfolder& b) {
        return std::tie(a.sort_key, a.name) < std::tie(b.sort_key, b.name);
    });
    return found;
}

void walk_nested(const fs::path& root, const fs::path& folder, const std::string& parent, std::uint32_t depth,
                 std::vector<Detected>& out, NestedProbes* probes)
{
    if (depth >= nested_depth_end) return;
    for (const Subfolder& subfolder : subfolders_of(folder)) {
        std::optional<Detected> nested = detect_nested(root, subfolder.path, parent, depth);
        if (probes) probes->emplace(subfolder.path.native(), nested.has_value());
        if (!nested) continue;
        const std::string rel_path = nested->node.rel_path;
        out.push_back(std::move(*nested));
        walk_nested(root, subfolder.path, rel_path, depth + 1, out, probes);
    }
}

void walk(const fs::path& root, const fs::path& folder, const std::optional<std::string>& parent, std::uint32_t depth,
          std::vector<Detected>& out, NestedProbes* probes)
{
    for (const Subfolder& subfolder : subfolders_of(folder)) {
        out.push_back(detect_folder(root, subfolder.path, parent, depth));
        const std::string rel_path = out.back().node.rel_path;
        if (out.back().node.is_agendo) walk_nested(root, subfolder.path, rel_path, depth + 1, out, probes);
        else if (depth < ordinary_depth_limit) walk(root, subfolder.path, rel_path, depth + 1, out, probes);
    }
}

std::vector<Detected> detect_all(const fs::path& root, NestedProbes* probes)
{
    std::vector<Detected> folders;
    walk(root, root, std::nullopt, 0, folders, probes);
    return folders;
}

}  // namespace

std::vector<Detected> detect_folders(const fs::path& root)
{
    return detect_all(root, nullptr);
}

std::vector<Detected> detect_folders(const fs::path& root, NestedProbes& probes)
{
    return detect_all(root, &probes);
}

RepoScan scan(const fs::path& root)
{
    RepoScan result;
    result.root = utf8::lossy(root.native());
    NestedProbes probes;
    for (Detected& detected : detect_folders(root, probes)) {
        if (detected.node.is_agendo) settle(detected, count_types(root, root / detected.node.rel_path, &probes));
        result.folders.push_back(std::move(detected.node));
    }
    result.specs = spec::collect(root, result.folders);
    return result;
}

}  // namespace agendo::scan
