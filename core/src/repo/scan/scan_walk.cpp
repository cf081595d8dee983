// Walking the repo tree: ordinary folders down to depth 2, agendo folders
// nested in agendo folders down to depth 6, each parent before its children.
#include "repo/scan/scan.h"

#include "model/classify.h"
#include "repo/planning/instructions.h"
#include "repo/planning/spec.h"
#include "repo/scan/discover.h"
#include "repo/scan/kept_walks.h"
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

void walk(const fs::path& root, const fs::path& folder, const std::optional<std::string>& parent, std::uint32_t depth,
          std::vector<Detected>& out, WalkContext& context)
{
    for (const Subfolder& subfolder : subfolders_of(context, folder)) {
        const fs::path path(subfolder.path);
        out.push_back(detect_folder(root, path, parent, depth, &context));
        const std::string rel_path = out.back().node.rel_path;
        if (out.back().node.is_agendo) {
            KeptResults<std::vector<Detected>>* kept = context.kept ? &context.kept->nested_folders : nullptr;
            const auto nested = kept_walk(kept, subfolder.path, context, [&] {
                std::vector<Detected> found;
                walk_nested(root, path, rel_path, depth + 1, found, context);
                return found;
            });
            out.insert(out.end(), nested->begin(), nested->end());
        } else if (depth < ordinary_depth_limit) {
            walk(root, path, rel_path, depth + 1, out, context);
        }
    }
}

}  // namespace

std::vector<Detected> detect_folders(const fs::path& root, WalkContext* context)
{
    WalkContext local;
    WalkContext& walk_context = context ? *context : local;
    KeptResults<std::vector<Detected>>* kept = walk_context.kept ? &walk_context.kept->folders : nullptr;
    return *kept_walk(kept, root.native(), walk_context, [&] {
        std::vector<Detected> folders;
        walk(root, root, std::nullopt, 0, folders, walk_context);
        folders.shrink_to_fit();
        return folders;
    });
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
    std::vector<std::shared_ptr<const items::WalkedFolder>> walked;
    std::vector<const items::WalkedFile*> files;
    for (const Detected& folder : folders) {
        if (!folder.node.is_agendo) continue;
        walked.push_back(items::walk_folder(root / folder.node.rel_path, items::type_count_limit, context));
        for (const items::WalkedFile& file : walked.back()->files) files.push_back(&file);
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
    result.specs = spec::collect(root, result.folders, [&](const fs::path& folder) {
        const Listing& listing = context.listing(folder);
        if (!listing.listed) return spec::find(folder);
        std::vector<std::string> names;
        for (const FolderEntry& entry : listing.entries) {
            if (spec::may_be_spec(entry.name) && is_regular(folder, entry)) names.emplace_back(entry.name);
        }
        return spec::choose(folder, names);
    });
    return result;
}

}  // namespace agendo::scan
