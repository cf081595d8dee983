// The core's handle on one repo: nothing but its canonical root. Every call reads
// the disk anew and every write replaces a file atomically, so handles on the
// same repo never disagree. Immutable, so any thread may call it without locks.
#pragma once

#include "model.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo {

namespace scan {
struct Detected;
}

class AgendoRepo {
public:
    // Throws NotFound "{} isn't a folder." when `root` names no folder, Io when it
    // can't be canonicalised. Needs no .git and doesn't look inside.
    static std::shared_ptr<AgendoRepo> open(std::string_view root);

    // The canonical root as text (invalid UTF-8 shown as U+FFFD).
    std::string root() const;
    const std::filesystem::path& root_path() const { return root_; }

    // Repo-relative paths are refused with Invalid when absolute or holding "..".
    std::string absolute(std::string_view rel_path) const;
    std::string read_text(std::string_view md_path) const;
    void write_text(std::string_view md_path, std::string_view text) const;

    bool is_git_repo() const;

    // Scan and lookups (scan.h). Every call reads the disk anew.
    // The repo's folders, classified, and its spec files. Never fails.
    RepoScan scan() const;
    // The node of one folder, as `folder_node`.
    FolderNode folder(std::string_view rel_path) const;
    // The summary of one Markdown file: Invalid from resolving, then the errors of `summary_at`.
    ItemSummary item(std::string_view md_path) const;
    // The items of any existing folder in list order (see listing::sort_items),
    // summarised with its kind (Other for an ordinary folder). Errors of `folder_node`.
    std::vector<ItemSummary> list_items(std::string_view folder) const;
    std::vector<ItemSummary> items(std::string_view folder, ItemFilter filter) const;
    // Every item of every agendo folder once, under its own folder, in scan
    // order and list order within a folder. Never fails: unreadable folders and files are left out.
    std::vector<ItemSummary> all_items(ItemFilter filter) const;
    // The first item of `all_items` whose id equals `id` (canonical when it is
    // a valid id), ASCII case ignored. Never fails.
    std::optional<ItemSummary> find_item(std::string_view id) const;
    // A Markdown path ending in ".md" that names an existing file, returned as
    // passed; else the path of the item with this id. Invalid from resolving,
    // NotFound "No item has the id “{}”.".
    std::string resolve_item(std::string_view id_or_path) const;
    // Ids carried by several items, by id; their files oldest `created` first
    // (none counting as oldest), then by path. Never fails.
    std::vector<DuplicateId> duplicate_ids() const;

    // Internal lookups the other operations build on.
    // Invalid from resolving; NotFound "The folder “{}” doesn't exist." when
    // `rel` isn't an existing folder. Parent and depth come from `rel` itself.
    FolderNode folder_node(std::string_view rel) const;
    // The nearest agendo folder above the item file `md` (absolute); an item
    // folder's README.md or index.md counts from above its own folder. The root
    // never counts. NotFound "{} isn't inside a agendo folder.", or the errors of `folder_node`.
    FolderNode agendo_folder_of(const std::filesystem::path& md) const;
    // The summary of item file `md` (absolute): errors of `agendo_folder_of`, then Io from reading.
    ItemSummary summary_at(const std::filesystem::path& md) const;
    // Where the placement rules look, in order: the selected path and its
    // ancestors that are agendo folders, nearest first, then the default folder.
    static std::vector<std::string> scopes(const std::vector<FolderNode>& agendo_folders,
                                           std::optional<std::string_view> selected);
    // The default agendo folder among the agendo folders in scan order: the
    // top-level ".plans", else a top-level one whose name reads "plans" in any
    // case, else the first top-level one, else the first of all.
    static std::optional<std::string> default_folder_among(const std::vector<FolderNode>& agendo_folders);

    // Agent instruction files (instructions.h).
    // Writes or upgrades the instruction files of an agendo folder, keeping the
    // text outside the managed block. Errors of `folder_node`; Invalid
    // "“{}” isn't a agendo folder."; Io from writing.
    void write_instructions(std::string_view folder) const;
    // Whether the folder's AGENTS.md block is missing or older; false when `folder` can't be resolved.
    bool instructions_outdated(std::string_view folder) const;
    // Rewrites the folder's instruction files unless its AGENTS.md block is current
    // and its marker declares exactly `node.kind`. For item creation, with a node
    // built anew. Throws Invalid from resolving, Io from writing.
    void ensure_instructions(const FolderNode& node) const;

private:
    explicit AgendoRepo(std::filesystem::path root) : root_(std::move(root)) {}

    // `folder_node` before the items are counted; `folder` receives the resolved path.
    scan::Detected detect_folder(std::string_view rel, std::filesystem::path& folder) const;

    const std::filesystem::path root_;
};

// The nearest of `path` and its ancestors holding an entry named .git (a folder,
// or a file as in linked work trees). `path` is used as passed: not made absolute
// or resolved, and it needn't exist.
std::optional<std::string> find_repo_root(std::string_view path);

}  // namespace agendo
