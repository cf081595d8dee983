// Finding the item files of an agendo folder and the ids they carry.
#include "repo/scan/discover.h"

#include "model/classify.h"
#include "repo/scan/item_headers.h"
#include "repo/scan/kept_walks.h"
#include "repo/scan/scan.h"
#include "base/text.h"
#include "base/names.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <numeric>
#include <cerrno>

namespace agendo::items {
namespace {

// The name tests ignore case for the three literal names, so "Images" is skipped as well. The test
// for a nested agendo folder, the only one that needs the path and the context, runs last, when no
// name matched.
bool is_skipped_dir(const std::string& dir, std::string_view name, scan::WalkContext& context)
{
    const std::string lower = text::ascii_lower(name);
    return util::is_ignored_dir(name) || lower == "images" || lower == "assets" || lower == "attachments" ||
           name.starts_with('_') || scan::is_nested_agendo_dir(dir, &context);
}

// Agent instruction files are refused at every depth, but names such as readme.md only directly in
// the agendo folder: README.md there is no item, while notes/README.md may be one.
bool is_item_file_name(std::string_view name, bool top_level)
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
std::optional<WalkedFile> item_file_of(const fs::path& folder, std::string_view name, const std::string& subfolder,
                                       scan::WalkContext& context)
{
    // Builds the result for both ways of looking below. `true` marks the file as its folder's own
    // item file; without `info` the file goes out unstamped.
    const auto found = [&](std::string_view file_name, const struct stat* info) {
        WalkedFile file{context.path_names()->intern(fmt::format("{}/{}", subfolder, file_name)), true,
                        std::nullopt};
        if (info) file.stamp.emplace(*info);
        return file;
    };
    // A listing the context already has answers without these look-ups. The order of
    // `item_file_names` decides which file wins when a folder holds several.
    if (!context.has_listed(subfolder)) {
        // One look-up a name instead of listing the folder; a link or
        // anything unusual is left to the listing.
        bool unusual = false;
        for (const std::string_view file_name : item_file_names) {
            struct stat info;
            const std::string rel = fmt::format("{}/{}", name, file_name);
            if (context.status(folder.native(), rel, false, info)) {
                if (S_ISREG(info.st_mode)) return found(file_name, &info);
                unusual = true;
                break;
            }
            // Only a plain "no such file" lets the next name be tried. After any other error a
            // later name must not win over this one, so the listing decides.
            if (errno != ENOENT) {
                unusual = true;
                break;
            }
        }
        // Every name was missing, so the folder has no item file and is not listed for this.
        if (!unusual) return std::nullopt;
    }
    const fs::path listed(subfolder);
    const scan::Listing& listing = context.listing(listed);
    for (const std::string_view file_name : item_file_names) {
        if (!scan::is_regular_in(listed, listing, file_name, &context)) continue;
        // Its status for the repo's cache, asked from the folder above: one held open.
        struct stat info;
        // A name that is regular only through a link fails the S_ISREG test here and is returned
        // without a stamp, so a link's own status never passes for that of the file it leads to.
        if (context.status(folder.native(), fmt::format("{}/{}", name, file_name), false, info) &&
            S_ISREG(info.st_mode)) {
            return found(file_name, &info);
        }
        return found(file_name, nullptr);
    }
    return std::nullopt;
}

// Appends to `out` in the order of the names, going into subfolders as they come. `out` is shared
// by the whole recursion, so `limit` bounds the total and not each folder. Entries typed neither
// as folder nor as regular file add nothing.
void walk(const fs::path& folder, std::uint32_t depth, bool top_level, std::size_t limit,
          std::vector<WalkedFile>& out, scan::WalkContext& context)
{
    const scan::Listing& listing = context.listing(folder);
    for (const std::uint32_t index : listing.by_name) {
        const scan::FolderEntry& entry = listing.entries[index];
        if (out.size() >= limit) return;
        if (entry.type == DT_DIR) {
            const std::string subfolder = fmt::format("{}/{}", folder.native(), entry.name);
            if (is_skipped_dir(subfolder, entry.name, context)) continue;
            // What `item_file_in` finds is its folder's item file by definition;
            // any file met in a folder without one is not.
            if (auto item_file = item_file_of(folder, entry.name, subfolder, context)) out.push_back(std::move(*item_file));
            else if (depth < 2) walk(subfolder, depth + 1, false, limit, out, context);
        } else if (entry.type == DT_REG && is_item_file_name(entry.name, top_level)) {
            // Its status for the repo's cache, as for an item folder's file.
            struct stat info;
            WalkedFile file{context.path_names()->intern(fmt::format("{}/{}", folder.native(), entry.name)), false,
                            std::nullopt};
            // The file stays in the result when its status can't be had or is no longer that of a
            // regular file; it only lacks a stamp.
            if (context.status(folder.native(), std::string(entry.name), false, info) && S_ISREG(info.st_mode)) {
                file.stamp.emplace(info);
            }
            out.push_back(std::move(file));
        }
    }
}

namespace {

// Paths compared component by component: as text, with "/" before every other byte.
bool path_before(std::string_view a, std::string_view b)
{
    // Example: "a/z.md" comes before "a-b.md", although "-" is the smaller byte, so that a
    // folder's files stay together. Equal paths give false, as sorting needs a strict order. The
    // cast to unsigned puts bytes above 127 after ASCII.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) continue;
        if (a[i] == '/' || b[i] == '/') return a[i] == '/';
        return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
    }
    return a.size() < b.size();
}

}  // namespace

namespace {

// The limit is part of the key because a walk cut short at 10 files must not answer for one that
// allows 100.
std::string walk_key(const fs::path& folder, std::size_t limit)
{
    return fmt::format("{}\n{}", folder.native(), limit);
}

WalkedFolder walked_now(const fs::path& folder, std::size_t limit, scan::WalkContext& context)
{
    // `files` keeps the walk order, and `by_path` holds indices into it in path order, so anything
    // lined up with `files` by position stays valid. The limit takes effect before the sorting: it
    // keeps the first files met by the walk.
    WalkedFolder walked;
    walk(folder, 0, true, limit, walked.files, context);
    walked.files.shrink_to_fit();
    // The paths are fetched once up front, so that the comparisons need no look-up in the path
    // table.
    std::vector<std::string> paths;
    paths.reserve(walked.files.size());
    for (const WalkedFile& file : walked.files) paths.push_back(context.path_names()->path(file.md));
    walked.by_path.resize(walked.files.size());
    std::iota(walked.by_path.begin(), walked.by_path.end(), std::uint32_t(0));
    // Walk order, names in byte order, is nearly always path order already.
    const auto before = [&](std::uint32_t a, std::uint32_t b) { return path_before(paths[a], paths[b]); };
    if (!std::is_sorted(walked.by_path.begin(), walked.by_path.end(), before)) {
        std::sort(walked.by_path.begin(), walked.by_path.end(), before);
    }
    return walked;
}

}  // namespace

std::shared_ptr<const WalkedFolder> walk_folder(const fs::path& folder, std::size_t limit, scan::WalkContext& context)
{
    // Same store and key as in `walk_folders`, so a folder walked through one can be found by the
    // other. Without a store in the context, `kept` is null.
    scan::KeptResults<WalkedFolder>* kept = context.kept ? &context.kept->item_files : nullptr;
    return scan::kept_walk(kept, walk_key(folder, limit), context, [&] { return walked_now(folder, limit, context); });
}

std::vector<std::shared_ptr<const WalkedFolder>> walk_folders(const std::vector<fs::path>& folders, std::size_t limit,
                                                              scan::WalkContext& context)
{
    std::vector<std::string> keys;
    keys.reserve(folders.size());
    for (const fs::path& folder : folders) keys.push_back(walk_key(folder, limit));
    std::vector<std::shared_ptr<const WalkedFolder>> walked;
    scan::KeptResults<WalkedFolder>* kept = context.kept ? &context.kept->item_files : nullptr;
    // `keys` and `folders` run in parallel, so `i` picks the folder of its key. The walk must use
    // the `branch` it is handed, not the outer context, as that is where its own dependencies are
    // gathered.
    scan::kept_walks_spread(kept, keys, context, walked, [&](std::size_t i, scan::WalkContext& branch) {
        return walked_now(folders[i], limit, branch);
    });
    return walked;
}

ItemFile item_file(const WalkedFile& file, scan::WalkContext& context)
{
    return ItemFile(context.path_names()->path(file.md), file.own_folder_file);
}

std::vector<ItemFile> discover_files(const fs::path& folder, std::size_t limit, scan::WalkContext* context)
{
    // Stands in when the caller has no context. The walk and the turning of ids into paths below
    // must use the same context, since the ids belong to its path table.
    scan::WalkContext local;
    scan::WalkContext& walk = context ? *context : local;
    const auto walked = walk_folder(folder, limit, walk);
    std::vector<ItemFile> found;
    found.reserve(walked->files.size());
    for (const std::uint32_t index : walked->by_path) found.push_back(item_file(walked->files[index], walk));
    return found;
}

std::vector<fs::path> discover(const fs::path& folder, std::size_t limit, scan::WalkContext* context)
{
    std::vector<fs::path> paths;
    for (ItemFile& file : discover_files(folder, limit, context)) paths.push_back(std::move(file.md));
    return paths;
}

// `header` must carry an id, which is read here without a check; `ids_in` makes sure of it. The
// header is held on to so that `created` can answer later.
FolderIds::Entry::Entry(std::shared_ptr<const scan::ItemHeader> header, scan::PathNames::Id md, bool nameable)
    : id(*header->id()), md(md), nameable(nameable), header_(std::move(header))
{
}

// For an id taken from the file's name: no header is held, so `created` gives none.
FolderIds::Entry::Entry(std::string named_id, scan::PathNames::Id md, bool nameable)
    : id(std::move(named_id)), md(md), nameable(nameable)
{
}

CollectedId FolderIds::Entry::collected(fs::path md_path) const
{
    // The view is copied into a string, so the result doesn't depend on the header staying alive.
    const auto when = created();
    return {id, std::move(md_path), when ? std::optional<std::string>(*when) : std::nullopt};
}

std::optional<std::string_view> FolderIds::Entry::created() const
{
    return header_ ? header_->created() : std::nullopt;
}

namespace {

// The ids the items of agendo folder `folder` carry.
FolderIds ids_in(const fs::path& root, const fs::path& folder, scan::WalkContext& context)
{
    const std::size_t root_length = root.native().size();
    const auto walked = walk_folder(folder, listing_limit, context);
    // One header for each of `files`, at the same position: the loop goes in path order but uses
    // the same index for both.
    const auto headers = scan::headers_of(context, root, walked->files);
    FolderIds ids;
    for (const std::uint32_t index : walked->by_path) {
        const WalkedFile& file = walked->files[index];
        const scan::ItemHeader& header = *headers[index];
        const std::string md = context.path_names()->path(file.md);
        // Only the part after the root is tested, so odd bytes in the root's own path don't count
        // against the file. With root "/r", "/r/b/x.md" is tested as "/b/x.md". The min keeps
        // `substr` from throwing should a path be shorter than the root.
        const bool nameable = utf8::is_valid(std::string_view(md).substr(std::min(root_length, md.size())));
        if (header.id()) {
            // An id in the header wins over one in the name. A file with neither gets no entry, so
            // there may be fewer entries than files.
            ids.entries.emplace_back(headers[index], file.md, nameable);
        } else if (auto named = classify::id_in_name(display_name(item_file(file, context)))) {
            ids.entries.emplace_back(std::move(named->id), file.md, nameable);
        }
    }
    ids.entries.shrink_to_fit();
    return ids;
}

}  // namespace

std::vector<std::shared_ptr<const FolderIds>> collect_ids_by_folder(const fs::path& root,
                                                                    const std::vector<FolderNode>& folders,
                                                                    scan::WalkContext& context)
{
    std::vector<fs::path> paths;
    std::vector<std::string> keys;
    for (const FolderNode& folder : folders) {
        // Folders that aren't agendo folders take no place in `paths` and `keys`, so positions
        // don't match `folders`: of A, B, C with B left out, C is at 1.
        if (!folder.is_agendo) continue;
        paths.push_back(root / folder.rel_path);
        keys.push_back(paths.back().native());
    }
    std::vector<std::shared_ptr<const FolderIds>> by_folder;
    scan::KeptResults<FolderIds>* kept = context.kept ? &context.kept->ids : nullptr;
    // `ids_in` walks through `walk_folder` with the same branch, so the item walk inside it has
    // its own place in the kept walks, beside the ids made from it.
    scan::kept_walks_spread(kept, keys, context, by_folder, [&](std::size_t i, scan::WalkContext& branch) {
        return ids_in(root, paths[i], branch);
    });
    return by_folder;
}

std::vector<CollectedId> collect_ids(const fs::path& root, const std::vector<FolderNode>& folders,
                                     scan::WalkContext* context)
{
    scan::WalkContext local;
    scan::WalkContext& walk = context ? *context : local;
    std::vector<CollectedId> ids;
    // Joins the lists in the order of the folders, each in path order. Ids that occur more than
    // once are all passed on, each with its own path.
    for (const auto& listed : collect_ids_by_folder(root, folders, walk)) {
        for (const FolderIds::Entry& entry : listed->entries) {
            ids.push_back(entry.collected(walk.path_names()->path(entry.md)));
        }
    }
    return ids;
}

}  // namespace agendo::items
