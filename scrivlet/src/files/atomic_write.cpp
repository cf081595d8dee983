#include "atomic_write.h"

#include <unicode/utf8.h>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

namespace scrivlet::files {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view temporarySuffix = ".agendo-tmp";
// Keeps ".<name>.<16 hex>.agendo-tmp" within the 255-byte limit of a file name.
constexpr std::size_t maxNameInTemporary = 200;
// O_EXCL turns a clash into EEXIST; with 64 random bits a second clash means something else is wrong.
constexpr int temporaryAttempts = 8;

std::error_code lastError() { return {errno, std::system_category()}; }

[[noreturn]] void fail(const fs::path& path, std::error_code error)
{
    throw fs::filesystem_error("cannot write the file", path, error);
}

std::size_t validUtf8PrefixLength(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = int32_t(std::min<std::size_t>(bytes.size(), INT32_MAX));
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(data, i, length, c);
        if (c < 0) return std::size_t(start);
    }
    return std::size_t(i);
}

// The target's name as it appears in the temporary name; "file" when it has none usable.
std::string nameForTemporary(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || validUtf8PrefixLength(name) != name.size()) return "file";
    return name.substr(0, validUtf8PrefixLength(std::string_view(name).substr(0, maxNameInTemporary)));
}

std::uint64_t randomToken()
{
    std::uint64_t token = 0;
    while (::getrandom(&token, sizeof token, 0) < 0 && errno == EINTR) {
    }
    return token;
}

// A new, exclusively created temporary sibling of the file at `place`, unique
// per write so that two writers of one target never share (and mix) a
// temporary file. It takes the permission bits and, where the process may, the
// owner of the file it replaces (`replaced`); a new file gets 0666 less the
// umask. Giving the replacement default permissions would make a private file
// readable by all, so the replaced file's are kept.
FileDescriptor createTemporary(const PlaceBeneath& place, const struct stat* replaced, std::string& temporary)
{
    const std::string name = nameForTemporary(place.name);
    for (int attempt = 1;; ++attempt) {
        char token[17];
        std::snprintf(token, sizeof token, "%016llx", static_cast<unsigned long long>(randomToken()));
        temporary = "." + name + "." + token + std::string(temporarySuffix);
        // Created no wider than the replaced file, so its bytes are never readable by more users.
        const mode_t mode = replaced ? replaced->st_mode & 0777 : 0666;
        FileDescriptor file(
            ::openat(place.folder.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (file.isOpen()) {
            if (replaced) {
                // Another owner can be kept only by a privileged process, the group by a member
                // of it, and a file system without owners or modes refuses both: the bytes
                // matter more than either.
                if (::fchown(file.get(), replaced->st_uid, replaced->st_gid) != 0) {
                    (void)::fchown(file.get(), uid_t(-1), replaced->st_gid);
                }
                (void)::fchmod(file.get(), mode);  // the umask narrowed it
            }
            return file;
        }
        if (errno != EEXIST || attempt == temporaryAttempts) fail(place.shownFolder / temporary, lastError());
    }
}

}  // namespace

bool isTemporaryName(std::string_view name)
{
    return name.size() > temporarySuffix.size() + 1 && name.starts_with('.') && name.ends_with(temporarySuffix);
}

std::error_code writeAll(const FileDescriptor& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return {};
}

Fill filledWith(std::string_view bytes)
{
    return [bytes](const FileDescriptor& file) { return writeAll(file, bytes); };
}

namespace {

// The file a write to `target` replaces: `target`, or the file its links
// lead to, so that a link stays a link. Fails for a dangling link or a loop.
fs::path replacedFile(const fs::path& target)
{
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return target;
    std::error_code error;
    fs::path real = fs::canonical(target, error);
    if (error) fail(target, error);
    return real;
}

// The place of `file` in its folder, held open; the error names the folder.
PlaceBeneath placeOf(const fs::path& file)
{
    const fs::path folder = file.parent_path();
    FileDescriptor held(::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!held.isOpen()) fail(folder, lastError());
    return {std::move(held), file.filename().native(), folder};
}

// The name of a new temporary beside `place` filled by `fill`, flushed and closed.
std::string writeTemporary(const PlaceBeneath& place, const Fill& fill, const struct stat* replaced)
{
    std::string temporary;
    FileDescriptor file = createTemporary(place, replaced, temporary);
    std::error_code error = fill(file);
    if (!error && (::fsync(file.get()) != 0 || !file.close())) error = lastError();
    if (error) {
        ::unlinkat(place.folder.get(), temporary.c_str(), 0);
        fail(place.shownFolder / temporary, error);
    }
    return temporary;
}

}  // namespace

fs::path writeTemporary(const fs::path& target, std::string_view bytes)
{
    const PlaceBeneath place = placeOf(target);
    return place.shownFolder / writeTemporaryAt(place, bytes);
}

std::string writeTemporaryAt(const PlaceBeneath& place, std::string_view bytes)
{
    return writeTemporaryAt(place, filledWith(bytes));
}

std::string writeTemporaryAt(const PlaceBeneath& place, const Fill& fill)
{
    return writeTemporary(place, fill, nullptr);
}

void flushFolder(const fs::path& folder)
{
    const FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.isOpen()) ::fsync(dir.get());
}

void replaceAtomically(const fs::path& target, std::string_view bytes)
{
    if (target.empty() || !target.has_relative_path()) {
        throw fs::filesystem_error("has no parent folder", target, std::make_error_code(std::errc::invalid_argument));
    }
    replaceAtomicallyAt(placeOf(replacedFile(target)), bytes);
}

void replaceAtomicallyAt(const PlaceBeneath& place, std::string_view bytes, const LastLook& lastLook)
{
    const int folder = place.folder.get();
    struct stat info;
    const bool exists = ::fstatat(folder, place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    // Another kind of entry is left for the rename to refuse.
    const std::string temporary = writeTemporary(place, filledWith(bytes), exists && S_ISREG(info.st_mode) ? &info : nullptr);
    std::error_code error = lastLook ? lastLook() : std::error_code();
    // The rename gives the file a new inode: another hard link to the old one keeps the old bytes.
    if (!error && ::renameat(folder, temporary.c_str(), folder, place.name.c_str()) != 0) error = lastError();
    if (error) {
        ::unlinkat(folder, temporary.c_str(), 0);
        fail(place.shown(), error);
    }
    flushHeldFolder(place.folder);
}

}  // namespace scrivlet::files
