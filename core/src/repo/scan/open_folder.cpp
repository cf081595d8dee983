/*
 * Lists a folder and probes names in it through one directory stream, held from construction to
 * destruction. `entries` reads the stream without rewinding it, so the full list comes from the
 * first call. `status` looks names up from the stream's descriptor, and both other methods probe
 * through it.
 */
#include "repo/scan/open_folder.h"

#include <fcntl.h>

#include <algorithm>

namespace agendo::scan {

OpenFolder::OpenFolder(const fs::path& folder) : dir_(::opendir(folder.c_str())) {}

OpenFolder::~OpenFolder()
{
    if (dir_) ::closedir(dir_);
}

std::vector<OpenFolder::Entry> OpenFolder::entries()
{
    std::vector<Entry> found;
    if (!dir_) return found;
    while (const dirent* entry = ::readdir(dir_)) {
        // Points into the dirent, which the next readdir may overwrite; the entry pushed below
        // holds a copy.
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        // Most file systems give the type with the listing: a look-up only where one doesn't.
        if (type == DT_UNKNOWN) {
            struct stat info;
            // An entry gone since it was listed is left out.
            if (!status(name, false, info)) continue;
            if (S_ISLNK(info.st_mode)) type = DT_LNK;
            else if (S_ISDIR(info.st_mode)) type = DT_DIR;
            else if (S_ISREG(info.st_mode)) type = DT_REG;
        }
        found.push_back({std::string(name), type});
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return found;
}

bool OpenFolder::status(std::string_view name, bool follow, struct stat& info) const
{
    if (!dir_) return false;
    // fstatat needs a terminating null, which a string_view doesn't promise.
    const std::string relative(name);
    return ::fstatat(::dirfd(dir_), relative.c_str(), &info, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<items::ItemFile> OpenFolder::item_file_of(const std::string& name, const fs::path& subfolder) const
{
    for (const std::string_view file_name : items::item_file_names) {
        const std::string relative = name + '/' + std::string(file_name);
        struct stat info;
        if (!status(relative, false, info)) continue;
        if (S_ISREG(info.st_mode)) return items::ItemFile(subfolder / file_name, true, info);
        // The second call overwrites `info` with the target's status, so the result goes without
        // it. A dangling link fails here and the next name is tried.
        if (S_ISLNK(info.st_mode) && status(relative, true, info) && S_ISREG(info.st_mode)) {
            return items::ItemFile(subfolder / file_name, true);
        }
    }
    return std::nullopt;
}

}  // namespace agendo::scan
