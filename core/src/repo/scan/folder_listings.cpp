#include "repo/scan/folder_listings.h"

#include "atomic_write.h"
#include "base/paths.h"
#include "repo/scan/walk_context.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <numeric>

namespace agendo::scan {

using scrivlet::files::FileDescriptor;

const FolderEntry* Listing::find(std::string_view name) const
{
    const auto at = std::lower_bound(by_name.begin(), by_name.end(), name,
                                     [&](std::uint32_t index, std::string_view wanted) { return entries[index].name < wanted; });
    if (at == by_name.end() || entries[*at].name != name) return nullptr;
    return &entries[*at];
}

namespace {

// A writer rewrites its temporary file within moments; one this old was left
// by a writer that was killed.
constexpr std::int64_t abandoned_after_seconds = 3600;

// The folder held as `dir` really is at `path`, the path it was reached by: no
// link on the way led elsewhere, perhaps out of the repo, whose files no sweep
// may remove. Asked only once an abandoned file is found, which is rare.
bool reached_without_link(const FileDescriptor& dir, const fs::path& path)
{
    std::error_code error;
    const fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(dir.get()), error);
    return !error && real == (path.has_filename() ? path : path.parent_path());
}

// Removes the temporary file `name` of `dir`, reached as `path`, when it was abandoned; true when it is gone.
bool removed_when_abandoned(const FileDescriptor& dir, const fs::path& path, const char* name)
{
    struct stat info;
    if (::fstatat(dir.get(), name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return false;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - info.st_mtim.tv_sec < abandoned_after_seconds) return false;
    return reached_without_link(dir, path) && ::unlinkat(dir.get(), name, 0) == 0;
}

// Removes the abandoned temporary files of the folder `name` below `above` (at
// `path`), unless it is a link; with `and_attachments`, those of its "images" and
// "attachments" folders too. Those are looked for in the listing the sweep reads
// anyway, so an item folder without them costs nothing more.
void sweep_folder(int above, const char* name, const fs::path& path, bool and_attachments)
{
    const FileDescriptor dir(::openat(above, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.isOpen()) return;
    bool images = false;
    bool attachments = false;
    alignas(dirent64) char buffer[4096];
    ssize_t got;
    while ((got = ::getdents64(dir.get(), buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            if (scrivlet::files::isTemporaryName(entry->d_name)) {
                removed_when_abandoned(dir, path, entry->d_name);
            } else if (and_attachments && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)) {
                const std::string_view entry_name = entry->d_name;
                images = images || entry_name == "images";
                attachments = attachments || entry_name == "attachments";
            }
        }
    }
    if (images) sweep_folder(dir.get(), "images", path / "images", false);
    if (attachments) sweep_folder(dir.get(), "attachments", path / "attachments", false);
}

}  // namespace

void sweep_abandoned(int above, const char* name, const fs::path& folder)
{
    sweep_folder(above, name, folder, true);
}

Listing list_folder(const fs::path& folder)
{
    Listing listing;
    // getdents64 itself: opendir and fdopendir add a status call and more for each folder.
    const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.isOpen()) return listing;
    alignas(dirent64) char buffer[32768];
    std::string names;
    std::vector<std::size_t> offsets;  // where each entry's name starts in `names`
    ssize_t got;
    while ((got = ::getdents64(dir.get(), buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            if (scrivlet::files::isTemporaryName(name) && removed_when_abandoned(dir, folder, entry->d_name)) continue;
            unsigned char type = entry->d_type;
            // Most file systems give the type with the listing: a look-up only where one doesn't.
            if (type == DT_UNKNOWN) {
                struct stat info;
                if (::fstatat(dir.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
                if (S_ISLNK(info.st_mode)) type = DT_LNK;
                else if (S_ISDIR(info.st_mode)) type = DT_DIR;
                else if (S_ISREG(info.st_mode)) type = DT_REG;
            }
            offsets.push_back(names.size());
            names += name;
            listing.entries.push_back({{}, type});
        }
    }
    listing.listed = true;
    listing.names = std::make_unique_for_overwrite<char[]>(names.size());
    std::copy(names.begin(), names.end(), listing.names.get());
    offsets.push_back(names.size());
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        listing.entries[i].name = std::string_view(listing.names.get() + offsets[i], offsets[i + 1] - offsets[i]);
    }
    listing.by_name.resize(listing.entries.size());
    std::iota(listing.by_name.begin(), listing.by_name.end(), std::uint32_t(0));
    std::sort(listing.by_name.begin(), listing.by_name.end(),
              [&](std::uint32_t a, std::uint32_t b) { return listing.entries[a].name < listing.entries[b].name; });
    return listing;
}

bool is_regular(const fs::path& folder, const FolderEntry& entry, WalkContext* context)
{
    if (entry.type != DT_LNK) return entry.type == DT_REG;
    if (context) context->depends_on_disk();
    struct stat info;
    return ::stat((folder / entry.name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_directory(const fs::path& folder, const FolderEntry& entry, WalkContext* context)
{
    if (entry.type != DT_LNK) return entry.type == DT_DIR;
    if (context) context->depends_on_disk();
    struct stat info;
    return ::stat((folder / entry.name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_regular_in(const fs::path& folder, const Listing& listing, std::string_view name, WalkContext* context)
{
    if (!listing.listed) {
        // A folder that can be searched but not read still answers for a name.
        if (context) context->depends_on_disk();
        std::error_code error;
        return fs::is_regular_file(folder / name, error);
    }
    const FolderEntry* entry = listing.find(name);
    return entry && is_regular(folder, *entry, context);
}

bool is_regular_inside(const fs::path& real_root, const fs::path& folder, const Listing& listing,
                       std::string_view name, WalkContext* context)
{
    if (listing.listed) {
        const FolderEntry* entry = listing.find(name);
        if (!entry || (entry->type != DT_REG && entry->type != DT_LNK)) return false;
        if (entry->type == DT_REG) return true;
    }
    if (context) context->depends_on_disk();
    return util::is_regular_file_inside(real_root, folder / name);
}

FolderListings::FolderListings(std::shared_ptr<PathNames> names) : names_(std::move(names)) {}

std::shared_ptr<const Listing> FolderListings::get(const fs::path& folder, const struct stat& info)
{
    const PathNames::Id id = names_->find(folder.native());
    if (!S_ISDIR(info.st_mode)) {
        const std::lock_guard lock(mutex_);
        kept_.erase(id);
        return std::make_shared<const Listing>();
    }
    if (id != PathNames::none) {
        const std::lock_guard lock(mutex_);
        if (const auto kept = kept_.find(id); kept != kept_.end() && kept->second.stamp == Stamp(info)) {
            return kept->second.listing;
        }
    }
    // Kept under the stamp taken before the reading: a change from then on
    // leaves a stamp that the next call won't find.
    const Stamp stamp(info);
    Listing listed = list_folder(folder);
    listed.stamp = stamp;
    auto listing = std::make_shared<const Listing>(std::move(listed));
    if (!listing->listed || !stamp.settled()) return listing;
    const PathNames::Id kept_as = id != PathNames::none ? id : names_->intern(folder.native());
    const std::lock_guard lock(mutex_);
    if (kept_.size() >= max_folders) kept_.clear();
    kept_.insert_or_assign(kept_as, Kept{stamp, listing});
    return listing;
}

std::size_t FolderListings::size() const
{
    const std::lock_guard lock(mutex_);
    return kept_.size();
}

}  // namespace agendo::scan
