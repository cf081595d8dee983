// Repo scan and folder classification: which folders of the repo are agendo
// folders, of what kind, and how many items of each type they hold. Only
// reads (but for removing the abandoned temporary files of killed writers it
// meets, folder_listings.h) and never reports an error: a folder that can't be
// listed has no subfolders, no Markdown and no content, and a file that can't
// be read counts as empty.
//
// The walk lists real folders only: a symbolic link to a folder is neither
// listed nor opened, so no walk leaves the repo or goes round a loop. Folders
// whose names aren't valid UTF-8 are left out, as no repo path can name them.
// Files are read only when they are regular files inside the repo.
#pragma once

#include "model/model.h"
#include "repo/items/items.h"
#include "repo/scan/item_headers.h"
#include "repo/scan/walk_context.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::scan {

namespace fs = std::filesystem;

struct TypeCounts {
    std::uint32_t features = 0;
    std::uint32_t bugs = 0;
    std::uint32_t tasks = 0;
    std::uint32_t unknown = 0;

    void add(std::optional<ItemType> type);
    bool operator==(const TypeCounts&) const = default;
};

// What an agendo folder says about its kind before its items are counted.
struct KindHint {
    FolderKind declared = FolderKind::Mixed;  // the marker's kind, else the name's, else Mixed
    bool stays_mixed = false;                 // the marker declares mixed: the items don't matter
};

// A classified folder whose items aren't counted yet: an agendo folder has
// counts of 0 and its declared kind until `settle` gives it the real ones.
struct Detected {
    FolderNode node;
    KindHint hint;
};

// The repo's folders in display order (each parent before its children,
// siblings by lower-cased name) and its spec files. `root` is canonical.
// `context`, when given, brings the repo's caches.
RepoScan scan(const fs::path& root, WalkContext* context = nullptr);

// The folders of `scan`, in the same order, detected but not counted: for
// callers that only need to know which folders are agendo folders, or that
// count the items while reading them anyway. `context`, when given, keeps
// the walk's answers for the rest of the call.
std::vector<Detected> detect_folders(const fs::path& root, WalkContext* context = nullptr);

// The node of one folder: by its marker, its name and documents, or item ids
// in its content; an agendo folder's items counted and its kind settled.
FolderNode classify_folder(const fs::path& root, const fs::path& folder, std::optional<std::string> parent,
                           std::uint32_t depth);
// `classify_folder` without the counting.
Detected detect_folder(const fs::path& root, const fs::path& folder, std::optional<std::string> parent,
                       std::uint32_t depth, WalkContext* context = nullptr);
// Gives an agendo folder its counts and the kind they decide.
void settle(Detected& folder, const TypeCounts& counts);

// The types of the folder's first 300 items, each read from its first 8 KiB
// with nothing taken from the folder itself; `context` as for `detect_folders`.
TypeCounts count_types(const fs::path& root, const fs::path& folder, WalkContext* context = nullptr);
// The type `count_types` gives item file `file` whose text begins with `prefix`.
std::optional<ItemType> counted_type(const items::ItemFile& file, std::string_view prefix);

// A subfolder of an agendo folder that is an agendo folder of its own: it has
// a marker, or its name suggests a kind, it holds no README.md and it looks
// like documents. Item discovery doesn't descend into these.
// `context`, when given, answers for the folders its walk probed.
bool is_nested_agendo_dir(const std::string& folder, WalkContext* context = nullptr);
// Without a name that suggests a kind, a folder not listed in this call whose
// marker one look-up doesn't find is no nested agendo folder. Most subfolders
// of an agendo folder are item folders, and listing each costs four system calls.
bool surely_not_nested(const std::string& folder, WalkContext& context);
// `detect_folder` of a subfolder of an agendo folder that passes
// `is_nested_agendo_dir`; none for any other, without looking at its content.
std::optional<Detected> detect_nested(const fs::path& root, const fs::path& folder, std::string parent,
                                      std::uint32_t depth, WalkContext& context);

// The folder holds documents rather than code: no visible entries at all, or
// no source-code file and some Markdown within two levels.
bool looks_like_docs(const fs::path& folder, WalkContext* context = nullptr);

// A Markdown file lies in the folder or, while `level` is below 2, in one of
// the first 50 of its subfolders, searched the same way. A symbolic link to a
// folder is followed only while its real path stays inside `folder`.
bool has_markdown(const fs::path& folder, unsigned level, WalkContext* context = nullptr);

}  // namespace agendo::scan
