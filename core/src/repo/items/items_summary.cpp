// An item file read into the `ItemSummary` the item list shows.
#include "repo/items/items.h"

#include "repo/attachments/attachments.h"
#include "model/classify.h"
#include "base/text.h"
#include "base/names.h"
#include "base/paths.h"

#include <algorithm>
#include <cstdint>

namespace agendo::items {
namespace {

// Builds an item's summary in two steps. read_item_text takes what follows from the text and the
// file's display name alone; place_item then adds the paths, the folder's kind as a fallback type
// and, if needed, a count of attachments on disk. summarize runs both. The ItemText between them
// carries lists_attachments, which tells the second step whether the count is already settled.
std::optional<std::string> lower(std::optional<std::string> value)
{
    if (value) *value = text::ascii_lower(*value);
    return value;
}

// Caps the value at UINT32_MAX; a bare cast would wrap a larger size round to a small number.
std::uint32_t count(std::size_t n) { return static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX)); }

}  // namespace

ItemText read_item_text(const ItemFile& file, std::string_view text)
{
    const frontmatter::FrontMatter front = frontmatter::parse(text);
    const std::string_view body = frontmatter::body(text);
    const std::string name = display_name(file);

    ItemText read;
    ItemSummary& item = read.summary;
    // An id that can't be parsed is treated like a missing one: item.id isn't set.
    if (const auto written = front.str("id")) {
        if (auto id = classify::parse_id(*written)) item.id = std::move(id->id);
    }
    // FolderKind::Other gives no type, so the folder has no say yet. A type still empty here is
    // filled in by place_item, which knows the real kind.
    item.item_type = item_type(front, name, body, FolderKind::Other);
    item.title = front.str("title").value_or("");
    // An empty title counts as missing. The first heading is tried next, then the display name
    // without its extension.
    if (item.title.empty()) item.title = first_heading(body).value_or(std::string(util::split_extension(name).stem));
    // is_finished compares with lower-case words, so "Done" has to become "done" here. The
    // implementation and fix values below are lowered for the same reason.
    item.status = lower(front.str("status"));
    item.priority = lower(front.str("priority"));
    item.created = front.str("created");
    item.updated = front.str("updated");

    const ChecklistCounts checklist = checklist_counts(body);
    item.done_count = checklist.checked;
    item.task_count = checklist.total;
    const yaml::Node* listed = front.get("attachments");
    // An empty list still counts as a list: "attachments: []" gives a count of 0, and place_item
    // won't look at the disk.
    read.lists_attachments = listed && listed->kind == yaml::Node::Kind::Sequence;
    if (read.lists_attachments) item.attachment_count = count(listed->items.size());

    item.has_front_matter = front.present;
    item.implementation = lower(front.str("implementation"));
    item.fix = lower(front.str("fix"));
    item.verified = parse_yes_no(front.get("verified"));
    item.done = parse_yes_no(front.get("done"));
    item.approved = parse_yes_no(front.get("approved"));
    item.approved_on = front.str("approved-on");
    return read;
}

ItemSummary place_item(ItemText text, const fs::path& root, const fs::path& agendo_folder, FolderKind kind,
                       const ItemFile& file)
{
    ItemSummary item = std::move(text.summary);
    const bool folder_item = is_folder_item(file, agendo_folder);
    item.md_path = util::rel(root, file.md);
    if (folder_item) item.item_dir = util::rel(root, file.md.parent_path());
    item.folder = util::rel(root, agendo_folder);
    // Only fills a gap. A type found in the text wins over the folder's kind, and a mixed folder
    // leaves the type empty.
    if (!item.item_type) item.item_type = type_of_kind(kind);
    // The folder is listed only when the front matter has no list and the item has a folder of its
    // own. For a plain file the parent folder is shared, so its files can't be credited to one
    // item.
    if (!text.lists_attachments && folder_item) {
        item.attachment_count = count(attachments::files_on_disk(file.md.parent_path()).size());
    }
    return item;
}

ItemSummary summarize(const fs::path& root, const fs::path& agendo_folder, FolderKind kind, const ItemFile& file,
                      std::string_view text)
{
    return place_item(read_item_text(file, text), root, agendo_folder, kind, file);
}

}  // namespace agendo::items
