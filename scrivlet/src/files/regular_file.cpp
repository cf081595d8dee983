#include "regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace scrivlet::files {
namespace {

class ReadRefusalCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "read refusal"; }
    std::string message(int code) const override
    {
        return ReadRefusal(code) == ReadRefusal::notRegularFile ? "not a regular file" : "too large";
    }
};

std::string sizeText(std::size_t bytes)
{
    constexpr std::size_t mebibyte = std::size_t(1) << 20;
    if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

const std::error_category& readRefusalCategory()
{
    static const ReadRefusalCategory category;
    return category;
}

FileDescriptor openForReading(const std::filesystem::path& path)
{
    int fd;
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    return FileDescriptor(fd);
}

std::error_code readUpTo(const FileDescriptor& file, const struct stat& info, std::size_t limit, std::string& out,
                         bool endsAtSize)
{
    // Sized to the file (plus one byte to see its end): a whole read allocates once.
    const std::size_t expected = info.st_size > 0 ? std::size_t(info.st_size) + 1 : 64 * 1024;
    out.resize(std::min(limit, expected));
    std::size_t filled = 0;
    while (filled < limit && !(endsAtSize && info.st_size > 0 && filled == std::size_t(info.st_size))) {
        if (filled == out.size()) out.resize(std::min(limit, std::max<std::size_t>(out.size() * 2, 64 * 1024)));
        const ssize_t got = ::read(file.get(), out.data() + filled, out.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            const std::error_code error(errno, std::system_category());
            out.clear();
            return error;
        }
        if (got == 0) break;
        filled += std::size_t(got);
    }
    out.resize(filled);
    return {};
}

std::error_code examine(const FileDescriptor& file, struct stat& info, std::size_t limit)
{
    if (::fstat(file.get(), &info) != 0) return {errno, std::system_category()};
    if (S_ISDIR(info.st_mode)) return {EISDIR, std::system_category()};
    if (!S_ISREG(info.st_mode)) return ReadRefusal::notRegularFile;
    if (info.st_size > 0 && std::uintmax_t(info.st_size) > limit) return ReadRefusal::tooLarge;
    return {};
}

FileDescriptor openRegularFile(const std::filesystem::path& path, struct stat& info, std::error_code& error,
                               std::size_t limit)
{
    FileDescriptor file = openForReading(path);
    error = file.isOpen() ? examine(file, info, limit) : std::error_code(errno, std::system_category());
    if (error) return FileDescriptor(-1);
    return file;
}

std::error_code readRegularFile(const std::filesystem::path& path, std::string& out, std::size_t limit)
{
    out.clear();
    struct stat info;
    std::error_code error;
    const FileDescriptor file = openRegularFile(path, info, error, limit);
    if (error) return error;
    // One byte past the bound tells a file that grew, or one whose size says nothing, from one that fits.
    const std::size_t past = limit < out.max_size() ? limit + 1 : limit;
    if ((error = readUpTo(file, info, past, out))) return error;
    if (out.size() > limit) {
        out.clear();
        return ReadRefusal::tooLarge;
    }
    return {};
}

std::string describeReadFailure(std::string_view shownPath, std::error_code error, std::size_t limit)
{
    std::string text(shownPath);
    if (error == ReadRefusal::notRegularFile) return text + " is not a regular file";
    if (error == ReadRefusal::tooLarge) return text + " is larger than " + sizeText(limit);
    return text + ": " + error.message();
}

}  // namespace scrivlet::files
