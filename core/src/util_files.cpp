// Atomic replacement, whole and bounded reads, and free names in a folder.
#include "error.h"
#include "file_descriptor.h"
#include "utf8.h"
#include "util.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

namespace agendo::util {
namespace {

constexpr std::string_view temporary_suffix = ".agendo-tmp";
// Keeps ".<name>.<16 hex>.agendo-tmp" within the 255-byte limit of a file name.
constexpr std::size_t max_name_in_temporary = 200;
// O_EXCL turns a clash into EEXIST; with 64 random bits a second clash means something else is wrong.
constexpr int temporary_attempts = 8;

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
std::error_code read_up_to(const FileDescriptor& file, std::size_t limit, std::string& out)
{
    struct stat info;
    const std::size_t expected = ::fstat(file.get(), &info) == 0 && info.st_size > 0 ? std::size_t(info.st_size) + 1 : 64 * 1024;
    out.resize(std::min(limit, expected));
    std::size_t filled = 0;
    while (filled < limit) {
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

std::error_code write_all(const FileDescriptor& file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return {};
}

// The target's name as it appears in the temporary name; "file" when it has none usable.
std::string name_for_temporary(const fs::path& target)
{
    const std::string name = target.filename().native();
    if (name.empty() || name == "." || name == ".." || !utf8::is_valid(name)) return "file";
    return name.substr(0, utf8::valid_prefix_length(std::string_view(name).substr(0, max_name_in_temporary)));
}

// A new, exclusively created temporary sibling of `target`, unique per write so
// that two writers of one target never share (and mix) a temporary file.
FileDescriptor create_temporary(const fs::path& target, fs::path& temporary)
{
    const fs::path folder = target.parent_path();
    const std::string name = name_for_temporary(target);
    for (int attempt = 1;; ++attempt) {
        temporary = folder / fmt::format(".{}.{:016x}{}", name, unseeded_random_u64(), temporary_suffix);
        // 0666 less the umask: the permissions any new file gets.
        FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.is_open()) return file;
        if (errno != EEXIST || attempt == temporary_attempts) throw AgendoError::io(temporary, last_error());
    }
}

// Makes the rename itself durable. The file is already in place when this runs,
// and some file systems refuse to flush a folder, so a failure here changes nothing.
void flush_folder(const fs::path& folder)
{
    FileDescriptor dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.is_open()) ::fsync(dir.get());
}

}  // namespace

void write_atomic(const fs::path& path, std::string_view bytes)
{
    if (path.empty() || !path.has_relative_path()) {
        throw AgendoError::invalid(fmt::format("{} has no parent folder", utf8::lossy(path.native())));
    }
    const fs::path parent = path.parent_path();
    if (!parent.empty()) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) throw AgendoError::io(parent, error);
    }

    fs::path temporary;
    FileDescriptor file = create_temporary(path, temporary);

    const auto fail = [&](const fs::path& shown, std::error_code error) {
        ::unlink(temporary.c_str());
        return AgendoError::io(shown, error);
    };
    if (const std::error_code error = write_all(file, bytes)) throw fail(temporary, error);
    if (::fsync(file.get()) != 0 || !file.close()) throw fail(temporary, last_error());
    if (::rename(temporary.c_str(), path.c_str()) != 0) throw fail(path, last_error());
    flush_folder(parent);
}

std::string read(const fs::path& path)
{
    const FileDescriptor file = open_for_reading(path);
    if (!file.is_open()) throw AgendoError::io(path, last_error());
    std::string text;
    if (const std::error_code error = read_up_to(file, text.max_size(), text)) throw AgendoError::io(path, error);
    if (!utf8::is_valid(text)) throw AgendoError::io(path, std::make_error_code(std::errc::illegal_byte_sequence));
    return text;
}

std::optional<std::string> read_prefix(const fs::path& path, std::size_t limit)
{
    const FileDescriptor file = open_for_reading(path);
    if (!file.is_open()) return std::nullopt;
    std::string bytes;
    if (read_up_to(file, limit, bytes)) return std::nullopt;
    bytes.resize(utf8::valid_prefix_length(bytes));
    return bytes;
}

fs::path unique_path(const fs::path& dir, std::string_view name)
{
    // A dangling link counts as free, as stat() follows links.
    const auto is_taken = [](const fs::path& candidate) {
        struct stat info;
        return ::stat(candidate.c_str(), &info) == 0;
    };
    fs::path candidate = dir / name;
    if (!is_taken(candidate)) return candidate;
    const NameParts parts = split_extension(name);
    for (std::uint64_t n = 2;; ++n) {
        candidate = dir / fmt::format("{}-{}{}", parts.stem, n, parts.extension);
        if (!is_taken(candidate)) return candidate;
    }
}

}  // namespace agendo::util
