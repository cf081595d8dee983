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

std::optional<std::string> lower(std::optional<std::string> value)
{
    if (value) *value = text::ascii_lower(*value);
    return value;
}

std::uint32_t count(std::size_t n) { return static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX)); }

}  // namespace

ItemSummary summarize(const fs::path& root, const fs::path& agendo_folder, FolderKind kind, const fs::path& md,
                      std::string_view text)
{
    // One look-up of the folder's item file serves both the name and the folder test.
    return summarize(root, agendo_folder, kind, md, text, is_item_file_of_its_folder(md));
}

ItemSummary summarize(const fs::path& root, const fs::path& agendo_folder, FolderKind kind, const fs::path& md,
                      std::string_view text, bool item_file_of_its_folder)
{
    const frontmatter::FrontMatter front = frontmatter::parse(text);
    const std::string_view body = frontmatter::body(text);
    const std::string name = display_name(md, item_file_of_its_folder);
    const bool folder_item = is_folder_item(md, agendo_folder, item_file_of_its_folder);

    ItemSummary item;
    item.md_path = util::rel(root, md);
    if (folder_item) item.item_dir = util::rel(root, md.parent_path());
    item.folder = util::rel(root, agendo_folder);
    if (const auto written = front.str("id")) {
        if (auto id = classify::parse_id(*written)) item.id = std::move(id->id);
    }
    item.item_type = item_type(front, name, body, kind);
    item.title = front.str("title").value_or("");
    if (item.title.empty()) item.title = first_heading(body).value_or(std::string(util::split_extension(name).stem));
    item.status = lower(front.str("status"));
    item.priority = lower(front.str("priority"));
    item.created = front.str("created");
    item.updated = front.str("updated");

    const ChecklistCounts checklist = checklist_counts(body);
    item.done_count = checklist.checked;
    item.task_count = checklist.total;
    const yaml::Node* listed = front.get("attachments");
    if (listed && listed->kind == yaml::Node::Kind::Sequence) item.attachment_count = count(listed->items.size());
    else if (folder_item) item.attachment_count = count(attachments::files_on_disk(md.parent_path()).size());

    item.has_front_matter = front.present;
    item.implementation = lower(front.str("implementation"));
    item.fix = lower(front.str("fix"));
    item.verified = parse_yes_no(front.get("verified"));
    item.done = parse_yes_no(front.get("done"));
    item.approved = parse_yes_no(front.get("approved"));
    item.approved_on = front.str("approved-on");
    return item;
}

}  // namespace agendo::items
