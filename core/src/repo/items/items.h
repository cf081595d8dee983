// Item files: which files are items, the text of a new item, the checklist
// syntax, the rules that tie a status to its progress fields and decide when
// an item is finished, and reading an item into an `ItemSummary`. All of it
// works on in-memory text but the look-ups of a folder's item file; finding
// the item files of a folder is discovery's (repo/scan/discover.h). Nothing
// here throws for bad input.
#pragma once

#include "markdown/frontmatter.h"
#include "model/model.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace agendo::items {

namespace fs = std::filesystem;

// Discovery limits of the callers: listing items and collecting ids, and a folder's type counts.
inline constexpr std::size_t listing_limit = 5000;
inline constexpr std::size_t type_count_limit = 300;
// Bytes of each item file read when collecting ids.
inline constexpr std::size_t id_prefix_bytes = 16384;

// --- New items -------------------------------------------------------------

// The front-matter block of a new item, ending with an empty line.
std::string new_front_matter(std::string_view id, ItemType type, std::string_view title, std::string_view today);
// The body of a new item: "# <title>" and the type's sections.
std::string item_template(ItemType type, std::string_view title);
// "<id>-<slug of the title>", the folder of a new item.
std::string item_dir_name(std::string_view id, std::string_view title);

// --- Item files and names --------------------------------------------------

// The first of README.md, readme.md, Readme.md, index.md, INDEX.md that is a
// regular file in `folder` (symbolic links followed).
std::optional<fs::path> item_file_in(const fs::path& folder);
// `md` is what `item_file_in` finds in its parent folder.
bool is_item_file_of_its_folder(const fs::path& md);
// `is_item_file_of_its_folder` of a file just read as a regular file (symbolic
// links followed): README.md, first of the names, needs no look-up then.
bool read_file_is_item_file_of_its_folder(const fs::path& md);

// The names a folder's own item file may have, in the order they are looked for.
inline constexpr std::array<std::string_view, 5> item_file_names = {"README.md", "readme.md", "Readme.md", "index.md",
                                                                    "INDEX.md"};

// An item file and whether it is its folder's own item file, asked once and
// passed on: a walk knows it from where it found the file.
struct ItemFile {
    fs::path md;
    bool own_folder_file = false;

    // Looks the answer up with `is_item_file_of_its_folder`.
    ItemFile(fs::path md);  // NOLINT(google-explicit-constructor): a path is an item file asked about
    ItemFile(fs::path md, bool own_folder_file) : md(std::move(md)), own_folder_file(own_folder_file) {}
};

// The item file of its own folder, and that folder isn't the agendo folder.
bool is_folder_item(const ItemFile& file, const fs::path& agendo_folder);
// The item folder's name for its item file, else the file's own name; invalid
// UTF-8 shown as U+FFFD.
std::string display_name(const ItemFile& file);
// The text of the first "# " line, without closing "#"s; none when it is empty.
std::optional<std::string> first_heading(std::string_view text);
// The type a folder of this kind gives items that tell none themselves.
std::optional<ItemType> type_of_kind(FolderKind kind);
// From `type`, else the id's prefix, else the name and body, else the folder kind.
std::optional<ItemType> item_type(const frontmatter::FrontMatter& front, std::string_view name,
                                  std::string_view body, FolderKind kind);
// The kind of a folder holding items of these types; `fallback` when none is typed.
FolderKind kind_of(const std::vector<std::optional<ItemType>>& types, FolderKind fallback);

// --- Status, progress and approval -----------------------------------------

inline std::optional<bool> parse_yes_no(const yaml::Node* value) { return frontmatter::yes_no(value); }
bool valid_status(ItemType type, std::string_view status);  // exact, lower-case
bool valid_priority(std::string_view priority);              // exact, lower-case

struct Field {
    std::string_view key;
    std::string_view value;

    bool operator==(const Field&) const = default;
};
// The progress keys a status implies, in the order they are written; the
// status is compared exactly (lower case).
std::vector<Field> progress_fields_for_status(ItemType type, std::string_view status);

// Sets `status` and, for a known type, the progress keys it implies. `updated` is the caller's.
std::string apply_status(std::string_view text, std::optional<ItemType> type, std::string_view status);
// Approving sets approved: yes and approved-on: today; withdrawing sets
// approved: no and removes approved-on.
std::string apply_approval(std::string_view text, bool approved, std::string_view today);

bool is_finished(const ItemSummary& item);
// The finished rule on a parsed front matter; `status` as the caller read it (lower case).
bool finished_in_front(ItemType type, const frontmatter::FrontMatter& front, std::string_view status);

// Draws a fresh id of a type, e.g. from an `IdAllocator`.
using IdSource = std::function<std::string(ItemType)>;

// Adds the keys an item lacks (id, type, title, status, progress, approved,
// created, updated) without changing a value that is there; replaces an id of
// another type. None when the block is invalid, the type can't be told, or
// nothing changes. `name` is the item's display name.
std::optional<std::string> complete_front_matter(std::string_view text, std::string_view name, FolderKind kind,
                                                 const IdSource& ids, std::string_view today);

// --- Checklists ------------------------------------------------------------

struct ChecklistBox {
    bool checked = false;
    std::string_view text;  // trimmed, never empty; a view into the body

    bool operator==(const ChecklistBox&) const = default;
};
// "- [ ] x", "* [x] x", "3) [X] x" lines with text after the box, outside fenced code.
std::vector<ChecklistBox> checklist_boxes(std::string_view body);

struct ChecklistCounts {
    std::uint32_t checked = 0;
    std::uint32_t total = 0;

    bool operator==(const ChecklistCounts&) const = default;
};
ChecklistCounts checklist_counts(std::string_view body);
// Unchecked boxes; with `skip_dropped`, not those whose text says "dropped:" (any ASCII case).
std::uint32_t open_boxes(std::string_view body, bool skip_dropped);

// --- Reading ---------------------------------------------------------------

// The `ItemSummary` of item file `file` of `agendo_folder`, read from `text`.
ItemSummary summarize(const fs::path& root, const fs::path& agendo_folder, FolderKind kind, const ItemFile& file,
                      std::string_view text);

// `summarize` in its two steps, for callers that keep what a file's text says
// apart from where the file lies. The text's part: no paths, the type as an
// Other folder gives it, attachments counted only when the front matter lists them.
struct ItemText {
    ItemSummary summary;
    bool lists_attachments = false;
};
ItemText read_item_text(const ItemFile& file, std::string_view text);
// The place's part: the paths, the folder kind's type for an item that tells
// none, and an unlisted folder item's attachments counted on disk.
ItemSummary place_item(ItemText text, const fs::path& root, const fs::path& agendo_folder, FolderKind kind,
                       const ItemFile& file);

// Puts "../" in front of every relative inline link target, for a flat item
// file moving into its own folder.
std::string rebase_links_one_level_down(std::string_view text);

}  // namespace agendo::items

namespace agendo {

// Offered to the user interface.
bool item_is_approved(const ItemSummary& item);  // approved: yes; absent counts as no
bool item_is_finished(const ItemSummary& item);
// [checked, total] of the body's checklist.
std::vector<std::uint32_t> checklist_progress(std::string_view text);
// The status (trimmed, lower-cased) and its progress keys, for the type the front matter gives.
std::string apply_status_in_text(std::string_view text, std::string_view status);
std::string set_approved_in_text(std::string_view text, bool approved);

}  // namespace agendo
