// AgendoRepo's scan and folder lookups: the classified folder tree, the node
// of one folder, the agendo folder an item belongs to, and the folders the
// placement rules search.
#include "repo/repo.h"

#include "model/classify.h"
#include "base/error.h"
#include "repo/scan/item_headers.h"
#include "repo/scan/scan.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace agendo {

namespace fs = std::filesystem;

namespace {

// `path` lies below `root`, lexically, by whole components.
bool lies_below(const fs::path& root, const fs::path& path)
{
    // The mismatch stops at the first differing component, so root "/r/a" and path "/r/ab" part at
    // "a" and give false, where a plain string prefix test would match. A path equal to the root
    // runs out together with it and is not below it.
    const auto [root_end, path_end] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return root_end == root.end() && path_end != path.end();
}

}  // namespace

RepoScan AgendoRepo::scan() const
{
    scan::WalkContext context = walk_context();
    return scan::scan(root_, &context);
}

FolderNode AgendoRepo::folder(std::string_view rel_path) const
{
    return folder_node(rel_path);
}

// Hands the resolved path back through `folder`, because folder_node needs it again to count. The
// node returned here is not settled yet: folder_node does that for agendo folders.
scan::Detected AgendoRepo::detect_folder(std::string_view rel, fs::path& folder, scan::WalkContext& context) const
{
    folder = util::resolve(root_, rel);
    // With an error code is_directory returns false instead of throwing, so a path that can't be
    // examined is reported as not found too.
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw AgendoError::not_found(fmt::format("The folder “{}” doesn't exist.", utf8::lossy(rel)));
    }
    // The path as the scan writes it: "a//b/" is "a/b", at depth 1 with parent "a".
    const std::string clean = util::rel(root_, folder);
    const std::size_t last_slash = clean.rfind('/');
    // A folder directly under the root has no slash in its clean path, so it keeps an empty parent
    // and depth 0.
    std::optional<std::string> parent;
    if (last_slash != std::string::npos) parent = clean.substr(0, last_slash);
    const auto depth = static_cast<std::uint32_t>(std::count(clean.begin(), clean.end(), '/'));
    return scan::detect_folder(root_, folder, std::move(parent), depth, &context);
}

FolderNode AgendoRepo::folder_node(std::string_view rel) const
{
    fs::path folder;
    scan::WalkContext context = walk_context();
    scan::Detected detected = detect_folder(rel, folder, context);
    // Only agendo folders pay for the count, which shares the walk context with the detection.
    if (detected.node.is_agendo) scan::settle(detected, scan::count_types(root_, folder, &context));
    return std::move(detected.node);
}

// Climbs from the file towards the root and returns the nearest agendo folder. A folder on the way
// that doesn't exist makes folder_node throw not_found at once.
FolderNode AgendoRepo::agendo_folder_of(const fs::path& md) const
{
    fs::path candidate = md.parent_path();
    const std::string name = md.filename().native();
    // The main file of an item folder belongs to the folder above that one,
    // even when the item folder carries a marker of its own.
    if (text::iequals_ascii(name, "README.md") || text::iequals_ascii(name, "index.md")) {
        candidate = candidate.parent_path();
    }
    // The root itself is never tried, and a file outside it goes straight to the error.
    while (lies_below(root_, candidate)) {
        FolderNode node = folder_node(util::rel(root_, candidate));
        if (node.is_agendo) return node;
        candidate = candidate.parent_path();
    }
    throw AgendoError::not_found(fmt::format("{} isn't inside an agendo folder.", util::rel(root_, md)));
}

// The result is in search order without repeats: the selected folder and its ancestors, nearest
// first, then the default folder.
std::vector<std::string> AgendoRepo::scopes(const std::vector<FolderNode>& agendo_folders,
                                            std::optional<std::string_view> selected)
{
    std::unordered_set<std::string_view> agendo_paths;
    for (const FolderNode& folder : agendo_folders) {
        if (folder.is_agendo) agendo_paths.insert(folder.rel_path);
    }
    std::vector<std::string> found;
    if (selected && !selected->empty()) {
        // For "a/b/c" this tries "a/b/c", "a/b" and "a", then stops at the empty parent. Levels
        // that aren't agendo folders are passed over.
        for (fs::path at(*selected); !at.empty(); at = at.parent_path()) {
            if (agendo_paths.contains(at.native())) found.push_back(at.native());
            if (at == at.parent_path()) break;  // "/" is its own parent
        }
    }
    if (auto fallback = default_folder_among(agendo_folders)) {
        if (std::find(found.begin(), found.end(), *fallback) == found.end()) found.push_back(std::move(*fallback));
    }
    return found;
}

// Each rule is tried only when those before it found nothing, and ties go to the earlier node in
// the list. A nested folder is chosen only when no agendo folder has depth 0.
std::optional<std::string> AgendoRepo::default_folder_among(const std::vector<FolderNode>& agendo_folders)
{
    const auto first = [&](auto wanted) -> const FolderNode* {
        const auto it = std::find_if(agendo_folders.begin(), agendo_folders.end(),
                                     [&](const FolderNode& folder) { return folder.is_agendo && wanted(folder); });
        return it == agendo_folders.end() ? nullptr : &*it;
    };
    const FolderNode* chosen = first([](const FolderNode& f) { return f.depth == 0 && f.name == ".plans"; });
    if (!chosen) chosen = first([](const FolderNode& f) { return f.depth == 0 && classify::normalize_name(f.name) == "plans"; });
    if (!chosen) chosen = first([](const FolderNode& f) { return f.depth == 0; });
    if (!chosen) chosen = first([](const FolderNode&) { return true; });
    if (!chosen) return std::nullopt;
    return chosen->rel_path;
}

}  // namespace agendo
