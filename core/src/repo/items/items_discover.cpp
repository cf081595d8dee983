// Finding the item files of an agendo folder and the ids they carry. The walk
// never follows a symbolic link and goes at most two grouping folders deep,
// so its cost is bounded by the limit and the depth, not by the repo.
#include "repo/items/items.h"

#include "model/classify.h"
#include "repo/scan/scan.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/files.h"
#include "base/names.h"

#include <algorithm>
#include <array>

namespace agendo::items {
namespace {

constexpr std::array<std::string_view, 5> item_file_names = {"README.md", "readme.md", "Readme.md", "index.md",
                                                             "INDEX.md"};

struct Entry {
    fs::path path;
    std::string name;    // the real bytes
    fs::file_type type;  // the entry's own type: a link is a link
};

// The folder's entries in byte order of their names; none when it can't be listed.
std::vector<Entry> entries_of(const fs::path& folder)
{
    std::vector<Entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // The entry's own type comes with the listing: no look-up per entry
        // (10,000 of them cost as much as reading 3,000 small files).
        std::error_code entry_error;
        fs::file_type type = fs::file_type::unknown;
        if (it->is_symlink(entry_error)) type = fs::file_type::symlink;
        else if (!entry_error && it->is_directory(entry_error)) type = fs::file_type::directory;
        else if (!entry_error && it->is_regular_file(entry_error)) type = fs::file_type::regular;
        if (!entry_error) entries.push_back({it->path(), it->path().filename().native(), type});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

bool is_skipped_dir(const fs::path& dir, const std::string& name, const scan::NestedProbes* probes)
{
    const std::string lower = text::ascii_lower(name);
    return util::is_ignored_dir(name) || lower == "images" || lower == "assets" || lower == "attachments" ||
           name.starts_with('_') || scan::is_nested_agendo_dir(dir, probes);
}

bool is_item_file_name(const std::string& name, bool top_level)
{
    const std::string extension = text::ascii_lower(util::split_extension(name).extension);
    if ((extension != ".md" && extension != ".markdown") || name.starts_with('.')) return false;
    const std::string lower = text::ascii_lower(name);
    if (lower == "agents.md" || lower == "claude.md") return false;
    return !top_level || (lower != "readme.md" && lower != "index.md" && lower != "changelog.md" &&
                          lower != "template.md" && lower != "_template.md");
}

// Lexically, without a trailing separator: "a/./b/" is "a/b".
fs::path normal(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename()) normal = normal.parent_path();
    return normal;
}

}  // namespace

bool is_item_file_of_its_folder(const fs::path& md)
{
    // Only these names can be an item file: any other needs no look-up.
    const std::string name = md.filename().native();
    if (std::find(item_file_names.begin(), item_file_names.end(), name) == item_file_names.end()) return false;
    const auto item_file = item_file_in(md.parent_path());
    return item_file && item_file->filename() == md.filename();
}

std::optional<fs::path> item_file_in(const fs::path& folder)
{
    for (const std::string_view name : item_file_names) {
        fs::path candidate = folder / name;
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

bool is_folder_item(const fs::path& md, const fs::path& agendo_folder)
{
    const fs::path parent = md.parent_path();
    if (parent.empty() || normal(parent) == normal(agendo_folder)) return false;
    return is_item_file_of_its_folder(md);
}

bool is_folder_item(const fs::path& md, const fs::path& agendo_folder, bool item_file_of_its_folder)
{
    const fs::path parent = md.parent_path();
    return item_file_of_its_folder && !parent.empty() && normal(parent) != normal(agendo_folder);
}

std::string display_name(const fs::path& md)
{
    const fs::path folder_name = md.parent_path().filename();
    return display_name(md, !folder_name.empty() && is_item_file_of_its_folder(md));
}

std::string display_name(const fs::path& md, bool item_file_of_its_folder)
{
    const fs::path folder_name = md.parent_path().filename();
    if (!folder_name.empty() && item_file_of_its_folder) return utf8::lossy(folder_name.native());
    return utf8::lossy(md.filename().native());
}

bool read_file_is_item_file_of_its_folder(const fs::path& md)
{
    return md.filename().native() == item_file_names.front() || is_item_file_of_its_folder(md);
}

void walk(const fs::path& folder, std::uint32_t depth, bool top_level, std::size_t limit, std::vector<fs::path>& out)
{
    walk(folder, depth, top_level, limit, out, nullptr);
}

void walk(const fs::path& folder, std::uint32_t depth, bool top_level, std::size_t limit, std::vector<fs::path>& out,
          const scan::NestedProbes* probes)
{
    for (const Entry& entry : entries_of(folder)) {
        if (out.size() >= limit) return;
        if (entry.type == fs::file_type::directory) {
            if (is_skipped_dir(entry.path, entry.name, probes)) continue;
            if (auto item_file = item_file_in(entry.path)) out.push_back(std::move(*item_file));
            else if (depth < 2) walk(entry.path, depth + 1, false, limit, out, probes);
        } else if (entry.type == fs::file_type::regular && is_item_file_name(entry.name, top_level)) {
            out.push_back(entry.path);
        }
    }
}

std::vector<fs::path> discover(const fs::path& folder, std::size_t limit)
{
    return discover(folder, limit, nullptr);
}

std::vector<fs::path> discover(const fs::path& folder, std::size_t limit, const scan::NestedProbes* probes)
{
    std::vector<fs::path> found;
    walk(folder, 0, true, limit, found, probes);
    std::sort(found.begin(), found.end());  // path comparison goes component by component
    return found;
}

std::vector<CollectedId> collect_ids(const fs::path& root, const std::vector<FolderNode>& folders)
{
    return collect_ids(root, folders, nullptr);
}

std::vector<CollectedId> collect_ids(const fs::path& root, const std::vector<FolderNode>& folders,
                                     const scan::NestedProbes* probes)
{
    std::vector<CollectedId> ids;
    for (const FolderNode& folder : folders) {
        if (!folder.is_agendo) continue;
        for (fs::path& md : discover(root / folder.rel_path, listing_limit, probes)) {
            // An item folder's README.md may be a link: read only what stays in the repo.
            std::string prefix = util::read_regular_inside(root, md, id_prefix_bytes).value_or("");
            prefix.resize(utf8::valid_prefix_length(prefix));
            const frontmatter::FrontMatter front = frontmatter::parse(prefix);
            std::optional<classify::ParsedId> id;
            if (const auto written = front.str("id")) id = classify::parse_id(*written);
            if (id) {
                ids.push_back({std::move(id->id), std::move(md), front.str("created")});
            } else if (auto named = classify::id_in_name(display_name(md))) {
                ids.push_back({std::move(named->id), std::move(md), std::nullopt});
            }
        }
    }
    return ids;
}

}  // namespace agendo::items
