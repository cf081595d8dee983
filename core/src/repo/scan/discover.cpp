// Finding the item files of an agendo folder and the ids they carry.
#include "repo/scan/discover.h"

#include "model/classify.h"
#include "repo/scan/item_headers.h"
#include "repo/scan/kept_walks.h"
#include "repo/scan/scan.h"
#include "base/text.h"
#include "base/names.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <cerrno>

namespace agendo::items {
namespace {

bool is_skipped_dir(const fs::path& dir, const std::string& name, scan::WalkContext& context)
{
    const std::string lower = text::ascii_lower(name);
    return util::is_ignored_dir(name) || lower == "images" || lower == "assets" || lower == "attachments" ||
           name.starts_with('_') || scan::is_nested_agendo_dir(dir, &context);
}

bool is_item_file_name(const std::string& name, bool top_level)
{
    const std::string extension = text::ascii_lower(util::split_extension(name).extension);
    if ((extension != ".md" && extension != ".markdown") || name.starts_with('.')) return false;
    const std::string lower = text::ascii_lower(name);
    if (lower == "agents.md" || lower == "claude.md") return false;
    return !top_level || (lower != "readme.md" && lower != "index.md" && lower != "changelog.md" &&
                          lower != "template.md" && lower != "_template.md");
}

}  // namespace

// `item_file_in` of `subfolder`, called `name` in `folder`: the first item
// file name that is a regular file there, links followed.
std::optional<ItemFile> item_file_of(const fs::path& folder, const std::string& name, const fs::path& subfolder,
                                     scan::WalkContext& context)
{
    if (!context.has_listed(subfolder)) {
        // One look-up a name instead of listing the folder; a link or
        // anything unusual is left to the listing.
        bool unusual = false;
        for (const std::string_view file_name : item_file_names) {
            struct stat info;
            const std::string rel = fmt::format("{}/{}", name, file_name);
            if (context.status(folder.native(), rel, false, info)) {
                if (S_ISREG(info.st_mode)) return ItemFile(subfolder / file_name, true, info);
                unusual = true;
                break;
            }
            if (errno != ENOENT) {
                unusual = true;
                break;
            }
        }
        if (!unusual) return std::nullopt;
    }
    const scan::Listing& listing = context.listing(subfolder);
    for (const std::string_view file_name : item_file_names) {
        if (!scan::is_regular_in(subfolder, listing, file_name, &context)) continue;
        // Its status for the repo's cache, asked from the folder above: one held open.
        struct stat info;
        if (context.status(folder.native(), name + '/' + std::string(file_name), false, info) &&
            S_ISREG(info.st_mode)) {
            return ItemFile(subfolder / file_name, true, info);
        }
        return ItemFile(subfolder / file_name, true);
    }
    return std::nullopt;
}

void walk(const fs::path& folder, std::uint32_t depth, bool top_level, std::size_t limit, std::vector<ItemFile>& out,
          scan::WalkContext& context)
{
    const scan::Listing& listing = context.listing(folder);
    for (const std::uint32_t index : listing.by_name) {
        const scan::FolderEntry& entry = listing.entries[index];
        if (out.size() >= limit) return;
        if (entry.type == DT_DIR) {
            const fs::path subfolder = folder / entry.name;
            if (is_skipped_dir(subfolder, entry.name, context)) continue;
            // What `item_file_in` finds is its folder's item file by definition;
            // any file met in a folder without one is not.
            if (auto item_file = item_file_of(folder, entry.name, subfolder, context)) out.push_back(std::move(*item_file));
            else if (depth < 2) walk(subfolder, depth + 1, false, limit, out, context);
        } else if (entry.type == DT_REG && is_item_file_name(entry.name, top_level)) {
            // Its status for the repo's cache, as for an item folder's file.
            struct stat info;
            std::optional<struct stat> status;
            if (context.status(folder.native(), entry.name, false, info) && S_ISREG(info.st_mode)) status = info;
            out.push_back({folder / entry.name, false, status});
        }
    }
}

std::shared_ptr<const WalkedFolder> walk_folder(const fs::path& folder, std::size_t limit, scan::WalkContext& context)
{
    scan::KeptResults<WalkedFolder>* kept = context.kept ? &context.kept->item_files : nullptr;
    return scan::kept_walk(kept, fmt::format("{}\n{}", folder.native(), limit), context, [&] {
        WalkedFolder walked;
        walk(folder, 0, true, limit, walked.files, context);
        walked.by_path.resize(walked.files.size());
        std::iota(walked.by_path.begin(), walked.by_path.end(), std::uint32_t(0));
        std::sort(walked.by_path.begin(), walked.by_path.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return walked.files[a].md < walked.files[b].md; });
        return walked;
    });
}

std::vector<ItemFile> discover_files(const fs::path& folder, std::size_t limit, scan::WalkContext* context)
{
    scan::WalkContext local;
    const auto walked = walk_folder(folder, limit, context ? *context : local);
    std::vector<ItemFile> found;
    found.reserve(walked->files.size());
    for (const std::uint32_t index : walked->by_path) found.push_back(walked->files[index]);
    return found;
}

std::vector<fs::path> discover(const fs::path& folder, std::size_t limit, scan::WalkContext* context)
{
    std::vector<fs::path> paths;
    for (ItemFile& file : discover_files(folder, limit, context)) paths.push_back(std::move(file.md));
    return paths;
}

std::vector<std::shared_ptr<const std::vector<CollectedId>>> collect_ids_by_folder(
    const fs::path& root, const std::vector<FolderNode>& folders, scan::WalkContext& context)
{
    std::vector<std::shared_ptr<const std::vector<CollectedId>>> by_folder;
    scan::KeptResults<std::vector<CollectedId>>* kept = context.kept ? &context.kept->ids : nullptr;
    for (const FolderNode& folder : folders) {
        if (!folder.is_agendo) continue;
        const fs::path path = root / folder.rel_path;
        by_folder.push_back(scan::kept_walk(kept, path.native(), context, [&] {
            const auto walked = walk_folder(path, listing_limit, context);
            const auto headers = scan::headers_of(context, root, walked->files);
            std::vector<CollectedId> ids;
            for (const std::uint32_t index : walked->by_path) {
                const ItemFile& file = walked->files[index];
                const scan::ItemHeader& header = *headers[index];
                if (header.id) {
                    ids.push_back({*header.id, file.md, header.created});
                } else if (auto named = classify::id_in_name(display_name(file))) {
                    ids.push_back({std::move(named->id), file.md, std::nullopt});
                }
            }
            return ids;
        }));
    }
    return by_folder;
}

std::vector<CollectedId> collect_ids(const fs::path& root, const std::vector<FolderNode>& folders,
                                     scan::WalkContext* context)
{
    scan::WalkContext local;
    std::vector<CollectedId> ids;
    for (const auto& listed : collect_ids_by_folder(root, folders, context ? *context : local)) {
        ids.insert(ids.end(), listed->begin(), listed->end());
    }
    return ids;
}

}  // namespace agendo::items
