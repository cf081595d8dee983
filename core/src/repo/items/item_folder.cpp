// New item folders, taken exclusively so that nothing that appears at their
// path meanwhile is written over, and as private as the item they come from.
#include "repo/items/item_folder.h"

#include "base/files.h"

#include <fcntl.h>
#include <unistd.h>

namespace agendo::items {
namespace {

constexpr std::string_view item_file_name = "README.md";

// Gives the file or folder open as `fd` the owner of `like` where the process
// may (else its group where it may: a file system without owners refuses
// both), then `mode`, which a change of owner would have cleared of set-id bits.
void take_access(int fd, const struct stat& like, mode_t mode)
{
    if (::fchown(fd, like.st_uid, like.st_gid) != 0) (void)::fchown(fd, uid_t(-1), like.st_gid);
    (void)::fchmod(fd, mode);
}

// The mode of the folder open as `dir` as made, searchable only by those who
// may read a file of `file_mode` (a private item's folder is private too); a
// set-group-id bit it took from its parent stays.
mode_t folder_mode_for(int dir, mode_t file_mode)
{
    struct stat made;
    const mode_t as_made = ::fstat(dir, &made) == 0 ? made.st_mode & 07777 : 0777;
    const mode_t readable = file_mode & 0444;
    return (as_made & 07000) | (as_made & (file_mode | readable >> 2) & 0777);
}

}  // namespace

fs::path write_item_folder(const fs::path& root, const fs::path& parent, std::string_view dir_name,
                           std::string_view text, const struct stat* like)
{
    return write_item_folder_at(util::folder_inside(root, parent, dir_name), parent, dir_name, text, like);
}

fs::path write_item_folder_at(const scrivlet::files::PlaceBeneath& held, const fs::path& parent, std::string_view dir_name,
                              std::string_view text, const struct stat* like)
{
    // The file appears whole or not at all: an empty README.md left by a crash
    // would list as an item with no id and no front matter.
    for (;;) {
        scrivlet::files::PlaceBeneath dir = util::create_free_folder_at(held, dir_name);
        // Narrowed before the file is written with default permissions, so that
        // it is never readable by anyone `like` isn't readable by.
        if (like) take_access(dir.folder.get(), *like, folder_mode_for(dir.folder.get(), like->st_mode));
        dir.name = item_file_name;
        if (util::write_exclusive_at(dir, text)) {
            if (like) {
                const scrivlet::files::FileDescriptor file(
                    ::openat(dir.folder.get(), dir.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
                if (file.isOpen()) take_access(file.get(), *like, like->st_mode & 0777);
            }
            return parent / dir.shownFolder.filename() / item_file_name;
        }
        // Something wrote into the folder the moment it appeared: it is not ours to fill.
    }
}

}  // namespace agendo::items
