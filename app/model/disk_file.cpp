/*
 * Reads, stamps and replaces files, examining the descriptor it reads from rather than the path a
 * second time. Both readDiskBytes overloads open the file and hand it to bytesOf, which stamps and
 * reads it; the readDiskText overloads decode those bytes. A plain path is followed through links,
 * while a RepoFile is walked from its root and its last name is not followed. A caller that writes
 * first takes a stamp from a read, then passes it to writeRepoFile, which compares it with a fresh
 * one.
 */
#include "model/disk_file.h"
#include "model/disk_bytes.h"

#include "atomic_write.h"
#include "place_beneath.h"
#include "regular_file.h"

#include <QAnyStringView>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <chrono>

#include <string>

namespace agendo::ui {

namespace {

namespace files = scrivlet::files;

std::filesystem::file_time_type fileTime(const struct timespec& time)
{
    using namespace std::chrono;
    // Keeps the fraction of the second: 5 s and 250 ns become 5000000250 ns, so two writes within
    // one second can still differ.
    return file_clock::from_sys(sys_time<nanoseconds>(seconds(time.tv_sec) + nanoseconds(time.tv_nsec)));
}

FileStamp stampOf(const struct stat& info)
{
    // In the order of FileStamp's fields. The last three share a type, so swapping them would
    // still compile.
    return {fileTime(info.st_mtim), fileTime(info.st_ctim), std::uintmax_t(info.st_size), std::uintmax_t(info.st_dev),
            std::uintmax_t(info.st_ino)};
}

void describe(const std::filesystem::path& file, std::error_code error, QString* failure)
{
    if (failure) *failure = QString::fromStdString(files::describeReadFailure(file.string(), error));
}

// The repo file opened for reading in the folder it is reached in, without
// waiting on a pipe: a link put in its place after the walk is not followed.
files::FileDescriptor openInRepo(const RepoFile& file, struct stat& info, std::error_code& error)
{
    // False here, true in writeRepoFile: a read makes no missing folders.
    const files::PlaceBeneath place = files::placeBeneath(file.root, file.relative, false, error);
    if (error) return files::FileDescriptor(-1);
    int fd;
    do fd = ::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    while (fd < 0 && errno == EINTR);
    files::FileDescriptor opened(fd);
    // errno still belongs to openat here; a system call put in between could lose the reason.
    error = opened.isOpen() ? files::examine(opened, info) : std::error_code(errno, std::system_category());
    return opened;
}

// The bytes of `opened` (whose status is `info`), unless `error` already says why not.
std::optional<DiskBytes> bytesOf(const files::FileDescriptor& opened, const struct stat& info, std::error_code error,
                                 const std::filesystem::path& shown, QString* refusal)
{
    DiskBytes result;
    // `info` is filled only by a successful open, so it is not touched once `error` is set.
    if (!error) {
        // The stamp of the file opened, taken before its bytes: a write in between then shows as
        // a newer stamp later, and a file put in its place after the open is not taken for it.
        result.stamp = stampOf(info);
        // One byte past the bound tells a file that grew from one that fits.
        error = files::readUpTo(opened, info, files::maxFileBytes + 1, result.bytes);
    }
    // At the 256 MiB bound, 268435456 bytes pass and 268435457 are refused; no partial text is
    // handed out.
    if (!error && result.bytes.size() > files::maxFileBytes) error = files::ReadRefusal::tooLarge;
    if (error) {
        // A confinement error has another category, so the sentence readDiskBytes already put in
        // `refusal` stays.
        if (error.category() == files::readRefusalCategory()) describe(shown, error, refusal);
        return std::nullopt;
    }
    return result;
}

DiskText decoded(const DiskBytes& read)
{
    // A byte-order mark stays in the text, so that saving writes it back.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    DiskText result;
    result.text = decoder.decode(read.bytes);
    // Asked only after the assignment above: decode() converts lazily, when its result becomes a
    // QString.
    result.lossy = decoder.hasError();
    result.stamp = read.stamp;
    return result;
}

}  // namespace

std::optional<FileStamp> readFileStamp(const RepoFile& file)
{
    std::error_code error;
    const files::PlaceBeneath place = files::placeBeneath(file.root, file.relative, false, error);
    struct stat info;
    // Looks at the name itself, as openInRepo does, so this stamp can be compared with one taken
    // from the open file.
    if (error || ::fstatat(place.folder.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return stampOf(info);
}

std::optional<FileStamp> readFileStamp(const std::filesystem::path& file)
{
    struct stat info;
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return stampOf(info);
}

bool isGone(const std::filesystem::path& file)
{
    struct stat info;
    // stat follows links, so a link whose target is missing counts as gone too. errno means
    // something only after the failed call, hence the order of the tests.
    return ::stat(file.c_str(), &info) != 0 && errno == ENOENT;
}

std::optional<DiskBytes> readDiskBytes(const std::filesystem::path& file, QString* refusal)
{
    struct stat info;
    std::error_code error;
    const files::FileDescriptor opened = files::openRegularFile(file, info, error);
    return bytesOf(opened, info, error, file, refusal);
}

std::optional<DiskBytes> readDiskBytes(const RepoFile& file, QString* refusal)
{
    struct stat info;
    std::error_code error;
    const files::FileDescriptor opened = openInRepo(file, info, error);
    // An unset error has the system category, so success does not enter here.
    if (error.category() == files::confinementCategory() && refusal) {
        *refusal = QString::fromStdString(files::describeRefusal(error, file.relative.string()));
    }
    // The joined path only names the file in a message; the bytes come from the descriptor.
    return bytesOf(opened, info, error, file.root / file.relative, refusal);
}

QString describeReadOutside(const QString& shown)
{
    return QString::fromStdString(files::describeRefusal(files::Confinement::leadsOutside, shown.toStdString()));
}

bool holdsText(const DiskBytes& disk, const QString& text)
{
    // Compared as they stand: decoding a megabyte first cost 2-3 ms.
    return QAnyStringView(QUtf8StringView(disk.bytes)) == QAnyStringView(text);
}

std::optional<DiskText> readDiskText(const std::filesystem::path& file, QString* refusal)
{
    const std::optional<DiskBytes> read = readDiskBytes(file, refusal);
    if (!read) return std::nullopt;
    return decoded(*read);
}

std::optional<DiskText> readDiskText(const RepoFile& file, QString* refusal)
{
    const std::optional<DiskBytes> read = readDiskBytes(file, refusal);
    if (!read) return std::nullopt;
    return decoded(*read);
}

RepoWrite writeRepoFile(const RepoFile& file, std::string_view bytes, const std::optional<FileStamp>& expected,
                        const std::function<void()>& beforeLastLook)
{
    std::error_code error;
    const files::PlaceBeneath place = files::placeBeneath(file.root, file.relative, true, error);
    if (error) throw std::filesystem::filesystem_error("cannot write the file", file.root / file.relative, error);
    // Tells the callback's own refusal from a real write failure, since both reach the catch as
    // filesystem_error.
    bool changed = false;
    try {
        files::replaceAtomicallyAt(place, bytes, [&] {
            if (beforeLastLook) beforeLastLook();
            struct stat info;
            const bool present = ::fstatat(place.folder.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
            // Absence is compared too: with nothing expected and a file now there, it has changed;
            // with nothing expected and nothing there, the write goes on.
            changed = (present ? std::optional(stampOf(info)) : std::nullopt) != expected;
            // The code only stops the replacement; the catch below turns it into changedMeanwhile,
            // so the caller does not see it.
            return changed ? std::make_error_code(std::errc::resource_unavailable_try_again) : std::error_code();
        });
    } catch (const std::filesystem::filesystem_error&) {
        if (changed) return RepoWrite::changedMeanwhile;
        throw;
    }
    return RepoWrite::written;
}

std::unique_ptr<QFile> openRegularFile(const std::filesystem::path& file, QString* failure)
{
    struct stat info;
    std::error_code error;
    files::FileDescriptor opened = files::openRegularFile(file, info, error);
    auto device = std::make_unique<QFile>();
    if (!error && !device->open(opened.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // open() answers only true or false, so a general code stands in for the reason.
        error = std::make_error_code(std::errc::io_error);
    }
    if (error) {
        // Unlike bytesOf, this describes system failures as well, such as a missing file.
        describe(file, error, failure);
        return nullptr;
    }
    // From here the QFile closes the descriptor. Releasing it earlier would leak it when open()
    // fails; not releasing it would close it twice.
    opened.release();
    return device;
}

}  // namespace agendo::ui
