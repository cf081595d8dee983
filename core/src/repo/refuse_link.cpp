/*
 * Checks a path before a rename: an ordinary entry passes silently, while a link throws an error
 * that names its target.
 */
#include "repo/refuse_link.h"

#include "base/error.h"
#include "base/paths.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace agendo {

namespace fs = std::filesystem;

void refuse_link(const fs::path& root, const fs::path& path, std::string_view act, std::string_view what)
{
    struct stat entry;
    // Unlike `stat`, `lstat` describes the link itself.
    if (::lstat(path.c_str(), &entry) != 0) throw AgendoError::io(path, {errno, std::system_category()});
    if (!S_ISLNK(entry.st_mode)) return;
    std::error_code error;
    // A link whose target is missing fails here, giving Io instead of Invalid.
    const fs::path target = fs::canonical(path, error);
    if (error) throw AgendoError::io(path, error);
    throw AgendoError::invalid(fmt::format("“{}” is a link to “{}”: {} that {} instead.", utf8::lossy(util::rel(root, path)),
                                           utf8::lossy(util::rel(root, target)), act, what));
}

}  // namespace agendo
