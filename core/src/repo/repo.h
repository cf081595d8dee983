// The core's handle on one repo: its canonical root and caches of what its
// folders hold and its item files say. Every call answers from the disk as it
// is, reading anew whatever changed, and every write replaces a file
// atomically, so handles on the same repo never disagree. Any thread may call
// it: each cache has its own lock.
#pragma once

#include "model/model.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo {

namespace scan {
struct Detected;
class ChangeJournal;
class FolderListings;
class ItemHeaders;
class KeptWalks;
class KnownStatuses;
class PathNames;
struct WalkContext;
}
namespace items {
struct CollectedId;
struct FolderIds;
}
class IdAllocator;

class AgendoRepo {
public:
    // Throws NotFound "{} isn't a folder." when `root` names no folder, Io when it
    // can't be canonicalised, Invalid when it holds a NUL byte. Needs no .git and doesn't look inside.
    static std::shared_ptr<AgendoRepo> open(std::string_view root);
    ~AgendoRepo();
    AgendoRepo(const AgendoRepo&) = delete;
    AgendoRepo& operator=(const AgendoRepo&) = delete;

    // The canonical root as text (invalid UTF-8 shown as U+FFFD).
    std::string root() const;
    const std::filesystem::path& root_path() const { return root_; }

    // Repo-relative paths are refused with Invalid when absolute or holding "..",
    // and every path or name argument when it holds a NUL byte. Operations that
    // write also refuse (Invalid) a path whose real location leaves the repo,
    // as a folder link to elsewhere: the walks never list what lies there.
    std::string absolute(std::string_view rel_path) const;
    std::string read_text(std::string_view md_path) const;
    void write_text(std::string_view md_path, std::string_view text) const;

    bool is_git_repo() const;
    // Waits until the change journal watches every folder the calls so far
    // asked about (for tests and benchmarks of a warm object; no call waits for it).
    void finish_arming() const;

    // Scan and lookups (scan.h). Every call sees the disk as it is.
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

    // Specs, Set Up and the plans-folder move (planning.h, spec.h). `dir` names
    // a component folder; absent or empty for the repo itself, "/" trimmed
    // from its ends. Nothing is rolled back: what a failing call made stays.
    // Gives the folder its spec.md, unless it has a spec file, and a ".plans"
    // folder holding features, bugs and tasks, unless an agendo folder lies
    // below it (anywhere, for the repo); type folders already there are
    // adopted. Both parts empty: there was nothing to do. Errors of
    // `create_spec` and `create_folder`.
    InitResult initialize(std::optional<std::string_view> dir) const;
    InitResult set_up() const;
    // The repo has no spec file at its top, or no plans folder there.
    bool needs_setup() const;
    // Writes a new spec.md. NotFound "The folder “{}” doesn't exist.";
    // Invalid "“{}” is an agendo folder. A spec.md belongs next to it, not
    // inside it."; AlreadyExists "“{}” already exists." naming the spec file there.
    SpecFile create_spec(std::optional<std::string_view> dir) const;
    // The repo's own spec first, then its components' by path. Never fails.
    std::vector<SpecFile> spec_files() const;
    // False also for a path that can't be resolved.
    bool is_spec_file(std::string_view md_path) const;
    // The file is an item: the item discovery of its agendo folder lists it, as
    // the item list and `assign_missing_ids` do. AGENTS.md, CLAUDE.md, a
    // folder's own README.md and the files in an item's attachments/ are not,
    // nor a listed link to one of them. False also for a path that can't be resolved.
    bool is_item_file(std::string_view md_path) const;
    // Of the repo paths `md_paths`, in their order, the items of `folder` that
    // `assign_missing_ids` would complete; none for an ordinary folder. Errors
    // of `folder_node`.
    std::vector<std::string> items_among(std::string_view folder, const std::vector<std::string>& md_paths) const;
    // The top of the repo has no ".plans" directory but a legacy agendo folder "plans".
    bool uses_legacy_plans() const;
    // Renames the legacy agendo folder "plans" of `dir` to ".plans", contents
    // and all, and never over anything. NotFound "There is no “{}” agendo
    // folder to move."; AlreadyExists "“{}” already exists. Move the items
    // across by hand."; Io.
    FolderNode migrate_plans_folder(std::optional<std::string_view> dir) const;

    // Internal lookups the other operations build on.
    // Invalid from resolving; NotFound "The folder “{}” doesn't exist." when
    // `rel` isn't an existing folder. Parent and depth come from `rel` itself.
    FolderNode folder_node(std::string_view rel) const;
    // The nearest agendo folder above the item file `md` (absolute); an item
    // folder's README.md or index.md counts from above its own folder. The root
    // never counts. NotFound "{} isn't inside an agendo folder.", or the errors of `folder_node`.
    FolderNode agendo_folder_of(const std::filesystem::path& md) const;
    // The summary of item file `md` (absolute): errors of `agendo_folder_of`, then Io from reading.
    ItemSummary summary_at(const std::filesystem::path& md) const;
    // `agendo_folder_of` the file `md` (absolute) when that folder's item
    // discovery lists it; else Invalid "“{}” isn't an item of “{}”.", or
    // "“{}” is a link to a file that isn't an item.". The calls that write
    // item fields into a file ask it first.
    FolderNode item_folder_of(const std::filesystem::path& md) const;
    // Where the placement rules look, in order: the selected path and its
    // ancestors that are agendo folders, nearest first, then the default folder.
    static std::vector<std::string> scopes(const std::vector<FolderNode>& agendo_folders,
                                           std::optional<std::string_view> selected);
    // The default agendo folder among the agendo folders in scan order: the
    // top-level ".plans", else a top-level one whose name reads "plans" in any
    // case, else the first top-level one, else the first of all.
    static std::optional<std::string> default_folder_among(const std::vector<FolderNode>& agendo_folders);

    // Item operations and placement. Each checks its arguments before it writes
    // anything, writes text files atomically, never replaces a file or folder
    // by creating or moving another, and returns what it changed read anew.
    // Errors of resolving, reading, writing and the lookups above pass unchanged.

    // A new item folder "<ID>-<slug>" with README.md in the agendo folder `folder`.
    // Invalid "Give the item a title.", "“{}” isn't an agendo folder.", "“{}” is a
    // {} folder; it can't hold a {}."; Io when the item folder can't be made.
    ItemSummary create_item(std::string_view folder, ItemType type, std::string_view title,
                            const std::vector<std::string>& skipped_instructions = {}) const;
    // The new-item rule: the type folder that `target_folder_for_new` names,
    // after Set Up when the repo has no plans folder (with a notice saying so)
    // and with the type folder made when it is missing. Invalid "Give the item
    // a title." before anything is written; then the errors of Set Up,
    // `create_folder` and `create_item`, with what they made staying.
    NewItemResult create_item_for(ItemType type, std::string_view title,
                                  std::optional<std::string_view> selection) const;
    // The same, leaving alone the instruction files at the repo paths `skipped`
    // (files open in an editor, whose upkeep goes through the open text).
    NewItemResult create_item_for_except(ItemType type, std::string_view title,
                                         std::optional<std::string_view> selection,
                                         const std::vector<std::string>& skipped) const;
    // `planning::target_for_new` for the repo: the type folder in the nearest
    // plans folder above `selection`. Never fails.
    NewItemTarget target_folder_for_new(std::optional<std::string_view> selection, ItemType type) const;
    // The folder for new items of `type` near `selected`: a single-type folder
    // in any scope first, then a mixed folder that keeps no type folders. Never fails.
    std::optional<std::string> target_folder(std::optional<std::string_view> selected, ItemType type) const;
    // `default_folder_among` the repo's agendo folders. Never fails.
    std::optional<std::string> default_folder() const;
    // Where to make a folder for a type that `target_folder` finds none for: the
    // first mixed folder in scope, else the default folder. Never fails.
    std::optional<std::string> suggested_parent(std::optional<std::string_view> selected) const;
    // A fresh id of `type`, not reserved. Never fails.
    std::string next_id(ItemType type) const;
    // Every id in use, duplicates kept, in discovery order. Never fails.
    std::vector<std::string> ids_in_use() const;

    // A fresh id written into the item, and into its folder's name when that
    // starts with the old id. Invalid "The item's type isn't known, so it can't get an id.".
    ItemSummary renumber(std::string_view md_path) const;
    // Moves the item's file or folder into the agendo folder `folder`, under the
    // first free name; its own folder, however written, moves nothing. Invalid
    // "“{}” isn't an agendo folder.", "“{}” holds {} only; a {} can't go there.".
    ItemSummary move_item(std::string_view md_path, std::string_view folder) const;
    // A single-file item becomes "<ID>-<slug>/README.md" beside it, its front
    // matter completed and its relative links rebased. Invalid "Set the item's
    // type (feature or bug) before converting it.".
    ItemSummary convert_to_folder(std::string_view md_path) const;

    // Setters: each also sets `updated` to today. Invalid "“{}” isn't a {}
    // status. Use one of: {}.", "Use one of: {}.", "“{}” isn't a valid value for {}.".
    ItemSummary set_status(std::string_view md_path, std::string_view status) const;
    ItemSummary set_priority(std::string_view md_path, std::string_view priority) const;
    ItemSummary set_approved(std::string_view md_path, bool approved) const;
    // `key` is one of implementation, fix, verified, done, exactly.
    ItemSummary set_progress_field(std::string_view md_path, std::string_view key, std::string_view value) const;
    // Ids or Markdown paths, in order; the first failure ends the call, and
    // the items changed before it stay changed.
    std::vector<ItemSummary> approve(const std::vector<std::string>& ids) const;
    std::vector<ItemSummary> revoke(const std::vector<std::string>& ids) const;

    // Completes the front matter of every item file of the agendo folder (at
    // most 5,000) that lacks keys, but for links; the repo-relative paths
    // written. An ordinary folder gives an empty list.
    std::vector<std::string> assign_missing_ids(std::string_view folder) const;
    // The same, leaving alone the files at the repo paths `skipped` (files
    // open in an editor, which completes them in its own text).
    std::vector<std::string> assign_missing_ids_except(std::string_view folder,
                                                       const std::vector<std::string>& skipped) const;
    // `text` of the item `md_path` with its front matter completed; none when
    // nothing changes. Writes nothing. Errors of `item_folder_of`.
    std::optional<std::string> complete_front_matter_in_text(std::string_view md_path, std::string_view text) const;

    // Agent instruction files (instructions.h).
    // Writes or upgrades the instruction files of an agendo folder, keeping the
    // text outside the managed block. Errors of `folder_node`; Invalid
    // "“{}” isn't an agendo folder."; Io from writing.
    void write_instructions(std::string_view folder) const;
    // The same, leaving alone AGENTS.md or CLAUDE.md at a repo path in `skipped`
    // (files open in an editor, which takes the new block into its own text).
    void write_instructions_except(std::string_view folder, const std::vector<std::string>& skipped) const;
    // Whether the folder's AGENTS.md block is missing or older; false when `folder` can't be resolved.
    bool instructions_outdated(std::string_view folder) const;
    // `instructions::lead_elsewhere` for the folder; false when `folder` can't be resolved.
    bool instructions_lead_elsewhere(std::string_view folder) const;
    // Rewrites the folder's instruction files unless its AGENTS.md block is current
    // and its marker declares exactly `node.kind`. For item creation, with a node
    // built anew. Nothing is written where `instructions::lead_elsewhere`, and
    // AGENTS.md or CLAUDE.md at a repo path in `skipped` stays as it is. Throws
    // Invalid from resolving, Io from writing.
    void ensure_instructions(const FolderNode& node, const std::vector<std::string>& skipped = {}) const;

    // Attachments of items and specs (attachments.h). An item's files live in
    // its item folder, a spec's in the spec-assets folder beside it: the base
    // folder. `file` arguments are paths relative to it, such as images/a.png.
    // Paths are refused with Invalid when absolute or holding "..", and a
    // `file` also when its real path leaves the base folder. Operations that
    // need the base folder throw NotFound for an item outside every agendo
    // folder and Invalid for a single-file item.

    // Copies a file in under a new free name, reconciles the list, and returns
    // the entry with the link to insert. NotFound when `source_path` is no file;
    // Io "Copying {}: {}" when the copy fails.
    AddedAttachment add_attachment(std::string_view md_path, std::string_view source_path) const;
    // Writes `bytes` as a new attachment named after `name`, through a hidden temporary file.
    AddedAttachment add_attachment_bytes(std::string_view md_path, std::string_view name, std::string_view bytes) const;
    // `add_attachment_bytes` named "pasted-YYYYMMDD-HHMMSS.png".
    AddedAttachment paste_image(std::string_view md_path, std::string_view png_bytes) const;
    // Item folders only: copies a file in without touching the list; the caller syncs.
    AttachmentInfo store_attachment(std::string_view md_path, std::string_view source_path,
                                    std::optional<std::string_view> name) const;
    // Item folders only: a free path in images/ (created) for the caller to write to.
    ImageTarget image_target(std::string_view md_path, std::string_view file_name) const;
    // Item folders only: writes `bytes` as a new file in images/ (made inside the
    // repo) named after `file_name` made safe, or its first free numbered name,
    // as `util::write_new` writes, without touching the list. Returns the link,
    // "images/<name>".
    std::string store_image(std::string_view md_path, std::string_view file_name, std::string_view bytes) const;

    // The list of the Markdown file's own front matter, relative to its folder. Io from reading.
    std::vector<AttachmentInfo> attachments(std::string_view md_path) const;
    // A spec's list from spec-assets, else `attachments`.
    std::vector<AttachmentInfo> list_attachments(std::string_view md_path) const;
    // The list brought in step with the files and written back; a spec's in spec-assets.
    std::vector<AttachmentInfo> reconcile_attachments(std::string_view md_path) const;
    // The Markdown file's own list synced with its folder and written when it changed.
    std::vector<AttachmentInfo> sync_attachments(std::string_view md_path) const;
    // As `sync_attachments` on a text in memory; writes nothing.
    AttachmentSync sync_attachments_in_text(std::string_view md_path, std::string_view text) const;
    // NotFound "“{}” isn't an attachment of this item" (or "…of this spec") when not listed.
    void set_attachment_description(std::string_view md_path, std::string_view file,
                                    std::string_view description) const;
    std::string set_attachment_description_in_text(std::string_view md_path, std::string_view text,
                                                   std::string_view file, std::string_view description) const;

    // Deletes the file (nothing there is no error) and reconciles. Invalid
    // "“{}” isn't in images/ or attachments/" for any other file.
    std::vector<AttachmentInfo> remove_attachment(std::string_view md_path, std::string_view file) const;
    // Item folders only: deletes the file as `remove_attachment` and leaves the list to the caller.
    void delete_attachment_file(std::string_view md_path, std::string_view file) const;
    // Renames the file within its folder to a free name, rewrites the Markdown
    // file's links to it, reconciles and keeps its description. Returns the new
    // path. NotFound "“{}” doesn't exist." when `file` is no file.
    std::string rename_attachment(std::string_view md_path, std::string_view file, std::string_view new_name) const;

    // The link from the Markdown file: `file`, or "spec-assets/" + `file` for a spec.
    std::string attachment_link(std::string_view md_path, std::string_view file) const;
    // The absolute path of `file` in the base folder; it need not exist.
    std::string attachment_path(std::string_view md_path, std::string_view file) const;
    // The Markdown file links to the attachment inline.
    bool attachment_is_linked(std::string_view md_path, std::string_view file) const;

    // Folder operations. Each checks its arguments before it writes anything and
    // rolls nothing back; a path that is absolute or holds ".." is refused (Invalid).
    // Makes `name` (trimmed) inside `parent`, or adopts an ordinary folder there,
    // and writes its marker and instruction files. The kind: `kind` unless absent
    // or Other, else what its items say, else its name, else Mixed. Throws
    // InvalidName for an empty name, one with a slash or backslash, or a hidden
    // one but ".plans"; AlreadyExists for an agendo folder or a file in the way; Io.
    FolderNode create_folder(std::optional<std::string_view> parent, std::string_view name,
                             std::optional<FolderKind> kind) const;
    // `create_folder`, and with sub-folders a mixed folder holding plans
    // (features), bugs and tasks, top first; agendo sub-folders already there are
    // listed as they are. Folders made before a failure stay.
    std::vector<FolderNode> create_folder_tree(std::optional<std::string_view> parent, std::string_view name,
                                               bool with_subfolders) const;
    // Moves a folder with everything in it into `new_parent` (the top when absent
    // or empty). Never overwrites: AlreadyExists when the target is taken, also
    // when it is taken during the move. NotFound for a missing folder or
    // destination; Invalid for a move into the folder itself; Io.
    FolderNode move_folder(std::string_view folder, std::optional<std::string_view> new_parent) const;
    // Declares the kind of an existing folder, agendo or not, and rewrites its
    // instruction files. Invalid for Other, and for a single-type kind when the
    // folder holds items of another type; NotFound; Io.
    FolderNode set_folder_kind(std::string_view folder, FolderKind kind) const;
    // The same, leaving alone AGENTS.md or CLAUDE.md at a repo path in `skipped`
    // (files open in an editor, which takes the new block into its own text).
    FolderNode set_folder_kind_except(std::string_view folder, FolderKind kind,
                                      const std::vector<std::string>& skipped) const;

private:
    explicit AgendoRepo(std::filesystem::path root);

    // `md`, a listed item file, is no link, or one to a file that is an item itself.
    bool writes_land_in_an_item(const std::filesystem::path& md) const;
    // `md`, a listed item file, is one that `assign_missing_ids` completes: no link.
    static bool completed_with_its_folder(const std::filesystem::path& md);

    // Every item id of every agendo folder with its file and `created` date.
    std::vector<items::CollectedId> all_ids() const;
    // `all_ids` of each agendo folder, in scan order.
    std::vector<std::shared_ptr<const items::FolderIds>> ids_by_folder(scan::WalkContext& context) const;
    // Hands out ids unique among `all_ids`, ASCII case ignored.
    IdAllocator allocator() const;
    std::vector<ItemSummary> set_approval_many(const std::vector<std::string>& ids, bool approved) const;
    // The agendo folders of a full scan, kinds counted, in scan order.
    std::vector<FolderNode> agendo_folders() const;
    // `folder_node` before the items are counted; `folder` receives the resolved path.
    scan::Detected detect_folder(std::string_view rel, std::filesystem::path& folder,
                                 scan::WalkContext& context) const;
    // A walk of one call through the repo's caches.
    scan::WalkContext walk_context() const;
    // The item files the discovery of the agendo folder `folder` (absolute) lists.
    std::vector<std::filesystem::path> discovered_items(const std::filesystem::path& folder) const;
    // The folder's AGENTS.md and CLAUDE.md that are at a repo path in `skipped`.
    std::vector<std::filesystem::path> instruction_files_among(const std::filesystem::path& folder,
                                                               const std::vector<std::string>& skipped) const;
    // `create_folder` of a sub-folder with its kind, except that an agendo
    // folder already there is taken as it is, its kind kept.
    FolderNode create_or_adopt_folder(std::string_view parent, std::string_view name, FolderKind kind) const;

    // Declared first, so gone last: the caches of many items are freed on a
    // thread of their own, which then gives the pages the allocator keeps for
    // the largest back to the system.
    struct FreedApart {
        std::vector<std::shared_ptr<const void>> caches;
        bool trim = false;
        ~FreedApart();
    } freed_apart_;
    const std::filesystem::path root_;
    // The paths the caches below keep, each once.
    const std::shared_ptr<scan::PathNames> names_;
    // Shared by the scan, the lists and the id collection.
    const std::shared_ptr<scan::ItemHeaders> headers_;
    const std::shared_ptr<scan::FolderListings> listings_;
    const std::shared_ptr<scan::KnownStatuses> statuses_;
    const std::shared_ptr<scan::ChangeJournal> journal_;
    const std::shared_ptr<scan::KeptWalks> kept_walks_;

    // Where an item's or a spec's attachment files live.
    struct AssetBase {
        std::filesystem::path folder;
        bool spec = false;
    };
    // The item folder of an item file in an agendo folder.
    std::filesystem::path item_dir(std::string_view md_path) const;
    AssetBase asset_base(std::string_view md_path) const;
    AddedAttachment added(std::string_view md_path, const AssetBase& base, const std::string& file) const;
    std::vector<AttachmentInfo> reconcile_in(std::string_view md_path, const AssetBase& base) const;
    static std::string link_for(bool spec, std::string_view file);
};

// The nearest of `path` and its ancestors holding an entry named .git (a folder,
// or a file as in linked work trees). `path` is used as passed: not made absolute
// or resolved, and it needn't exist.
std::optional<std::string> find_repo_root(std::string_view path);

}  // namespace agendo
