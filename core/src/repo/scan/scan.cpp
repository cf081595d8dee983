// The folder tests of the repo scan that item discovery needs too: does a
// folder hold documents rather than code.
#include "repo/scan/scan.h"

#include "base/text.h"
#include "base/names.h"
#include "base/paths.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace agendo::scan {
namespace {

constexpr std::array<std::string_view, 31> source_code_extensions = {
    "swift", "rs", "c", "h", "cc", "cpp", "hpp", "m", "mm", "py", "js", "mjs", "cjs", "ts", "tsx", "jsx",
    "go", "java", "kt", "cs", "rb", "php", "sh", "zsh", "ps1", "vue", "svelte", "dart", "scala", "lua", "sql"};

// Subfolders searched per level for Markdown, and the levels below the folder.
constexpr std::size_t markdown_subfolders = 50;
constexpr unsigned markdown_levels = 2;

bool is_source_code(std::string_view name)
{
    const std::string_view extension = util::split_extension(name).extension;
    if (extension.empty()) return false;
    const std::string lower = text::ascii_lower(extension.substr(1));
    return std::find(source_code_extensions.begin(), source_code_extensions.end(), lower) != source_code_extensions.end();
}

bool is_markdown_name(std::string_view name)
{
    const std::string lower = text::ascii_lower(name);
    return lower.ends_with(".md") || lower.ends_with(".markdown");
}

// Calls `visit` with each entry of the listing whose name doesn't start with
// ".", in directory order; false when the folder couldn't be listed. `visit`
// returns false to stop.
template <typename Visit>
bool for_each_visible(const Listing& listing, Visit visit)
{
    if (!listing.listed) return false;
    for (const FolderEntry& entry : listing.entries) {
        if (entry.name.starts_with('.')) continue;
        if (!visit(entry)) break;
    }
    return true;
}

// The folder a Markdown search started in, by real path, worked out only
// when a symbolic link asks to be followed: links are rare and canonical() costs.
class SearchBoundary {
public:
    explicit SearchBoundary(const fs::path& top) : top_(top) {}

    bool holds(const fs::path& link)
    {
        if (!real_top_) {
            std::error_code error;
            real_top_ = fs::canonical(top_, error);
            if (error) real_top_ = fs::path();  // nothing lies inside a folder that can't be found
        }
        return !real_top_->empty() && util::real_path_inside(*real_top_, link);
    }

private:
    const fs::path& top_;
    std::optional<fs::path> real_top_;
};

bool has_markdown_within(const fs::path& folder, unsigned level, SearchBoundary& boundary, WalkContext& context)
{
    bool found = false;
    std::vector<fs::path> subfolders;
    for_each_visible(context.listing(folder), [&](const FolderEntry& entry) {
        if (is_markdown_name(entry.name) && is_regular(folder, entry, &context)) {
            found = true;
            return false;
        }
        if (subfolders.size() < markdown_subfolders && !util::is_ignored_dir(entry.name) &&
            is_directory(folder, entry, &context) && (entry.type != DT_LNK || boundary.holds(folder / entry.name)))
            subfolders.push_back(folder / entry.name);
        return true;
    });
    if (found || level >= markdown_levels) return found;
    return std::any_of(subfolders.begin(), subfolders.end(), [&](const fs::path& subfolder) {
        return has_markdown_within(subfolder, level + 1, boundary, context);
    });
}

}  // namespace

bool looks_like_docs(const fs::path& folder, WalkContext* context)
{
    WalkContext local;
    WalkContext& walk = context ? *context : local;
    bool any = false;
    bool code = false;
    const bool listed = for_each_visible(walk.listing(folder), [&](const FolderEntry& entry) {
        any = true;
        code = is_source_code(entry.name) && is_regular(folder, entry, &walk);
        return !code;
    });
    if (!listed || code) return false;
    return !any || has_markdown(folder, 0, &walk);
}

bool has_markdown(const fs::path& folder, unsigned level, WalkContext* context)
{
    WalkContext local;
    SearchBoundary boundary(folder);
    return has_markdown_within(folder, level, boundary, context ? *context : local);
}

}  // namespace agendo::scan
