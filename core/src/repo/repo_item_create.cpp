// AgendoRepo's new items: the folder a new item goes in, fresh ids, and the
// item itself (`items::write_item_folder`).
#include "repo/repo.h"

#include "base/error.h"
#include "repo/items/id_allocator.h"
#include "repo/items/item_folder.h"
#include "repo/items/items.h"
#include "repo/scan/discover.h"
#include "repo/new_item_target.h"
#include "repo/scan/scan.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/clock_random.h"
#include "base/files.h"
#include "base/paths.h"

#include <fmt/format.h>


#include <algorithm>
#include <unordered_set>

namespace agendo {

namespace fs = std::filesystem;

namespace {

// In `scope` itself, else below it at the smallest depth (the first in scan order among equals).
template <typename Test>
const FolderNode* find_in_scope(const std::vector<FolderNode>& folders, const std::string& scope, Test test)
{
    const FolderNode* below = nullptr;
    for (const FolderNode& folder : folders) {
        if (!test(folder)) continue;
        // The scope itself wins at once, even when a folder below it was met earlier in the scan.
        if (folder.rel_path == scope) return &folder;
        // The slash keeps a mere name prefix out: for the scope ".plans", ".plans/bugs" has '/' at
        // index 6 and is inside, while ".plans-old" has '-' there and isn't. The size test comes
        // first so that this index exists.
        const bool inside = folder.rel_path.size() > scope.size() && folder.rel_path.starts_with(scope) &&
                            folder.rel_path[scope.size()] == '/';
        if (inside && (!below || folder.depth < below->depth)) below = &folder;
    }
    return below;
}

// The order of the scopes outweighs depth: a match far below the first scope is taken before the
// second scope is looked at.
template <typename Test>
const FolderNode* find_in_scopes(const std::vector<FolderNode>& folders, const std::vector<std::string>& scopes,
                                 Test test)
{
    for (const std::string& scope : scopes) {
        if (const FolderNode* found = find_in_scope(folders, scope, test)) return found;
    }
    return nullptr;
}

bool is_single_type(FolderKind kind)
{
    return kind == FolderKind::Features || kind == FolderKind::Bugs || kind == FolderKind::Tasks;
}

FolderKind type_folder_kind(ItemType type)
{
    switch (type) {
    case ItemType::Feature: return FolderKind::Features;
    case ItemType::Bug: return FolderKind::Bugs;
    case ItemType::Task: return FolderKind::Tasks;
    }
    return FolderKind::Mixed;
}

}  // namespace

// Checks title, folder and type before anything is written, so these refusals leave the disk as it
// was. Then it draws an id, writes the item folder, brings the folder's instruction files up to
// date and reads the summary back from the written file.
ItemSummary AgendoRepo::create_item(std::string_view folder, ItemType type, std::string_view title,
                                    const std::vector<std::string>& skipped_instructions) const
{
    const std::string_view trimmed = text::trim(title);
    if (trimmed.empty()) throw AgendoError::invalid("Give the item a title.");
    const FolderNode node = folder_node(folder);
    if (!node.is_agendo) throw AgendoError::invalid(fmt::format("“{}” isn't an agendo folder.", utf8::lossy(folder)));
    if (!folder_kind_accepts(node.kind, type)) {
        throw AgendoError::invalid(fmt::format("“{}” is a {} folder; it can't hold a {}.", utf8::lossy(folder),
                                               to_text(node.kind), type_word(type)));
    }
    const std::string id = next_id(type);
    const std::string text =
        items::new_front_matter(id, type, trimmed, util::today()) + items::item_template(type, trimmed);
    const fs::path md = items::write_item_folder(root_, util::resolve_inside(root_, folder), items::item_dir_name(id, trimmed), text);
    // The folder is looked up again because `node` describes it as it was before the item was
    // written.
    ensure_instructions(folder_node(folder), skipped_instructions);
    return summary_at(md);
}

NewItemResult AgendoRepo::create_item_for(ItemType type, std::string_view title,
                                          std::optional<std::string_view> selection) const
{
    return create_item_for_except(type, title, selection, {});
}

// Finds the target folder, sets up the repo or creates the type's folder where needed, and leaves
// the item itself to `create_item`. The notice is filled only when setup ran.
NewItemResult AgendoRepo::create_item_for_except(ItemType type, std::string_view title,
                                                 std::optional<std::string_view> selection,
                                                 const std::vector<std::string>& skipped) const
{
    // `create_item` checks the title as well, but only after setup and `create_folder` may have
    // changed the disk; checking here keeps an empty title from leaving new folders behind.
    if (text::trim(title).empty()) throw AgendoError::invalid("Give the item a title.");
    // The lookup below takes such a selection for none; a new item must not land elsewhere.
    if (selection) util::refuse_nul(*selection);
    NewItemTarget target = planning::target_for_new(root_, selection, type);
    std::optional<std::string> notice;
    if (target.needs_setup) {
        initialize(std::nullopt);
        notice = "This repo had no .plans folder, so Set Up created spec.md and .plans/ first.";
        // The first target was worked out without a .plans folder, so it is asked for again now
        // that setup has run.
        target = planning::target_for_new(root_, selection, type);
    }
    // The disk decides, not `creates_folder`: the folder may have come or gone since.
    std::error_code error;
    // With `error` passed, a failed lookup doesn't throw but counts as no directory, and so leads
    // to `create_folder`.
    if (!fs::is_directory(util::resolve(root_, target.folder), error)) {
        create_folder(target.plans_folder, type_folder_name(type), type_folder_kind(type));
    }
    return {create_item(target.folder, type, title, skipped), std::move(notice)};
}

NewItemTarget AgendoRepo::target_folder_for_new(std::optional<std::string_view> selection, ItemType type) const
{
    return planning::target_for_new(root_, selection, type);
}

std::vector<FolderNode> AgendoRepo::agendo_folders() const
{
    std::vector<FolderNode> folders = scan::scan(root_).folders;
    std::erase_if(folders, [](const FolderNode& folder) { return !folder.is_agendo; });
    return folders;
}

// Picks the existing folder for a new item of this type, or nothing when no scope has a fitting
// one. It creates no folder.
std::optional<std::string> AgendoRepo::target_folder(std::optional<std::string_view> selected, ItemType type) const
{
    const std::vector<FolderNode> folders = agendo_folders();
    const std::vector<std::string> scope_list = scopes(folders, selected);
    // Mixed folders that sort their items into single-type folders directly below them.
    std::unordered_set<std::string_view> sorting;
    // The set holds views into the strings of `folders`, which must therefore stay unchanged while
    // the set is in use.
    for (const FolderNode& folder : folders) {
        if (folder.parent && is_single_type(folder.kind)) sorting.insert(*folder.parent);
    }
    const auto own_kind = [&](const FolderNode& folder) {
        return is_single_type(folder.kind) && folder_kind_accepts(folder.kind, type);
    };
    // A Mixed folder with any single-type folder directly below it takes no items here, whatever
    // the type: with only ".plans/bugs" below ".plans", a feature isn't sent to ".plans" either.
    const auto takes_items = [&](const FolderNode& folder) {
        return own_kind(folder) || (folder.kind == FolderKind::Mixed && !sorting.contains(folder.rel_path));
    };
    // The first pass goes through all scopes before the second starts, so for a bug a Bugs folder
    // in the last scope beats a Mixed folder in the first.
    const FolderNode* found = find_in_scopes(folders, scope_list, own_kind);
    if (!found) found = find_in_scopes(folders, scope_list, takes_items);
    if (!found) return std::nullopt;
    return found->rel_path;
}

std::optional<std::string> AgendoRepo::default_folder() const
{
    // Name and depth alone decide, so the folders' items needn't be counted.
    std::vector<FolderNode> folders;
    for (scan::Detected& folder : scan::detect_folders(root_)) {
        if (folder.node.is_agendo) folders.push_back(std::move(folder.node));
    }
    return default_folder_among(folders);
}

// Unlike `target_folder`, this takes only a scope that is itself a Mixed folder, never one below
// it, and a Mixed folder that sorts its items into single-type folders still qualifies. Without
// such a scope, the repo's default folder is the answer.
std::optional<std::string> AgendoRepo::suggested_parent(std::optional<std::string_view> selected) const
{
    const std::vector<FolderNode> folders = agendo_folders();
    for (const std::string& scope : scopes(folders, selected)) {
        const auto mixed = std::find_if(folders.begin(), folders.end(), [&](const FolderNode& folder) {
            return folder.rel_path == scope && folder.kind == FolderKind::Mixed;
        });
        if (mixed != folders.end()) return scope;
    }
    return default_folder_among(folders);
}

std::vector<std::string> AgendoRepo::ids_in_use() const
{
    std::vector<std::string> ids;
    // The vector from `all_ids` lives until the loop ends, so its ids can be moved out. An id
    // carried by two items is listed twice.
    for (items::CollectedId& entry : all_ids()) ids.push_back(std::move(entry.id));
    return ids;
}

// Holds the ids found at the time of the call. A caller that needs several ids before writing them
// keeps one allocator, as `assign_missing_ids_except` does.
IdAllocator AgendoRepo::allocator() const
{
    return IdAllocator(ids_in_use());
}

// Collects the repo's ids anew on each call, so an id drawn earlier but not yet written to an item
// isn't known here.
std::string AgendoRepo::next_id(ItemType type) const
{
    return allocator().next(type);
}

}  // namespace agendo
