// Listing one folder's items. Each item file is read once: the summary, the
// folder's type counts and the sort keys all come from that one read.
#include "repo/items/item_listing.h"

#include "model/classify.h"
#include "repo/items/items.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/files.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace agendo::listing {
namespace {

// The start of a text as `util::read_prefix` would read it from the file.
std::string_view type_prefix(std::string_view text)
{
    const std::string_view bytes = text.substr(0, scan::type_prefix_bytes);
    return bytes.substr(0, utf8::valid_prefix_length(bytes));
}

// The type a folder of this kind gives items that tell none themselves.
std::optional<ItemType> type_of_kind(FolderKind kind)
{
    switch (kind) {
    case FolderKind::Features: return ItemType::Feature;
    case FolderKind::Bugs: return ItemType::Bug;
    case FolderKind::Tasks: return ItemType::Task;
    default: return std::nullopt;
    }
}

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
                                     const scan::NestedProbes* probes)
{
    // Walk order decides which items the type counts look at (the first 300,
    // as `scan::count_types` takes them); the list itself goes by path.
    std::vector<fs::path> walked;
    items::walk(folder, 0, true, items::listing_limit, walked, probes);
    std::vector<std::size_t> by_path(walked.size());
    std::iota(by_path.begin(), by_path.end(), std::size_t(0));
    std::sort(by_path.begin(), by_path.end(), [&](std::size_t a, std::size_t b) { return walked[a] < walked[b]; });

    const bool counting = detected.node.is_agendo;
    scan::TypeCounts counts;
    const std::size_t root_length = root.native().size();
    std::vector<ItemSummary> listed;
    listed.reserve(walked.size());
    for (const std::size_t index : by_path) {
        const fs::path& md = walked[index];
        const bool counted = counting && index < items::type_count_limit;
        const bool nameable = utf8::is_valid(std::string_view(md.native()).substr(root_length));
        std::optional<std::string> text;
        if (nameable || counted) text = read_inside(root, md);
        if (!text) {
            if (counted) counts.add(scan::read_counted_type(root, md));
            continue;
        }
        // Summarised as if the folder told no type: that is the type the counts
        // want, and the folder's own type is filled in once the kind is settled.
        const bool item_file = items::read_file_is_item_file_of_its_folder(md);
        ItemSummary item = items::summarize(root, folder, FolderKind::Other, md, *text, item_file);
        if (counted) {
            counts.add(text->size() <= scan::type_prefix_bytes ? item.item_type
                                                               : scan::counted_type(md, type_prefix(*text), item_file));
        }
        if (nameable) listed.push_back(std::move(item));
    }

    if (counting) scan::settle(detected, counts);
    if (const auto folder_type = type_of_kind(detected.node.kind)) {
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
