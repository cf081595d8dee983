// Conversion between repo-relative text and absolute paths, and the check
// that keeps paths chosen by others inside the repo.
#include "error.h"
#include "utf8.h"
#include "util.h"

#include <fmt/format.h>

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace agendo::util {
namespace {

// Components without empty names (repeated or trailing "/") and without ".".
std::vector<fs::path> components(const fs::path& path)
{
    std::vector<fs::path> parts;
    for (const fs::path& part : path) {
        if (!part.empty() && part != ".") parts.push_back(part);
    }
    return parts;
}

bool starts_with(const std::vector<fs::path>& parts, const std::vector<fs::path>& prefix)
{
    return parts.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), parts.begin());
}

AgendoError outside_repo(std::string_view rel_path)
{
    return AgendoError::invalid(fmt::format("“{}” isn't a path inside the repo", utf8::lossy(rel_path)));
}

// The deepest ancestor of `path` (itself included) that lstat() can see. What lies
// below it can't be reached by any later call either (missing, a loop, no access).
fs::path deepest_existing(const fs::path& path)
{
    fs::path at = path;
    struct stat info;
    while (::lstat(at.c_str(), &info) != 0) {
        fs::path parent = at.parent_path();
        if (parent.empty()) return ".";
        if (parent == at) break;
        at = std::move(parent);
    }
    return at;
}

}  // namespace

std::string rel(const fs::path& root, const fs::path& path)
{
    const auto root_parts = components(root);
    const auto path_parts = components(path);
    std::string out;
    for (std::size_t i = starts_with(path_parts, root_parts) ? root_parts.size() : 0; i < path_parts.size(); ++i) {
        const fs::path& part = path_parts[i];
        if (part.has_root_path() || part == ".." || !utf8::is_valid(part.native())) continue;
        if (!out.empty()) out += '/';
        out += part.native();
    }
    return out;
}

fs::path resolve(const fs::path& root, std::string_view rel_path)
{
    if (rel_path.starts_with('/')) throw outside_repo(rel_path);
    fs::path out = root;
    std::size_t at = 0;
    while (at <= rel_path.size()) {
        const std::size_t end = std::min(rel_path.find('/', at), rel_path.size());
        const std::string_view part = rel_path.substr(at, end - at);
        if (part == "..") throw outside_repo(rel_path);
        if (!part.empty() && part != ".") out /= part;
        at = end + 1;
    }
    return out;
}

fs::path resolve_inside(const fs::path& root, std::string_view rel_path)
{
    fs::path path = resolve(root, rel_path);
    std::error_code error;
    const fs::path real_root = fs::weakly_canonical(root, error);
    if (error) throw AgendoError::io(root, error);
    // Below the deepest existing entry nothing exists, so no link can lead further.
    // A dangling link or a loop there can't be shown to stay inside: refused.
    const fs::path real = fs::canonical(deepest_existing(path), error);
    if (error || !starts_with(components(real), components(real_root))) throw outside_repo(rel_path);
    return path;
}

}  // namespace agendo::util
