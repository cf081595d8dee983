// Plain values passed around the core and across the call interface.
// Field order is declaration order and also the wire order: never reorder.
// Repo paths are repo-relative, "/"-separated, without a leading "/" or "./".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo {

enum class ItemType { Feature, Bug, Task };
enum class FolderKind { Features, Bugs, Tasks, Mixed, Other };
enum class AttachmentKind { Image, Word, Excel, PowerPoint, Pdf, Markdown, Archive, Text, Log, Other };
enum class ItemFilter { All, Open, Done };

struct ItemSummary {
    std::string md_path;
    std::optional<std::string> item_dir;
    std::string folder;
    std::optional<std::string> id;
    std::optional<ItemType> item_type;
    std::string title;
    std::optional<std::string> status;
    std::optional<std::string> priority;
    std::optional<std::string> created;
    std::optional<std::string> updated;
    std::uint32_t done_count = 0;
    std::uint32_t task_count = 0;
    std::uint32_t attachment_count = 0;
    bool has_front_matter = false;
    std::optional<std::string> implementation;
    std::optional<std::string> fix;
    std::optional<bool> verified;
    std::optional<bool> done;
    std::optional<bool> approved;
    std::optional<std::string> approved_on;

    bool operator==(const ItemSummary&) const = default;
};

struct FolderNode {
    std::string rel_path;
    std::string name;
    std::optional<std::string> parent;
    std::uint32_t depth = 0;
    bool is_agendo = false;
    FolderKind kind = FolderKind::Other;
    std::uint32_t feature_count = 0;
    std::uint32_t bug_count = 0;
    std::uint32_t task_count = 0;
    std::uint32_t unknown_count = 0;
    bool has_instructions = false;
    std::string detected_by;  // "name", "marker", "content", or "" when not agendo

    bool operator==(const FolderNode&) const = default;
};

struct SpecFile {
    std::string md_path;
    std::string dir;
    std::string title;
    bool has_agendo_folder = false;

    bool operator==(const SpecFile&) const = default;
};

struct RepoScan {
    std::string root;  // absolute and canonical
    std::vector<FolderNode> folders;
    std::vector<SpecFile> specs;

    bool operator==(const RepoScan&) const = default;
};

struct DuplicateId {
    std::string id;
    std::vector<std::string> md_paths;  // oldest `created` first

    bool operator==(const DuplicateId&) const = default;
};

struct InitResult {
    std::optional<SpecFile> spec;
    std::vector<FolderNode> folders;

    bool operator==(const InitResult&) const = default;
};

// Where a new item of a type goes, given the sidebar's selection.
struct NewItemTarget {
    std::string folder;        // the type folder, e.g. ".plans/features"
    std::string plans_folder;  // the .plans (or legacy plans) folder holding it
    bool needs_setup = false;     // the repo has no .plans yet
    bool creates_folder = false;  // the type folder doesn't exist yet
    bool legacy = false;          // the plans folder is a legacy plans/

    bool operator==(const NewItemTarget&) const = default;
};

struct NewItemResult {
    ItemSummary item;
    std::optional<std::string> notice;

    bool operator==(const NewItemResult&) const = default;
};

struct FrontMatterInfo {
    bool present = false;
    bool invalid = false;
    std::optional<std::string> id;
    std::optional<ItemType> item_type;
    std::optional<std::string> title;
    std::optional<std::string> status;
    std::optional<std::string> priority;
    std::optional<std::string> implementation;
    std::optional<std::string> fix;
    std::optional<bool> verified;
    std::optional<bool> done;
    std::optional<bool> approved;
    std::uint32_t utf16_length = 0;

    bool operator==(const FrontMatterInfo&) const = default;
};

struct FrontMatterEdit {
    std::uint32_t utf16_start = 0;
    std::uint32_t utf16_length = 0;
    std::string replacement;

    bool operator==(const FrontMatterEdit&) const = default;
};

struct AttachmentInfo {
    std::string file;
    AttachmentKind kind = AttachmentKind::Other;
    std::uint64_t size = 0;
    std::string added;
    std::string description;
    bool exists = false;

    bool operator==(const AttachmentInfo&) const = default;
};

struct AddedAttachment {
    AttachmentInfo info;
    std::string link;
    std::string markdown;
    std::string absolute_path;

    bool operator==(const AddedAttachment&) const = default;
};

struct AttachmentSync {
    std::string text;
    bool changed = false;
    std::vector<AttachmentInfo> attachments;

    bool operator==(const AttachmentSync&) const = default;
};

struct ImageTarget {
    std::string absolute_path;
    std::string link_path;

    bool operator==(const ImageTarget&) const = default;
};

// One step of the core self-test.
struct SelftestStep {
    std::uint32_t number = 0;
    std::string name;
    bool passed = false;
    std::string reason;  // why it failed; for a passed step, a note or empty

    bool operator==(const SelftestStep&) const = default;
};

// Text forms.
std::string_view type_word(ItemType type);         // "feature", "bug", "task"
std::string_view id_prefix(ItemType type);         // "FEAT", "BUG", "TASK"
std::string_view type_folder_name(ItemType type);  // "features", "bugs", "tasks"
std::string_view to_text(FolderKind kind);
std::string_view to_text(AttachmentKind kind);
std::string_view to_text(ItemFilter filter);

// Parsers: trim white space, compare ASCII-lower-cased (except `item_type_from_prefix`).
std::optional<ItemType> parse_item_type(std::string_view text);
std::optional<ItemType> item_type_from_prefix(std::string_view prefix);  // whole text, no trimming
std::optional<FolderKind> parse_folder_kind(std::string_view text);       // never gives Other
AttachmentKind parse_attachment_kind(std::string_view text);              // unknown words give Other
std::optional<ItemFilter> parse_item_filter(std::string_view text);

bool folder_kind_accepts(FolderKind kind, ItemType type);
// Whether the item list shows the item under this filter (the finished rule lives with the item files).
bool item_filter_keeps(ItemFilter filter, const ItemSummary& item);

// Value vocabularies handed to the user interface; the first status is a new item's.
std::vector<std::string> statuses_for(ItemType type);
std::vector<std::string> priorities();
std::vector<std::string> implementation_values();
std::vector<std::string> fix_values();
std::vector<std::string> done_values();
std::string core_version();
// The kind a folder's name suggests by convention (`classify::kind_from_name`).
std::optional<FolderKind> kind_for_folder_name(std::string_view name);

}  // namespace agendo
