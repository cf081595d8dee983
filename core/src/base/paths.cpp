// Conversion between repo-relative text and absolute paths, and the check
// that keeps paths chosen by others inside the repo.
#include "base/paths.h"

#include "base/error.h"
#include "base/utf8.h"

#include "place_beneath.h"

#include <fmt/format.h>

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace agendo::util {
namespace {

// Components of a path's text without empty names (repeated or trailing "/") and
// without "."; an absolute path starts with "/". Views into `path`: no copies,
// as scans convert every item's path.
std::vector<std::string_view> components(std::string_view path)
{
    std::vector<std::string_view> parts;
    if (path.starts_with('/')) parts.push_back("/");
    std::size_t at = 0;
    while (at < path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part = path.substr(at, end - at);
        if (!part.empty() && part != ".") parts.push_back(part);
        at = end + 1;
    }
    return parts;
}

bool starts_with(const std::vector<std::string_view>& parts, const std::vector<std::string_view>& prefix)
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

void refuse_nul(std::string_view text)
{
    if (text.find('\0') == std::string_view::npos) return;
    std::string shown = utf8::lossy(text);
    for (std::size_t at = shown.find('\0'); at != std::string::npos; at = shown.find('\0', at)) {
        shown.replace(at, 1, "\\0");
    }
    throw AgendoError::invalid(fmt::format("“{}” can't be used as a path or name: it holds a NUL byte.", shown));
}

std::string rel(const fs::path& root, const fs::path& path)
{
    const auto root_parts = components(root.native());
    const auto path_parts = components(path.native());
    std::string out;
    for (std::size_t i = starts_with(path_parts, root_parts) ? root_parts.size() : 0; i < path_parts.size(); ++i) {
        const std::string_view part = path_parts[i];
        // A name that isn't UTF-8 stays as its bytes: dropping it would name another
        // file. It is shown lossily only where it leaves the core.
        if (part == "/" || part == "..") continue;
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

fs::path resolve(const fs::path& root, std::string_view rel_path)
{
    refuse_nul(rel_path);
    fs::path out = root;
    for (const std::string_view part : components(rel_path)) {
        if (part == "/" || part == "..") throw outside_repo(rel_path);
        out /= part;
    }
    return out;
}

fs::path resolve_inside(const fs::path& root, std::string_view rel_path)
{
    fs::path path = resolve(root, rel_path);
    if (const std::error_code why = link_refusal(root, path)) {
        throw AgendoError::invalid(scrivlet::files::describeRefusal(why, utf8::lossy(rel_path)));
    }
    return path;
}

std::error_code link_refusal(const fs::path& root, const fs::path& path)
{
    if (real_location_inside(root, path)) return {};
    // Walked again by hand only to name why; anything else it finds is a link out.
    std::error_code why;
    scrivlet::files::placeBeneath(root, path.lexically_relative(root), false, why);
    if (why.category() == scrivlet::files::confinementCategory()) return why;
    return scrivlet::files::Confinement::leadsOutside;
}

std::optional<fs::path> real_location_inside(const fs::path& root, const fs::path& path)
{
    std::error_code error;
    const fs::path real_root = fs::weakly_canonical(root, error);
    if (error) throw AgendoError::io(root, error);
    // Below the deepest existing entry nothing exists, so no link can lead further.
    // A dangling link or a loop there can't be shown to stay inside: refused.
    const fs::path existing = deepest_existing(path);
    fs::path real = fs::canonical(existing, error);
    if (error || !starts_with(components(real.native()), components(real_root.native()))) return std::nullopt;
    // The missing rest, which `existing` is a parent of.
    const std::vector<std::string_view> parts = components(path.native());
    for (std::size_t i = components(existing.native()).size(); i < parts.size(); ++i) {
        if (parts[i] == "..") return std::nullopt;
        real /= parts[i];
    }
    return real;
}

bool real_path_inside(const fs::path& real_root, const fs::path& path)
{
    std::error_code error;
    const fs::path real = fs::canonical(path, error);
    return !error && starts_with(components(real.native()), components(real_root.native()));
}

bool is_regular_file_inside(const fs::path& real_root, const fs::path& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return false;
    if (S_ISREG(info.st_mode)) return true;
    return S_ISLNK(info.st_mode) && real_path_inside(real_root, path) && ::stat(path.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

}  // namespace agendo::util
