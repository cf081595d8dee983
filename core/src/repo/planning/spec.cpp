// Finding and describing spec files.
#include "repo/planning/spec.h"

#include "markdown/frontmatter.h"
#include "repo/items/items.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/files.h"
#include "base/paths.h"

#include <algorithm>
#include <unordered_set>

namespace agendo::spec {
namespace {

// Bytes of a spec read for its title.
constexpr std::size_t title_prefix_bytes = 8192;

constexpr std::string_view spec_file_name = "spec.md";

// `rel_path` lies below one of the agendo folders (not counting itself).
bool lies_in_agendo_folder(std::string_view rel_path, const std::unordered_set<std::string_view>& agendo_folders)
{
    // Tests each prefix that ends before a slash: for `a/b/c` these are `a` and `a/b`, never the
    // whole path, so an agendo folder doesn't count as below itself.
    for (std::size_t slash = rel_path.find('/'); slash != std::string_view::npos; slash = rel_path.find('/', slash + 1)) {
        if (agendo_folders.contains(rel_path.substr(0, slash))) return true;
    }
    return false;
}

}  // namespace

std::optional<fs::path> find(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A listing error ends the loop, and the names gathered up to then still go to `choose`. Each
    // entry's type check has its own error code, so one that fails skips that entry only.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().native();
        std::error_code type_error;
        if (may_be_spec(name) && it->is_regular_file(type_error)) names.push_back(std::move(name));
    }
    return choose(folder, names);
}

bool may_be_spec(std::string_view name)
{
    return text::iequals_ascii(name, spec_file_name);
}

std::optional<fs::path> choose(const fs::path& folder, const std::vector<std::string>& names)
{
    // With `SPEC.md` listed before `spec.md`, the exact spelling still wins; the first name is
    // taken only when no exact one exists.
    if (names.empty()) return std::nullopt;
    const auto exact = std::find(names.begin(), names.end(), spec_file_name);
    return folder / (exact != names.end() ? *exact : names.front());
}

std::string folder_title(const fs::path& root, std::string_view dir)
{
    // A root of `/` has no filename, which is one way to reach the fallback.
    const std::string name = (dir.empty() ? root : root / dir).filename().native();
    return name.empty() || !utf8::is_valid(name) ? "Spec" : name;
}

bool has_agendo_folder(std::string_view dir, const std::vector<FolderNode>& folders)
{
    return std::any_of(folders.begin(), folders.end(), [&](const FolderNode& folder) {
        if (!folder.is_agendo) return false;
        if (dir.empty()) return true;
        const std::string_view path = folder.rel_path;
        // The length test comes first, so the index stays in range. The slash keeps siblings
        // apart: for `app`, `app/.plans` matches but `apple/.plans` doesn't.
        return path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/';
    });
}

SpecFile describe(const fs::path& root, const fs::path& spec_file, std::string_view dir,
                  const std::vector<FolderNode>& folders)
{
    std::string prefix = util::read_regular_inside(root, spec_file, title_prefix_bytes).value_or("");
    // The byte limit can cut a character in half, so everything from the first invalid byte on is
    // dropped before the heading is sought. A failed read leaves an empty prefix, and the folder's
    // name becomes the title.
    prefix.resize(utf8::valid_prefix_length(prefix));

    SpecFile spec;
    spec.md_path = util::rel(root, spec_file);
    spec.dir = dir;
    spec.title = items::first_heading(frontmatter::body(prefix)).value_or(folder_title(root, dir));
    spec.has_agendo_folder = has_agendo_folder(dir, folders);
    return spec;
}

std::vector<SpecFile> collect(const fs::path& root, const std::vector<FolderNode>& folders, const SpecFinder& find_in)
{
    // This set and `dirs` hold views into the paths of `folders`, which must stay unchanged until
    // the specs are built.
    std::unordered_set<std::string_view> agendo_folders;
    for (const FolderNode& folder : folders) {
        if (folder.is_agendo) agendo_folders.insert(folder.rel_path);
    }
    // The empty entry stands for the repo itself.
    std::vector<std::string_view> dirs = {""};
    for (const FolderNode& folder : folders) {
        if (!folder.is_agendo && !lies_in_agendo_folder(folder.rel_path, agendo_folders)) dirs.push_back(folder.rel_path);
    }

    std::vector<SpecFile> specs;
    for (const std::string_view dir : dirs) {
        if (const auto file = find_in(dir.empty() ? root : root / dir)) specs.push_back(describe(root, *file, dir, folders));
    }
    // False sorts before true, so the empty `dir` comes first. Paths that differ only in case
    // compare equal and keep their scan order.
    std::stable_sort(specs.begin(), specs.end(), [](const SpecFile& a, const SpecFile& b) {
        return std::pair(!a.dir.empty(), text::unicode_lower(a.md_path)) <
               std::pair(!b.dir.empty(), text::unicode_lower(b.md_path));
    });
    return specs;
}

}  // namespace agendo::spec
