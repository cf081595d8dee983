// Listing one folder's items. Each item file is read once, or not at all
// while the repo's cache holds it: the summary, the folder's type counts and
// the sort keys all come from that one read.
#include "repo/scan/item_listing.h"

#include "model/classify.h"
#include "repo/items/items.h"
#include "repo/scan/discover.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/files.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace agendo::listing {
namespace {

struct SortKey {
    std::optional<classify::ParsedId> id;
    std::string_view created;
    std::string title;  // lower-cased; only for items without an id

    explicit SortKey(const ItemSummary& item)
    {
        if (item.id) id = classify::parse_id(*item.id);
        if (id) created = item.created ? std::string_view(*item.created) : std::string_view("9999");
        else title = text::unicode_lower(item.title);
    }

    auto id_order() const
    {
        return std::tuple(id->item_type, !id->number.has_value(), id->number.value_or(0), created,
                          std::string_view(id->id));
    }

    bool operator<(const SortKey& other) const
    {
        if (id.has_value() != other.id.has_value()) return id.has_value();
        if (!id) return title < other.title;
        return id_order() < other.id_order();
    }
};

}  // namespace

void sort_items(std::vector<ItemSummary>& items)
{
    std::vector<SortKey> keys;
    keys.reserve(items.size());
    for (const ItemSummary& item : items) keys.emplace_back(item);
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    // Put each item in place by following the cycles of the order: swaps,
    // no second list of summaries (a repo-wide list runs to megabytes).
    for (std::size_t start = 0; start < order.size(); ++start) {
        std::size_t at = start;
        while (order[at] != start) {
            std::swap(items[at], items[order[at]]);
            const std::size_t next = order[at];
            order[at] = at;
            at = next;
        }
        order[at] = at;
    }
}

std::vector<ItemSummary> list_folder(const fs::path& root, const fs::path& folder, scan::Detected& detected,
                                     scan::WalkContext* context)
{
    // Walk order decides which items the type counts look at (the first 300,
    // as `scan::count_types` takes them); the list itself goes by path.
    scan::WalkContext local;
    scan::WalkContext& walk = context ? *context : local;
    const auto kept = items::walk_folder(folder, items::listing_limit, walk);
    const std::vector<items::WalkedFile>& walked = kept->files;
    const auto headers = scan::headers_of(walk, root, walked);
    const std::vector<std::uint32_t>& by_path = kept->by_path;

    const bool counting = detected.node.is_agendo;
    scan::TypeCounts counts;
    const std::size_t root_length = root.native().size();
    std::vector<ItemSummary> listed;
    listed.reserve(walked.size());
    for (const std::size_t index : by_path) {
        const scan::ItemHeader& header = *headers[index];
        if (counting && index < items::type_count_limit) counts.add(header.counted_type());
        std::optional<items::ItemText> text = header.text();
        if (!text) continue;
        const items::ItemFile file = items::item_file(walked[index], walk);
        const bool nameable = utf8::is_valid(std::string_view(file.md.native()).substr(root_length));
        // Placed as if the folder told no type: that is the type the counts
        // want, and the folder's own type is filled in once the kind is settled.
        if (nameable) listed.push_back(items::place_item(std::move(*text), root, folder, FolderKind::Other, file));
    }

    if (counting) scan::settle(detected, counts);
    if (const auto folder_type = items::type_of_kind(detected.node.kind)) {
        for (ItemSummary& item : listed) {
            if (!item.item_type) item.item_type = folder_type;
        }
    }
    sort_items(listed);
    return listed;
}

std::optional<std::string> read_inside(const fs::path& root, const fs::path& md)
{
    std::optional<std::string> text = util::read_regular_inside(root, md, std::string().max_size());
    if (text && !utf8::is_valid(*text)) text.reset();
    return text;
}

}  // namespace agendo::listing
