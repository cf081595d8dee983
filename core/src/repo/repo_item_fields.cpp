// AgendoRepo's front-matter edits: the setters of status, priority, approval
// and progress, each also setting `updated` to today, and the completion of
// front matter that lacks keys. Values are checked, and the item's agendo
// folder found, before a file is written, so a refusal writes nothing.
#include "repo/repo.h"

#include "base/error.h"
#include "markdown/frontmatter.h"
#include "repo/items/id_allocator.h"
#include "repo/items/items.h"
#include "repo/scan/discover.h"
#include "repo/scan/item_listing.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/clock_random.h"
#include "base/files.h"
#include "base/paths.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <array>

namespace agendo {

namespace fs = std::filesystem;

namespace {

struct ProgressKey {
    std::string_view key;
    std::vector<std::string> (*values)();
};

constexpr std::array<ProgressKey, 4> progress_keys = {{
    {"implementation", implementation_values},
    {"fix", fix_values},
    {"verified", done_values},
    {"done", done_values},
}};

bool is_one_of(const std::vector<std::string>& values, std::string_view value)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

std::string lowered(std::string_view value)
{
    return text::ascii_lower(text::trim(value));
}

// Reads the item, applies `edit` and today's `updated`, and writes it back.
template <typename Edit>
void edit_item(const fs::path& root, const fs::path& md, Edit edit)
{
    const std::string today = util::today();
    util::edit_inside(root, md, [&](const std::string& text, const fs::path&) {
        return frontmatter::set_scalar(edit(text), "updated", today);
    });
}

}  // namespace

ItemSummary AgendoRepo::set_status(std::string_view md_path, std::string_view status) const
{
    const fs::path md = util::resolve_inside(root_, md_path);
    const ItemSummary item = summary_at(md);
    item_folder_of(md);
    const std::string value = lowered(status);
    if (item.item_type && !items::valid_status(*item.item_type, value)) {
        throw AgendoError::invalid(fmt::format("“{}” isn't a {} status. Use one of: {}.", utf8::lossy(value),
                                               type_word(*item.item_type),
                                               fmt::join(statuses_for(*item.item_type), ", ")));
    }
    edit_item(root_, md, [&](std::string_view text) { return items::apply_status(text, item.item_type, value); });
    return summary_at(md);
}

ItemSummary AgendoRepo::set_priority(std::string_view md_path, std::string_view priority) const
{
    const fs::path md = util::resolve_inside(root_, md_path);
    const std::string value = lowered(priority);
    if (!items::valid_priority(value)) {
        throw AgendoError::invalid(fmt::format("Use one of: {}.", fmt::join(priorities(), ", ")));
    }
    // Found first so that a file that is no item is refused unchanged.
    item_folder_of(md);
    edit_item(root_, md, [&](std::string_view text) { return frontmatter::set_scalar(text, "priority", value); });
    return summary_at(md);
}

ItemSummary AgendoRepo::set_approved(std::string_view md_path, bool approved) const
{
    const fs::path md = util::resolve_inside(root_, md_path);
    item_folder_of(md);
    const std::string today = util::today();
    edit_item(root_, md, [&](std::string_view text) { return items::apply_approval(text, approved, today); });
    return summary_at(md);
}

ItemSummary AgendoRepo::set_progress_field(std::string_view md_path, std::string_view key, std::string_view value) const
{
    const fs::path md = util::resolve_inside(root_, md_path);
    const std::string lower = lowered(value);
    const auto known = std::find_if(progress_keys.begin(), progress_keys.end(),
                                    [&](const ProgressKey& progress) { return progress.key == key; });
    if (known == progress_keys.end() || !is_one_of(known->values(), lower)) {
        throw AgendoError::invalid(fmt::format("“{}” isn't a valid value for {}.", utf8::lossy(lower), utf8::lossy(key)));
    }
    item_folder_of(md);
    edit_item(root_, md, [&](std::string_view text) { return frontmatter::set_scalar(text, key, lower); });
    return summary_at(md);
}

std::vector<ItemSummary> AgendoRepo::approve(const std::vector<std::string>& ids) const
{
    return set_approval_many(ids, true);
}

std::vector<ItemSummary> AgendoRepo::revoke(const std::vector<std::string>& ids) const
{
    return set_approval_many(ids, false);
}

std::vector<ItemSummary> AgendoRepo::set_approval_many(const std::vector<std::string>& ids, bool approved) const
{
    std::vector<ItemSummary> changed;
    for (const std::string& id : ids) changed.push_back(set_approved(resolve_item(id), approved));
    return changed;
}

std::vector<std::string> AgendoRepo::assign_missing_ids(std::string_view folder) const
{
    return assign_missing_ids_except(folder, {});
}

std::vector<std::string> AgendoRepo::assign_missing_ids_except(std::string_view folder,
                                                               const std::vector<std::string>& skipped) const
{
    const FolderNode node = folder_node(folder);
    if (!node.is_agendo) return {};
    const fs::path path = util::resolve_inside(root_, folder);
    IdAllocator ids = allocator();
    const items::IdSource draw = [&ids](ItemType type) { return ids.next(type); };
    const std::string today = util::today();
    std::vector<std::string> changed;
    for (const fs::path& md : items::discover(path, items::listing_limit)) {
        // As in the item list: a file linked from outside the repo is not the
        // repo's to change, and one whose path isn't UTF-8 has no repo path.
        if (!utf8::is_valid(md.native())) continue;
        std::string rel_path = util::rel(root_, md);
        if (std::find(skipped.begin(), skipped.end(), rel_path) != skipped.end()) continue;
        if (!completed_with_its_folder(md)) continue;
        const std::optional<std::string> text = listing::read_inside(root_, md);
        if (!text) continue;
        const auto completed = items::complete_front_matter(*text, items::display_name(md), node.kind, draw, today);
        if (!completed) continue;
        // Completing the folder may run beside the app's own edits of an item:
        // one written since the read above is left for the next time.
        if (listing::read_inside(root_, md) != text) continue;
        util::write_atomic_inside(root_, md, *completed);
        changed.push_back(std::move(rel_path));
    }
    return changed;
}

std::optional<std::string> AgendoRepo::complete_front_matter_in_text(std::string_view md_path, std::string_view text) const
{
    const fs::path md = util::resolve(root_, md_path);
    const FolderNode folder = item_folder_of(md);
    IdAllocator ids = allocator();
    return items::complete_front_matter(
        text, items::display_name(md), folder.kind, [&ids](ItemType type) { return ids.next(type); }, util::today());
}

}  // namespace agendo
