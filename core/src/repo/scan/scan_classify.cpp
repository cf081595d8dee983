// Classifying one folder: is it an agendo folder (by its marker, by its name
// and documents, or by item ids in its content), of what kind, and how many
// items of each type it holds.
#include "repo/scan/scan.h"

#include "model/classify.h"
#include "markdown/frontmatter.h"
#include "repo/planning/instructions.h"
#include "repo/items/items.h"
#include "repo/scan/discover.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/files.h"
#include "base/names.h"
#include "base/paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

namespace agendo::scan {
namespace {

// Content detection: directory entries looked at, candidate files read, bytes read of each.
constexpr std::size_t content_entries = 200;
constexpr std::size_t content_candidates = 30;
constexpr std::size_t content_prefix_bytes = 4096;

// Files lying directly in a folder that never make it an agendo folder by content.
constexpr std::array<std::string_view, 7> not_candidates = {"agents.md",    "claude.md",   "readme.md",   "index.md",
                                                            "changelog.md", "template.md", "_template.md"};

// What a folder's name and marker say, each read once.
struct Signs {
    std::string name;  // empty when not valid UTF-8
    std::optional<instructions::Marker> marker;
    std::optional<FolderKind> name_kind;
};

Signs signs_of(const fs::path& folder, WalkContext& context)
{
    Signs signs;
    std::string name = folder.filename().native();
    if (utf8::is_valid(name)) signs.name = std::move(name);
    // The app writes markers as regular files; a link or a pipe in their place
    // would make every scan read from elsewhere, or wait forever.
    if (is_regular_inside(folder, folder, context.listing(folder), instructions::marker_file_name, &context)) {
        context.depends_on_file(folder.native(), instructions::marker_file_name);
        signs.marker = instructions::marker_kind(folder);
    }
    signs.name_kind = classify::kind_from_name(signs.name);
    return signs;
}

bool is_nested(const fs::path& folder, const Signs& signs, WalkContext& context)
{
    if (signs.marker) return true;
    if (!signs.name_kind) return false;
    return !is_regular_in(folder, context.listing(folder), "README.md", &context) && looks_like_docs(folder, &context);
}

FolderNode node_of(const fs::path& root, const fs::path& folder, std::optional<std::string> parent,
                   std::uint32_t depth, const Signs& signs, WalkContext& context)
{
    FolderNode node;
    node.rel_path = util::rel(root, folder);
    node.name = signs.name;
    node.parent = std::move(parent);
    node.depth = depth;
    if (is_regular_inside(root, folder, context.listing(folder), instructions::agents_file_name, &context)) {
        context.depends_on_file(folder.native(), instructions::agents_file_name);
        node.has_instructions = instructions::has_instructions(folder);
    }
    return node;
}

Detected agendo(FolderNode node, const Signs& signs, std::string_view detected_by)
{
    KindHint hint;
    if (signs.marker && signs.marker->kind) hint.declared = *signs.marker->kind;
    else if (signs.name_kind) hint.declared = *signs.name_kind;
    hint.stays_mixed = signs.marker && signs.marker->kind == FolderKind::Mixed;
    node.is_agendo = true;
    node.kind = hint.declared;
    node.detected_by = detected_by;
    return {std::move(node), hint};
}

bool is_candidate_name(std::string_view name)
{
    if (!text::iequals_ascii(util::split_extension(name).extension, ".md")) return false;
    const std::string lower = text::ascii_lower(name);
    return std::find(not_candidates.begin(), not_candidates.end(), lower) == not_candidates.end();
}

// Item files among the folder's first entries: its Markdown files and the
// README.md of its subfolders, whose front matter holds a valid id.
bool finds_item_by_content(const fs::path& root, const fs::path& folder, WalkContext& context)
{
    const Listing& listing = context.listing(folder);
    const std::size_t looked = std::min(listing.entries.size(), content_entries);
    std::vector<fs::path> candidates;
    for (std::size_t i = 0; i < looked && candidates.size() < content_candidates; ++i) {
        const FolderEntry& entry = listing.entries[i];
        fs::path path = folder / entry.name;
        if (is_directory(folder, entry, &context)) {
            const bool linked = entry.type == DT_LNK;
            if (linked && !util::real_path_inside(root, path)) continue;
            if (linked ? util::is_regular_file_inside(root, path / "README.md")
                       : is_regular_inside(root, path, context.listing(path), "README.md", &context)) {
                candidates.push_back(path / "README.md");
            }
        } else if (is_candidate_name(entry.name) && is_regular_inside(root, folder, listing, entry.name, &context)) {
            candidates.push_back(std::move(path));
        }
    }
    return std::any_of(candidates.begin(), candidates.end(), [&](const fs::path& candidate) {
        context.depends_on_file(candidate.parent_path().native(), candidate.filename().native());
        const auto id = frontmatter::parse(util::read_prefix(candidate, content_prefix_bytes).value_or("")).str("id");
        return id && classify::parse_id(*id);
    });
}

}  // namespace

void TypeCounts::add(std::optional<ItemType> type)
{
    if (!type) ++unknown;
    else if (*type == ItemType::Feature) ++features;
    else if (*type == ItemType::Bug) ++bugs;
    else ++tasks;
}

Detected detect_folder(const fs::path& root, const fs::path& folder, std::optional<std::string> parent,
                       std::uint32_t depth, WalkContext* context)
{
    WalkContext local;
    WalkContext& walk = context ? *context : local;
    const Signs signs = signs_of(folder, walk);
    FolderNode node = node_of(root, folder, std::move(parent), depth, signs, walk);
    if (signs.marker) return agendo(std::move(node), signs, "marker");
    if (signs.name_kind && looks_like_docs(folder, &walk)) return agendo(std::move(node), signs, "name");
    if (finds_item_by_content(root, folder, walk)) return agendo(std::move(node), signs, "content");
    return {std::move(node), {}};
}

std::optional<Detected> detect_nested(const fs::path& root, const fs::path& folder, std::string parent,
                                      std::uint32_t depth, WalkContext& context)
{
    const Signs signs = signs_of(folder, context);
    if (!is_nested(folder, signs, context)) return std::nullopt;
    return agendo(node_of(root, folder, std::move(parent), depth, signs, context), signs,
                  signs.marker ? "marker" : "name");
}

bool surely_not_nested(const std::string& path, WalkContext& context)
{
    // Split as strings: asked for every item folder of every call.
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size() || context.has_listed(path)) return false;
    const std::string_view name = std::string_view(path).substr(slash + 1);
    if (classify::kind_from_name(utf8::is_valid(name) ? name : std::string_view())) return false;
    return context.surely_absent(path.substr(0, slash), fmt::format("{}/{}", name, instructions::marker_file_name));
}

bool is_nested_agendo_dir(const std::string& folder, WalkContext* context)
{
    WalkContext local;
    WalkContext& walk = context ? *context : local;
    if (const WalkContext::NestedAnswer* known = walk.nested_answer(folder)) {
        if (!walk.recording) return known->nested;
        // A walk being kept records what the answer depends on: known only
        // when the folder's own entries told and a journal watches them, else
        // asked again (where none watches, the answers' stamps vouch).
        if (known->by_entries && walk.journal_watches(folder)) {
            walk.depends_on(folder, Scope::Entries);
            return false;
        }
    }
    if (surely_not_nested(folder, walk)) return false;
    const fs::path path(folder);
    return is_nested(path, signs_of(path, walk), walk);
}

void settle(Detected& folder, const TypeCounts& counts)
{
    FolderNode& node = folder.node;
    node.feature_count = counts.features;
    node.bug_count = counts.bugs;
    node.task_count = counts.tasks;
    node.unknown_count = counts.unknown;
    node.kind = folder.hint.stays_mixed
                    ? FolderKind::Mixed
                    : classify::kind_from_counts(counts.features, counts.bugs, counts.tasks, folder.hint.declared);
}

FolderNode classify_folder(const fs::path& root, const fs::path& folder, std::optional<std::string> parent,
                           std::uint32_t depth)
{
    WalkContext context;
    Detected detected = detect_folder(root, folder, std::move(parent), depth, &context);
    if (detected.node.is_agendo) settle(detected, count_types(root, folder, &context));
    return std::move(detected.node);
}

std::optional<ItemType> counted_type(const items::ItemFile& file, std::string_view prefix)
{
    return items::item_type(frontmatter::parse(prefix), items::display_name(file), frontmatter::body(prefix),
                            FolderKind::Other);
}

TypeCounts count_types(const fs::path& root, const fs::path& folder, WalkContext* context)
{
    WalkContext local;
    WalkContext& walk = context ? *context : local;
    const auto walked = items::walk_folder(folder, items::type_count_limit, walk);
    TypeCounts counts;
    for (const auto& header : headers_of(walk, root, walked->files)) {
        counts.add(header->counted_type());
    }
    return counts;
}

}  // namespace agendo::scan
