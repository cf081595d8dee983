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

Signs signs_of(const fs::path& folder)
{
    Signs signs;
    std::string name = folder.filename().native();
    if (utf8::is_valid(name)) signs.name = std::move(name);
    // The app writes markers as regular files; a link or a pipe in their place
    // would make every scan read from elsewhere, or wait forever.
    if (util::is_regular_file_inside(folder, folder / instructions::marker_file_name))
        signs.marker = instructions::marker_kind(folder);
    signs.name_kind = classify::kind_from_name(signs.name);
    return signs;
}

bool is_nested(const fs::path& folder, const Signs& signs)
{
    if (signs.marker) return true;
    if (!signs.name_kind) return false;
    std::error_code error;
    return !fs::is_regular_file(folder / "README.md", error) && looks_like_docs(folder);
}

FolderNode node_of(const fs::path& root, const fs::path& folder, std::optional<std::string> parent,
                   std::uint32_t depth, const Signs& signs)
{
    FolderNode node;
    node.rel_path = util::rel(root, folder);
    node.name = signs.name;
    node.parent = std::move(parent);
    node.depth = depth;
    node.has_instructions = util::is_regular_file_inside(root, folder / instructions::agents_file_name) &&
                            instructions::has_instructions(folder);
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

bool is_candidate_name(const std::string& name)
{
    if (!text::iequals_ascii(util::split_extension(name).extension, ".md")) return false;
    const std::string lower = text::ascii_lower(name);
    return std::find(not_candidates.begin(), not_candidates.end(), lower) == not_candidates.end();
}

// Item files among the folder's first entries: its Markdown files and the
// README.md of its subfolders, whose front matter holds a valid id.
bool finds_item_by_content(const fs::path& root, const fs::path& folder)
{
    std::vector<fs::path> candidates;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    std::size_t looked = 0;
    for (fs::directory_iterator end; !error && it != end && looked < content_entries &&
                                     candidates.size() < content_candidates;
         it.increment(error), ++looked) {
        const fs::directory_entry& entry = *it;
        std::error_code type_error;
        if (entry.is_directory(type_error)) {
            if (entry.is_symlink(type_error) && !util::real_path_inside(root, entry.path())) continue;
            fs::path readme = entry.path() / "README.md";
            if (util::is_regular_file_inside(root, readme)) candidates.push_back(std::move(readme));
        } else if (is_candidate_name(entry.path().filename().native()) &&
                   util::is_regular_file_inside(root, entry.path())) {
            candidates.push_back(entry.path());
        }
    }
    return std::any_of(candidates.begin(), candidates.end(), [](const fs::path& candidate) {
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
                       std::uint32_t depth)
{
    const Signs signs = signs_of(folder);
    FolderNode node = node_of(root, folder, std::move(parent), depth, signs);
    if (signs.marker) return agendo(std::move(node), signs, "marker");
    if (signs.name_kind && looks_like_docs(folder)) return agendo(std::move(node), signs, "name");
    if (finds_item_by_content(root, folder)) return agendo(std::move(node), signs, "content");
    return {std::move(node), {}};
}

std::optional<Detected> detect_nested(const fs::path& root, const fs::path& folder, std::string parent,
                                      std::uint32_t depth)
{
    const Signs signs = signs_of(folder);
    if (!is_nested(folder, signs)) return std::nullopt;
    return agendo(node_of(root, folder, std::move(parent), depth, signs), signs, signs.marker ? "marker" : "name");
}

bool is_nested_agendo_dir(const fs::path& folder, const WalkContext* context)
{
    if (context) {
        if (const auto known = context->nested.find(folder.native()); known != context->nested.end()) {
            return known->second;
        }
    }
    return is_nested(folder, signs_of(folder));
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
    Detected detected = detect_folder(root, folder, std::move(parent), depth);
    if (detected.node.is_agendo) settle(detected, count_types(root, folder));
    return std::move(detected.node);
}

std::optional<ItemType> counted_type(const items::ItemFile& file, std::string_view prefix)
{
    return items::item_type(frontmatter::parse(prefix), items::display_name(file), frontmatter::body(prefix),
                            FolderKind::Other);
}

TypeCounts count_types(const fs::path& root, const fs::path& folder, WalkContext* context)
{
    std::vector<items::ItemFile> files;
    items::walk(folder, 0, true, items::type_count_limit, files, context);
    TypeCounts counts;
    for (const auto& header : headers_of(context ? context->headers : nullptr, root, files)) {
        counts.add(header->counted_type);
    }
    return counts;
}

}  // namespace agendo::scan
