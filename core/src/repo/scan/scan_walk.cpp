// Walking the repo tree: ordinary folders down to depth 2, agendo folders
// nested in agendo folders down to depth 6, each parent before its children.
#include "repo/scan/scan.h"

#include "model/classify.h"
#include "repo/planning/instructions.h"
#include "repo/planning/spec.h"
#include "repo/scan/discover.h"
#include "repo/scan/kept_walks.h"
#include "repo/scan/parallel.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/names.h"

#include <fmt/format.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace agendo::scan {
namespace {

// Ordinary folders are opened at depths below this one, so depths 0 to 2 are listed.
constexpr std::uint32_t ordinary_depth_limit = 2;
// Nested agendo folders are listed down to depth 6; depth 7 is never opened.
constexpr std::uint32_t nested_depth_end = 7;

struct Subfolder {
    std::string path;  // not a path object, which splits itself into parts: most are item folders, only looked up
    std::string sort_key;   // the name lower-cased
    std::string_view name;  // held by the call's listing
};

// The real folders inside `folder` that a scan may list, sorted by lower-cased
// name (equal ones by their bytes, so the order never depends on the file
// system). Links, ignored folders and names that aren't valid UTF-8 are left out.
std::vector<Subfolder> subfolders_of(WalkContext& context, const fs::path& folder)
{
    std::vector<Subfolder> found;
    for (const FolderEntry& entry : context.listing(folder).entries) {
        if (entry.type != DT_DIR || !utf8::is_valid(entry.name) || util::is_ignored_dir(entry.name)) continue;
        found.push_back({fmt::format("{}/{}", folder.native(), entry.name), text::unicode_lower(entry.name), entry.name});
    }
    std::sort(found.begin(), found.end(), [](const Subfolder& a, const Subfolder& b) {
        return std::tie(a.sort_key, a.name) < std::tie(b.sort_key, b.name);
    });
    return found;
}

// Without a marker and a name that suggests a kind no folder is nested: most
// subfolders of an agendo folder are item folders, told apart by their listing.
bool may_be_nested(WalkContext& context, const Subfolder& subfolder)
{
    if (surely_not_nested(subfolder.path, context)) return false;
    const Listing& listing = context.listing(subfolder.path);
    return !listing.listed || listing.find(instructions::marker_file_name) || classify::kind_from_name(subfolder.name);
}

void walk_nested(const fs::path& root, const fs::path& folder, const std::string& parent, std::uint32_t depth,
                 std::vector<Detected>& out, WalkContext& context)
{
    if (depth >= nested_depth_end) return;
    for (const Subfolder& subfolder : subfolders_of(context, folder)) {
        std::optional<Detected> nested;
        const bool candidate = may_be_nested(context, subfolder);
        if (candidate) nested = detect_nested(root, subfolder.path, parent, depth, context);
        context.nested.emplace(subfolder.path, WalkContext::NestedAnswer{nested.has_value(), !candidate});
        if (!nested) continue;
        const std::string rel_path = nested->node.rel_path;
        out.push_back(std::move(*nested));
        walk_nested(root, subfolder.path, rel_path, depth + 1, out, context);
    }
}

// The walk below an agendo folder, made once the ordinary tree is walked.
struct NestedWalk {
    std::size_t after = 0;  // how many folders come before its own
    std::string folder;
    std::string rel_path;
    std::uint32_t depth = 0;
};

// A folder of the ordinary tree, detected, and where its subfolders lie in the next level.
struct TreeFolder {
    std::string path;
    std::optional<std::string> parent;
    Detected detected;
    std::vector<std::string> subfolders;  // walked below: the paths, in display order
    std::size_t first_child = 0;
};

// The ordinary tree level by level, each level's folders detected on
// threads of their own: a level may hold thousands of code folders.
std::vector<std::vector<TreeFolder>> ordinary_levels(const fs::path& root, WalkContext& context)
{
    std::vector<std::vector<TreeFolder>> levels(1);
    for (Subfolder& subfolder : subfolders_of(context, root)) levels[0].push_back({std::move(subfolder.path), {}, {}, {}, 0});
    for (std::uint32_t depth = 0; !levels[depth].empty(); ++depth) {
        std::vector<TreeFolder>& level = levels[depth];
        in_branches(context, level.size(), [&](std::size_t i, WalkContext& branch) {
            TreeFolder& folder = level[i];
            const fs::path path(folder.path);
            folder.detected = detect_folder(root, path, folder.parent, depth, &branch);
            if (folder.detected.node.is_agendo || depth >= ordinary_depth_limit) return;
            for (Subfolder& subfolder : subfolders_of(branch, path)) folder.subfolders.push_back(std::move(subfolder.path));
        });
        std::vector<TreeFolder> next;
        for (TreeFolder& folder : level) {
            folder.first_child = next.size();
            for (std::string& subfolder : folder.subfolders) {
                next.push_back({std::move(subfolder), folder.detected.node.rel_path, {}, {}, 0});
            }
        }
        levels.push_back(std::move(next));
    }
    return levels;
}

// The folders of `levels` in display order, each parent before its children,
// with the walks below the agendo folders among them.
void in_order(std::vector<std::vector<TreeFolder>>& levels, std::uint32_t depth, std::size_t first, std::size_t count,
              std::vector<Detected>& out, std::vector<NestedWalk>& nested_walks)
{
    for (std::size_t i = first; i < first + count; ++i) {
        TreeFolder& folder = levels[depth][i];
        out.push_back(std::move(folder.detected));
        if (out.back().node.is_agendo) {
            nested_walks.push_back({out.size(), std::move(folder.path), out.back().node.rel_path, depth + 1});
        } else if (!folder.subfolders.empty()) {
            in_order(levels, depth + 1, folder.first_child, folder.subfolders.size(), out, nested_walks);
        }
    }
}

// The folders of the ordinary tree and, after each agendo folder, those nested
// in it: the walks below agendo folders (most of the repo) spread over threads.
std::vector<Detected> walk_tree(const fs::path& root, WalkContext& context)
{
    std::vector<std::vector<TreeFolder>> levels = ordinary_levels(root, context);
    std::vector<Detected> ordinary;
    std::vector<NestedWalk> nested_walks;
    in_order(levels, 0, 0, levels[0].size(), ordinary, nested_walks);
    std::vector<std::string> keys;
    for (const NestedWalk& below : nested_walks) keys.push_back(below.folder);
    std::vector<std::shared_ptr<const std::vector<Detected>>> nested;
    KeptResults<std::vector<Detected>>* kept = context.kept ? &context.kept->nested_folders : nullptr;
    kept_walks_spread(kept, keys, context, nested, [&](std::size_t i, WalkContext& branch) {
        const NestedWalk& below = nested_walks[i];
        std::vector<Detected> found;
        walk_nested(root, below.folder, below.rel_path, below.depth, found, branch);
        return found;
    });
    std::size_t count = ordinary.size();
    for (const auto& found : nested) count += found->size();
    std::vector<Detected> folders;
    folders.reserve(count);
    auto next = ordinary.begin();
    for (std::size_t i = 0; i < nested_walks.size(); ++i) {
        const auto until = ordinary.begin() + std::ptrdiff_t(nested_walks[i].after);
        std::move(next, until, std::back_inserter(folders));
        next = until;
        folders.insert(folders.end(), nested[i]->begin(), nested[i]->end());
    }
    std::move(next, ordinary.end(), std::back_inserter(folders));
    return folders;
}

// The spec file of `folder`, from its listing as the call took it.
std::optional<fs::path> spec_in(const fs::path& folder, WalkContext& context)
{
    const Listing& listing = context.listing(folder);
    if (!listing.listed) return spec::find(folder);
    std::vector<std::string> names;
    for (const FolderEntry& entry : listing.entries) {
        if (spec::may_be_spec(entry.name) && is_regular(folder, entry)) names.emplace_back(entry.name);
    }
    return spec::choose(folder, names);
}

// Folders of the spec search looked up on one thread: a few thousand cost
// less than the threads (with 2,000 these cost a kept refresh 70% more
// processor time and saved it nothing).
constexpr std::size_t spec_folders_per_task = 4096;

// `spec_in` of the folder `rels[i]` of `root` (the root itself when empty)
// for each i, on threads, into `specs`, with the path each was asked under
// into `paths`. Only worth it for tens of thousands.
void specs_in(const fs::path& root, const std::vector<std::string_view>& rels, WalkContext& context,
              std::vector<fs::path>& paths, std::vector<std::optional<fs::path>>& specs)
{
    const std::size_t tasks = (rels.size() + spec_folders_per_task - 1) / spec_folders_per_task;
    std::vector<WalkContext> branches;
    branches.reserve(tasks);
    for (std::size_t task = 0; task < tasks; ++task) branches.push_back(context.branch());
    paths.resize(rels.size());
    specs.resize(rels.size());
    parallel_for(
        tasks,
        [&](std::size_t task) {
            // What a branch listed serves the call no further: dropped on its thread, not merged.
            WalkContext branch = std::move(branches[task]);
            const std::size_t end = std::min(rels.size(), (task + 1) * spec_folders_per_task);
            for (std::size_t i = task * spec_folders_per_task; i < end; ++i) {
                // Built as the spec search builds it, so that the two compare equal.
                paths[i] = rels[i].empty() ? root : root / rels[i];
                specs[i] = spec_in(paths[i], branch);
            }
        },
        1);
}

}  // namespace

std::vector<Detected> detect_folders(const fs::path& root, WalkContext* context)
{
    WalkContext local;
    WalkContext& walk_context = context ? *context : local;
    KeptResults<std::vector<Detected>>* kept = walk_context.kept ? &walk_context.kept->folders : nullptr;
    return *kept_walk(kept, root.native(), walk_context, [&] { return walk_tree(root, walk_context); });
}

RepoScan scan(const fs::path& root, WalkContext* given)
{
    RepoScan result;
    result.root = utf8::lossy(root.native());
    WalkContext local;
    WalkContext& context = given ? *given : local;
    std::vector<Detected> folders = detect_folders(root, &context);

    // The counted items of every agendo folder read in one pass, so that the
    // reading threads start once. Each folder's own first items: the limit counts per folder.
    std::vector<fs::path> agendo_folders;
    for (const Detected& folder : folders) {
        if (folder.node.is_agendo) agendo_folders.push_back(root / folder.node.rel_path);
    }
    const auto walked = items::walk_folders(agendo_folders, items::type_count_limit, context);
    std::vector<const items::WalkedFile*> files;
    for (const auto& folder : walked) {
        for (const items::WalkedFile& file : folder->files) files.push_back(&file);
    }
    const auto read = headers_of(context, root, files);
    auto header = read.begin();
    auto folder_files = walked.begin();
    for (Detected& detected : folders) {
        if (detected.node.is_agendo) {
            TypeCounts counts;
            for (std::size_t i = 0; i < (*folder_files)->files.size(); ++i) counts.add((*header++)->counted_type());
            ++folder_files;
            settle(detected, counts);
        }
        result.folders.push_back(std::move(detected.node));
    }
    // The folders the spec search asks about, in the order it asks: the root, then those outside agendo folders.
    std::vector<fs::path> searched;
    std::vector<std::optional<fs::path>> specs;
    if (result.folders.size() > spec_folders_per_task) {
        std::vector<std::string_view> rels = {""};
        for (const FolderNode& folder : result.folders) {
            if (!folder.is_agendo) rels.push_back(folder.rel_path);
        }
        specs_in(root, rels, context, searched, specs);
    }
    std::size_t next = 0;
    result.specs = spec::collect(root, result.folders, [&](const fs::path& folder) {
        while (next < searched.size() && searched[next].native() != folder.native()) ++next;
        return next < searched.size() ? specs[next++] : spec_in(folder, context);
    });
    return result;
}

}  // namespace agendo::scan
