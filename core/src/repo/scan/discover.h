// Item discovery: the item files of an agendo folder, and the ids they carry.
// The walk never follows a symbolic link and goes at most two grouping
// folders deep, so its cost is bounded by the limit and the depth, not by the
// repo. Unreadable folders and files are skipped; nothing here throws.
#pragma once

#include "model/model.h"
#include "repo/items/items.h"
#include "repo/scan/path_names.h"
#include "repo/scan/stamp.h"
#include "repo/scan/walk_context.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::scan {
class ItemHeader;
}

namespace agendo::items {

// An item file as a walk found it, as kept: its path by its id in the walk
// context's names, and its own stamp when it is a regular file.
struct WalkedFile {
    scan::PathNames::Id md = scan::PathNames::none;
    bool own_folder_file = false;
    std::optional<scan::Stamp> stamp;
};

// Appends the item files of `folder` in walk order (names in byte order), at
// most `limit` in `out`. Symbolic links are neither files nor folders here.
// Grouping folders are opened while `depth` is below 2. `context` answers which
// subfolders are nested agendo folders when it knows (else each is probed).
void walk(const fs::path& folder, std::uint32_t depth, bool top_level, std::size_t limit,
          std::vector<WalkedFile>& out, scan::WalkContext& context);
struct WalkedFolder {
    std::vector<WalkedFile> files;        // in walk order
    std::vector<std::uint32_t> by_path;  // indexes of `files`, paths compared component by component
};
// `walk` of agendo folder `folder` from its top, at most `limit`: kept by the
// repo while nothing the walk found changes.
std::shared_ptr<const WalkedFolder> walk_folder(const fs::path& folder, std::size_t limit, scan::WalkContext& context);
// `walk_folder` of each of `folders`, those not kept spread over threads.
std::vector<std::shared_ptr<const WalkedFolder>> walk_folders(const std::vector<fs::path>& folders, std::size_t limit,
                                                              scan::WalkContext& context);
// The item file `file` of a walk of `context`.
ItemFile item_file(const WalkedFile& file, scan::WalkContext& context);
// The item files of an agendo folder, at most `limit`, sorted component by component.
std::vector<ItemFile> discover_files(const fs::path& folder, std::size_t limit, scan::WalkContext* context = nullptr);
// Their paths.
std::vector<fs::path> discover(const fs::path& folder, std::size_t limit, scan::WalkContext* context = nullptr);

struct CollectedId {
    std::string id;  // canonical
    fs::path md_path;
    std::optional<std::string> created;

    bool operator==(const CollectedId&) const = default;
};
// The ids one agendo folder's items carry, as kept: paths by their ids in the
// walk context's names.
struct FolderIds {
    struct Entry {
        // The id its header gives, with `created` beside it...
        Entry(std::shared_ptr<const scan::ItemHeader> header, scan::PathNames::Id md, bool nameable);
        // ...or the one its display name starts with.
        Entry(std::string named_id, scan::PathNames::Id md, bool nameable);

        std::optional<std::string_view> created() const;
        // As `collect_ids` hands it out, found at `md_path`.
        CollectedId collected(fs::path md_path) const;

        std::string id;  // canonical
        scan::PathNames::Id md = scan::PathNames::none;
        bool nameable = false;  // its path from the root is UTF-8

    private:
        // Shared with the repo's header cache rather than copied out of it.
        std::shared_ptr<const scan::ItemHeader> header_;
    };
    std::vector<Entry> entries;  // in discovery order
};
// Every id of the items of the agendo folders, in discovery order, duplicates
// kept: the front-matter id, else an id at the start of the display name.
std::vector<CollectedId> collect_ids(const fs::path& root, const std::vector<FolderNode>& folders,
                                     scan::WalkContext* context = nullptr);
// The same, for each agendo folder, each kept by the repo while nothing its walk found changes.
std::vector<std::shared_ptr<const FolderIds>> collect_ids_by_folder(const fs::path& root,
                                                                    const std::vector<FolderNode>& folders,
                                                                    scan::WalkContext& context);

}  // namespace agendo::items
