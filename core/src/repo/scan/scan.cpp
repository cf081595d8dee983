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

// Calls `visit` (entry, name) for each readable entry whose name doesn't start
// with "."; false when the folder can't be listed. `visit` returns false to stop.
template <typename Visit>
bool for_each_visible(const fs::path& folder, Visit visit)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return false;
    for (fs::directory_iterator end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().native();
        if (name.starts_with('.')) continue;
        if (!visit(*it, name)) break;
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

bool has_markdown_within(const fs::path& folder, unsigned level, SearchBoundary& boundary)
{
    bool found = false;
    std::vector<fs::path> subfolders;
    for_each_visible(folder, [&](const fs::directory_entry& entry, const std::string& name) {
        std::error_code error;
        if (entry.is_regular_file(error) && is_markdown_name(name)) {
            found = true;
            return false;
        }
        if (subfolders.size() < markdown_subfolders && entry.is_directory(error) && !util::is_ignored_dir(name) &&
            (!entry.is_symlink(error) || boundary.holds(entry.path())))
            subfolders.push_back(entry.path());
        return true;
    });
    if (found || level >= markdown_levels) return found;
    return std::any_of(subfolders.begin(), subfolders.end(), [&](const fs::path& subfolder) {
        return has_markdown_within(subfolder, level + 1, boundary);
    });
}

}  // namespace

bool looks_like_docs(const fs::path& folder)
{
    bool any = false;
    bool code = false;
    const bool listed = for_each_visible(folder, [&](const fs::directory_entry& entry, const std::string& name) {
        any = true;
        std::error_code error;
        code = entry.is_regular_file(error) && is_source_code(name);
        return !code;
    });
    if (!listed || code) return false;
    return !any || has_markdown(folder, 0);
}

bool has_markdown(const fs::path& folder, unsigned level)
{
    SearchBoundary boundary(folder);
    return has_markdown_within(folder, level, boundary);
}

}  // namespace agendo::scan
