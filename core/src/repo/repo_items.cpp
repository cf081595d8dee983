// AgendoRepo's item lookups: one item, the list of one folder, every item of
// the repo, an item by id, and the ids that several items carry.
#include "repo/repo.h"

#include "model/classify.h"
#include "base/error.h"
#include "repo/items/items.h"
#include "repo/scan/discover.h"
#include "repo/scan/item_headers.h"
#include "repo/scan/item_listing.h"
#include "repo/scan/path_names.h"
#include "repo/scan/scan.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/files.h"
#include "base/paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <unordered_set>

namespace agendo {

namespace fs = std::filesystem;

namespace {

// Calls `visit` with the items of each agendo folder in scan order, listed
// in list order, until it returns false. An item belongs to the folder it is
// listed under, and a path met before is left out.
template <typename Visit>
void for_each_folder(const fs::path& root, scan::WalkContext& context, Visit visit)
{
    std::unordered_set<std::string> taken;
    for (scan::Detected& folder : scan::detect_folders(root, &context)) {
        if (!folder.node.is_agendo) continue;
        std::vector<ItemSummary> listed = listing::list_folder(root, root / folder.node.rel_path, folder, &context);
        std::erase_if(listed, [&](const ItemSummary& item) {
            return item.folder != folder.node.rel_path || !taken.insert(item.md_path).second;
        });
        if (!visit(listed)) return;
    }
}

}  // namespace

ItemSummary AgendoRepo::item(std::string_view md_path) const
{
    return summary_at(util::resolve(root_, md_path));
}

ItemSummary AgendoRepo::summary_at(const fs::path& md) const
{
    const FolderNode folder = agendo_folder_of(md);
    const std::string text = util::read(md);
    return items::summarize(root_, root_ / folder.rel_path, folder.kind, md, text);
}

std::vector<ItemSummary> AgendoRepo::list_items(std::string_view folder) const
{
    fs::path path;
    scan::WalkContext context = walk_context();
    scan::Detected detected = detect_folder(folder, path, context);
    return listing::list_folder(root_, path, detected, &context);
}

std::vector<ItemSummary> AgendoRepo::items(std::string_view folder, ItemFilter filter) const
{
    std::vector<ItemSummary> listed = list_items(folder);
    std::erase_if(listed, [&](const ItemSummary& item) { return !item_filter_keeps(filter, item); });
    return listed;
}

std::vector<ItemSummary> AgendoRepo::all_items(ItemFilter filter) const
{
    std::vector<std::vector<ItemSummary>> by_folder;
    std::size_t count = 0;
    // Every listed item is asked for: what isn't was moved or deleted.
    const std::uint64_t walk = headers_->begin_walk();
    scan::WalkContext context = walk_context();
    for_each_folder(root_, context, [&](std::vector<ItemSummary>& listed) {
        std::erase_if(listed, [&](const ItemSummary& item) { return !item_filter_keeps(filter, item); });
        count += listed.size();
        by_folder.push_back(std::move(listed));
        return true;
    });
    headers_->forget_unseen(walk);
    std::vector<ItemSummary> all;
    all.reserve(count);
    for (std::vector<ItemSummary>& listed : by_folder) std::move(listed.begin(), listed.end(), std::back_inserter(all));
    return all;
}

std::optional<ItemSummary> AgendoRepo::find_item(std::string_view id) const
{
    const auto parsed = classify::parse_id(id);
    const std::string key = parsed ? parsed->id : std::string(id);
    std::optional<ItemSummary> found;
    scan::WalkContext context = walk_context();
    for_each_folder(root_, context, [&](std::vector<ItemSummary>& listed) {
        const auto match = std::find_if(listed.begin(), listed.end(), [&](const ItemSummary& item) {
            return item.id && text::iequals_ascii(*item.id, key);
        });
        if (match != listed.end()) found = std::move(*match);
        return !found;
    });
    return found;
}

std::string AgendoRepo::resolve_item(std::string_view id_or_path) const
{
    if (id_or_path.ends_with(".md")) {
        std::error_code error;
        if (fs::is_regular_file(util::resolve(root_, id_or_path), error)) return std::string(id_or_path);
    }
    if (auto item = find_item(id_or_path)) return std::move(item->md_path);
    throw AgendoError::not_found(fmt::format("No item has the id “{}”.", utf8::lossy(id_or_path)));
}

std::vector<std::shared_ptr<const items::FolderIds>> AgendoRepo::ids_by_folder(scan::WalkContext& context) const
{
    // Which folders are agendo folders is all the collection needs: no counting.
    std::vector<FolderNode> folders;
    for (scan::Detected& folder : scan::detect_folders(root_, &context)) folders.push_back(std::move(folder.node));
    return items::collect_ids_by_folder(root_, folders, context);
}

std::vector<items::CollectedId> AgendoRepo::all_ids() const
{
    scan::WalkContext context = walk_context();
    std::vector<items::CollectedId> ids;
    for (const auto& listed : ids_by_folder(context)) {
        for (const items::FolderIds::Entry& entry : listed->entries) {
            ids.push_back(entry.collected(names_->path(entry.md)));
        }
    }
    return ids;
}

std::vector<DuplicateId> AgendoRepo::duplicate_ids() const
{
    // Every listed item is asked for, unless a kept walk answered: what isn't was moved or deleted.
    const std::uint64_t walk = headers_->begin_walk();
    scan::WalkContext context = walk_context();
    const auto by_folder = ids_by_folder(context);
    if (!context.took_kept) headers_->forget_unseen(walk);

    // By id, byte order; files whose paths the repo can't name as text are left out.
    std::vector<const items::FolderIds::Entry*> ids;
    for (const auto& listed : by_folder) {
        for (const items::FolderIds::Entry& entry : listed->entries) {
            if (entry.nameable) ids.push_back(&entry);
        }
    }
    // Only an id whose hash comes up twice can be used twice: nearly every id is
    // used once, and sorting 100,000 ids as text cost more than the rest of a kept call.
    std::vector<std::pair<std::size_t, std::size_t>> hashes;  // and where in `ids`
    hashes.reserve(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) hashes.emplace_back(std::hash<std::string_view>{}(ids[i]->id), i);
    std::sort(hashes.begin(), hashes.end());
    std::vector<const items::FolderIds::Entry*> repeated;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        const bool shared = (i > 0 && hashes[i - 1].first == hashes[i].first) ||
                            (i + 1 < hashes.size() && hashes[i + 1].first == hashes[i].first);
        if (shared) repeated.push_back(ids[hashes[i].second]);
    }
    ids = std::move(repeated);
    std::stable_sort(ids.begin(), ids.end(), [](const auto* a, const auto* b) { return a->id < b->id; });

    std::vector<DuplicateId> duplicates;
    for (auto run = ids.begin(); run != ids.end();) {
        const auto end = std::find_if(run, ids.end(), [&](const auto* entry) { return entry->id != (*run)->id; });
        if (end - run >= 2) {
            // A missing date counts as the oldest; paths compare component by component.
            struct Dated {
                std::string_view created;
                fs::path md;
            };
            std::vector<Dated> dated;
            for (auto entry = run; entry != end; ++entry) {
                dated.push_back({(*entry)->created().value_or("0000"),
                                 names_->path((*entry)->md)});
            }
            std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
                return std::tie(a.created, a.md) < std::tie(b.created, b.md);
            });
            DuplicateId duplicate{(*run)->id, {}};
            for (const Dated& entry : dated) duplicate.md_paths.push_back(util::rel(root_, entry.md));
            duplicates.push_back(std::move(duplicate));
        }
        run = end;
    }
    return duplicates;
}

}  // namespace agendo
