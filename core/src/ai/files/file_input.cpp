/*
 * Gives callers a size and bytes from one descriptor, with failures thrown as std::system_error.
 * read_up_to moves the descriptor's position, so a second call goes on where the first stopped.
 * Calls interrupted by a signal are retried.
 */
#include "ai/files/file_input.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace agendo::ai {

using scrivlet::files::FileDescriptor;

namespace {

std::system_error last_error() { return {errno, std::generic_category()}; }

}  // namespace

OpenedFile open_attachment(const std::filesystem::path& path)
{
    int fd;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the regular-file check below
    // then refuses it.
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) throw last_error();
    OpenedFile file{FileDescriptor(fd)};
    struct stat info;
    if (::fstat(fd, &info) != 0) throw last_error();
    if (S_ISDIR(info.st_mode)) throw std::system_error(EISDIR, std::generic_category());
    if (!S_ISREG(info.st_mode)) throw std::system_error(EINVAL, std::generic_category());
    file.size = static_cast<std::uint64_t>(info.st_size);
    return file;
}

std::string read_up_to(const FileDescriptor& fd, std::size_t limit)
{
    std::string bytes;
    constexpr std::size_t chunk = 1 << 16;
    while (bytes.size() < limit) {
        const std::size_t old = bytes.size();
        // Grows first and is cut back to what arrived: a limit of 100000 gives a buffer of 65536,
        // then at most 100000.
        bytes.resize(std::min(limit, old + chunk));
        const ssize_t got = ::read(fd.get(), bytes.data() + old, bytes.size() - old);
        if (got < 0 && errno == EINTR) {
            bytes.resize(old);
            continue;
        }
        if (got < 0) throw last_error();
        bytes.resize(old + static_cast<std::size_t>(got));
        if (got == 0) break;
    }
    return bytes;
}

}  // namespace agendo::ai
