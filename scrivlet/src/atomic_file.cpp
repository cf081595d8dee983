/*
 * Replaces a file's content as a whole: the bytes go into a new temporary file in the target's
 * folder, which is flushed, closed and then renamed over the target. Because the rename comes
 * last, a reader opening the target finds the old content or the new, not a part. A failure before
 * or at the rename removes the temporary file and throws filesystem_error.
 */
#include "atomic_file.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace scrivlet {
namespace {

[[noreturn]] void fail(const char* what, const std::filesystem::path& path, int error)
{
    throw std::filesystem::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped.
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= written;
    }
    return true;
}

void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void writeFileAtomically(const std::filesystem::path& target, const QByteArray& bytes)
{
    const std::filesystem::path folder = target.parent_path();
    // A short name of its own: the target's name may already use the 255 bytes allowed.
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        const quint64 token = QRandomGenerator::system()->generate64();
        temporary = folder / (".agendo-" + QByteArray::number(token, 16).toStdString() + ".agendo-tmp");
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // O_EXCL refuses an existing name, and just that error earns another random one.
        if (fd < 0 && errno != EEXIST) fail("cannot create a temporary file", temporary, errno);
    }
    if (fd < 0) fail("cannot create a temporary file", temporary, EEXIST);

    int error = 0;
    if (!writeAll(fd, bytes)) error = errno ? errno : EIO;
    if (!error && ::fsync(fd) != 0) error = errno;
    // Closes after a failure too, but keeps the earlier error.
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temporary.c_str());
        fail("cannot write the file", target, error);
    }
    syncFolder(folder);
}

}  // namespace scrivlet
