/*
 * Turns a path given as text into a real path inside the repo and decides whether the file there
 * may be edited. `resolve_in_repo` first refuses absolute paths and parent parts by their
 * spelling, then follows the links in the part that exists and tests where the result lies.
 * `check_editable` expects that result and runs through its tests in order, those on the name
 * first and the repo scan last. Both measure against the root's real path, because a resolved path
 * wouldn't match a root reached through a link.
 */
#include "ai/review/editable_paths.h"

#include "base/error.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/utf8.h"
#include "repo/spec_paths.h"
#include "repo/scan/scan.h"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace agendo::staging {
namespace {

bool is_one_of(std::string_view value, std::initializer_list<std::string_view> words)
{
    return std::find(words.begin(), words.end(), value) != words.end();
}

// The root as its real path, or as passed when that can't be found.
fs::path canonical_root(const fs::path& root)
{
    std::error_code error;
    fs::path real = fs::canonical(root, error);
    return error ? root : real;
}

// Compares whole components, so `/work/repo-old` isn't inside `/work/repo` although the text
// begins the same. The root counts as inside itself.
bool lies_inside(const fs::path& path, const fs::path& root)
{
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

// A symlink counts as existing even when it dangles, so that canonicalising it
// fails rather than letting a link to nowhere stand in for a new file.
bool entry_exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Matches whole components and exact case: `images/a.md` has the component `images`,
// `my-images/a.md` doesn't.
bool has_component(std::string_view rel, std::initializer_list<std::string_view> names)
{
    std::size_t at = 0;
    while (at <= rel.size()) {
        // Without a further slash the end is the size of the path, so the last component is tested
        // too and the next start lies past the end, which stops the loop.
        const std::size_t end = std::min(rel.find('/', at), rel.size());
        if (is_one_of(rel.substr(at, end - at), names)) return true;
        at = end + 1;
    }
    return false;
}

// The repo-relative path of the innermost agendo folder holding `rel`; on equal
// length the later one in scan order.
std::optional<std::string> innermost_agendo_folder(const fs::path& root, std::string_view rel)
{
    std::optional<std::string> best;
    for (const scan::Detected& folder : scan::detect_folders(root)) {
        const std::string& path = folder.node.rel_path;
        // The added slash keeps a folder `plans/bugs` from claiming `plans/bugs-old/a.md`.
        if (!folder.node.is_agendo || !rel.starts_with(path + "/")) continue;
        // Every folder that gets here is a prefix of the same path, so the longest is the
        // innermost.
        if (!best || path.size() >= best->size()) best = path;
    }
    return best;
}

std::optional<std::string> editing_refusal(const fs::path& root, const fs::path& path, const std::string& rel)
{
    const std::string raw_name = path.filename().string();
    // A name that isn't valid UTF-8 becomes empty, matches none of the name lists and falls to the
    // extension test at the latest.
    const std::string name = utf8::is_valid(raw_name) ? text::ascii_lower(raw_name) : std::string();
    const std::string shown = utf8::lossy(rel);

    if (is_one_of(name, {"agents.md", "claude.md", ".agendo.toml"}))
        return fmt::format("{} is maintained by the app and can't be edited.", shown);
    if (has_component(rel, {"images", "attachments", "spec-assets"}))
        return fmt::format("{} is an attachment; attachments can't be edited.", shown);
    // A spec is allowed wherever `is_spec_path` accepts it, so this must come before the agendo
    // folder is required.
    if (name == "spec.md" && planning::is_spec_path(root, path)) return std::nullopt;
    if (!name.ends_with(".md") && !name.ends_with(".markdown"))
        return fmt::format("{} isn't a Markdown file. Only items and spec.md files can be changed.", shown);

    const std::optional<std::string> folder = innermost_agendo_folder(root, rel);
    if (!folder) {
        return fmt::format(
            "{} isn't an item or a spec.md. Only items in agendo folders and spec.md files can be changed.", shown);
    }
    // The search starts just after the folder's slash. With `plans/bugs`, `plans/bugs/readme.md`
    // has no further slash and is refused below, while `plans/bugs/x/readme.md` has one and
    // passes.
    const bool directly_in_folder = rel.find('/', folder->size() + 1) == std::string::npos;
    if (directly_in_folder && is_one_of(name, {"agents.md", "claude.md", "readme.md", "index.md", "changelog.md",
                                               "template.md", "_template.md"})) {
        return fmt::format("{} isn't an item.", shown);
    }
    return std::nullopt;
}

}  // namespace

fs::path resolve_in_repo(const fs::path& root, std::string_view path)
{
    std::string p(text::trim(path));
    // Done before the path is split, so that `..\a.md` shows its parent part on systems where a
    // backslash is an ordinary character.
    std::replace(p.begin(), p.end(), '\\', '/');
    while (p.starts_with("./")) p.erase(0, 2);
    if (p.empty() || p == ".") return root;

    const fs::path relative(p);
    // Refuses each `..`, even in `a/../b.md`, which would stay inside the repo.
    const bool plain = std::all_of(relative.begin(), relative.end(), [](const fs::path& part) {
        return part != ".." && part != "/" && !part.has_root_name();
    });
    if (relative.is_absolute() || relative.has_root_path() || !plain) {
        throw AgendoError::invalid(
            fmt::format("“{}” is outside the repo. Use a path relative to the repo root.", utf8::lossy(p)));
    }

    fs::path existing = root / relative;
    std::vector<fs::path> missing;  // innermost first
    // `canonical` needs a path that exists, so climb to the nearest part that does. For
    // `plans/new/a.md` with only `plans` present, `a.md` and then `new` are set aside, and they
    // are put back in reverse order once `plans` is resolved.
    while (!entry_exists(existing) && existing.has_filename() && existing.has_parent_path()) {
        missing.push_back(existing.filename());
        existing = existing.parent_path();
    }
    std::error_code error;
    fs::path resolved = fs::canonical(existing, error);
    if (error) throw AgendoError::io(existing, error);
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) resolved /= *name;

    // Tested only after the links are followed, since a plainly spelled path can still pass
    // through a link that leaves the repo.
    if (!lies_inside(resolved, canonical_root(root))) {
        throw AgendoError::invalid(fmt::format("“{}” leads outside the repo (through a symlink).", utf8::lossy(p)));
    }
    return resolved;
}

EditCheck check_editable(const fs::path& root, const fs::path& path)
{
    const fs::path real_root = canonical_root(root);
    const std::string rel = util::rel(real_root, path);
    return {rel, editing_refusal(real_root, path, rel)};
}

}  // namespace agendo::staging
