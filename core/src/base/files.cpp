// Atomic replacement, whole and bounded reads, free names in a folder, and new
// files and folders that never replace one.
#include "base/files.h"

#include "base/error.h"
#include "base/names.h"
#include "base/paths.h"
#include "base/utf8.h"

#include "atomic_write.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace agendo::util {
namespace {

using scrivlet::files::FileDescriptor;

std::error_code last_error()
{
    return {errno, std::system_category()};
}

FileDescriptor open_for_reading(const fs::path& path)
{
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}

// Up to `limit` bytes, until end of file. The buffer starts at the file's size
// (plus one byte to see the end) so a whole-file read needs a single allocation.
// With `ends_at_size`, the file's size as `info` gives it ends the read
// without a last read that returns nothing: for regular files read in bulk,
// which the app replaces by renaming, so an open one never grows.
std::error_code read_up_to(const FileDescriptor& file, const struct stat& info, std::size_t limit, std::string& out,
                           bool ends_at_size = false)
{
    const std::size_t expected = info.st_size > 0 ? std::size_t(info.st_size) + 1 : 64 * 1024;
    out.resize(std::min(limit, expected));
    std::size_t filled = 0;
    while (filled < limit && !(ends_at_size && info.st_size > 0 && filled == std::size_t(info.st_size))) {
        if (filled == out.size()) out.resize(std::min(limit, std::max<std::size_t>(out.size() * 2, 64 * 1024)));
        const ssize_t got = ::read(file.get(), out.data() + filled, out.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return last_error();
        }
        if (got == 0) break;
        filled += std::size_t(got);
    }
    out.resize(filled);
    return {};
}

std::error_code read_up_to(const FileDescriptor& file, std::size_t limit, std::string& out)
{
    struct stat info {};
    ::fstat(file.get(), &info);  // only sizes the buffer: a failure leaves st_size 0
    return read_up_to(file, info, limit, out);
}

// `action`, its filesystem_error thrown as Io naming the same path.
template <typename Action>
auto with_io_errors(Action action)
{
    try {
        return action();
    } catch (const fs::filesystem_error& error) {
        throw AgendoError::io(error.path1(), error.code());
    }
}

// A temporary sibling of `target` holding `bytes`, flushed and closed; on
// failure it is removed and Io names it.
fs::path write_temporary(const fs::path& target, std::string_view bytes)
{
    return with_io_errors([&] { return scrivlet::files::writeTemporary(target, bytes); });
}

// Renames `from` to `to` unless `to` exists (EEXIST then, a dangling link too).
std::error_code rename_without_replacing(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Some file systems can't rename without replacing; a hard link can't replace either.
    if (errno != EINVAL && errno != ENOSYS) return last_error();
    if (::link(from.c_str(), to.c_str()) != 0) return last_error();
    ::unlink(from.c_str());
    return {};
}

}  // namespace

void write_atomic(const fs::path& path, std::string_view bytes)
{
    refuse_nul(path.native());
    if (path.empty() || !path.has_relative_path()) {
        throw AgendoError::invalid(fmt::format("{} has no parent folder", utf8::lossy(path.native())));
    }
    const fs::path parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) throw AgendoError::io(parent, error);
    }

    with_io_errors([&] { scrivlet::files::replaceAtomically(path, bytes); });
}

bool write_exclusive(const fs::path& path, std::string_view bytes)
{
    refuse_nul(path.native());
    const fs::path temporary = write_temporary(path, bytes);
    const std::error_code error = rename_without_replacing(temporary, path);
    if (error) {
        ::unlink(temporary.c_str());
        if (error == std::errc::file_exists) return false;
        throw AgendoError::io(path, error);
    }
    scrivlet::files::flushFolder(path.parent_path());
    return true;
}

std::string read(const fs::path& path)
{
    const FileDescriptor file = open_for_reading(path);
    if (!file.isOpen()) throw AgendoError::io(path, last_error());
    std::string text;
    if (const std::error_code error = read_up_to(file, text.max_size(), text)) throw AgendoError::io(path, error);
    if (!utf8::is_valid(text)) throw AgendoError::io(path, std::make_error_code(std::errc::illegal_byte_sequence));
    return text;
}

std::optional<std::string> read_prefix(const fs::path& path, std::size_t limit)
{
    const FileDescriptor file = open_for_reading(path);
    if (!file.isOpen()) return std::nullopt;
    std::string bytes;
    if (read_up_to(file, limit, bytes)) return std::nullopt;
    bytes.resize(utf8::valid_prefix_length(bytes));
    return bytes;
}

std::optional<std::string> read_regular_inside(const fs::path& real_root, const fs::path& path, std::size_t limit)
{
    return read_regular_inside(real_root, path, AT_FDCWD, path.c_str(), limit);
}

std::optional<std::string> read_regular_inside(const fs::path& real_root, const fs::path& path, int folder,
                                               const char* name, std::size_t limit)
{
    // O_NOFOLLOW turns a link in the last place into ELOOP, so only a link
    // costs the look-up of its real path. O_NONBLOCK keeps a pipe from holding the open.
    constexpr int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
    int fd;
    do fd = ::openat(folder, name, flags | O_NOFOLLOW);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ELOOP && real_path_inside(real_root, path)) {
        do fd = ::open(path.c_str(), flags);
        while (fd < 0 && errno == EINTR);
    }
    const FileDescriptor file(fd);
    struct stat info;
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::string bytes;
    if (read_up_to(file, info, limit, bytes, true)) return std::nullopt;
    return bytes;
}

fs::path take_free_name(const fs::path& dir, std::string_view name,
                        const std::function<bool(const fs::path&)>& take)
{
    refuse_nul(dir.native());
    refuse_nul(name);
    for (std::uint64_t n = 1; n <= max_free_name_tries; ++n) {
        fs::path candidate = dir / numbered_name(name, n);
        if (take(candidate)) return candidate;
    }
    throw AgendoError::already_exists(fmt::format("“{}” and its numbered names up to {} are all taken in {}.",
                                                  utf8::lossy(name), max_free_name_tries,
                                                  utf8::lossy(dir.native())));
}

fs::path unique_path(const fs::path& dir, std::string_view name)
{
    // A dangling link counts as free, as stat() follows links.
    return take_free_name(dir, name, [](const fs::path& candidate) {
        struct stat info;
        return ::stat(candidate.c_str(), &info) != 0;
    });
}

fs::path move_to_free_name(const fs::path& from, const fs::path& dir, std::string_view name)
{
    std::error_code error;
    fs::path moved = move_to_free_name(from, dir, name, error);
    if (error) throw AgendoError::io(moved, error);
    return moved;
}

fs::path move_to_free_name(const fs::path& from, const fs::path& dir, std::string_view name, std::error_code& error)
{
    error.clear();
    return take_free_name(dir, name, [&](const fs::path& candidate) {
        error = rename_without_replacing(from, candidate);
        if (error == std::errc::file_exists) {
            error.clear();
            return false;
        }
        return true;
    });
}

fs::path create_free_folder(const fs::path& dir, std::string_view name)
{
    std::error_code error;
    fs::create_directories(dir, error);
    if (error) throw AgendoError::io(dir / name, error);
    return take_free_name(dir, name, [](const fs::path& candidate) {
        if (::mkdir(candidate.c_str(), 0777) == 0) return true;
        if (errno != EEXIST) throw AgendoError::io(candidate, last_error());
        return false;
    });
}

fs::path write_new(const fs::path& dir, std::string_view name, std::string_view bytes)
{
    const fs::path temporary = write_temporary(dir / name, bytes);
    try {
        fs::path target = move_to_free_name(temporary, dir, name);
        scrivlet::files::flushFolder(dir);
        return target;
    } catch (const AgendoError&) {
        ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace agendo::util
