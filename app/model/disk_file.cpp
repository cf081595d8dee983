#include "model/disk_file.h"
#include "model/disk_bytes.h"

#include "regular_file.h"

#include <QAnyStringView>
#include <QStringDecoder>

#include <sys/stat.h>

#include <cerrno>

#include <chrono>

#include <string>

namespace agendo::ui {

namespace {

namespace files = scrivlet::files;

std::filesystem::file_time_type fileTime(const struct timespec& time)
{
    using namespace std::chrono;
    return file_clock::from_sys(sys_time<nanoseconds>(seconds(time.tv_sec) + nanoseconds(time.tv_nsec)));
}

FileStamp stampOf(const struct stat& info)
{
    return {fileTime(info.st_mtim), fileTime(info.st_ctim), std::uintmax_t(info.st_size), std::uintmax_t(info.st_dev),
            std::uintmax_t(info.st_ino)};
}

void describe(const std::filesystem::path& file, std::error_code error, QString* failure)
{
    if (failure) *failure = QString::fromStdString(files::describeReadFailure(file.string(), error));
}

}  // namespace

std::optional<FileStamp> readFileStamp(const std::filesystem::path& file)
{
    struct stat info;
    if (::stat(file.c_str(), &info) != 0) return std::nullopt;
    return stampOf(info);
}

bool isGone(const std::filesystem::path& file)
{
    struct stat info;
    return ::stat(file.c_str(), &info) != 0 && errno == ENOENT;
}

std::optional<DiskBytes> readDiskBytes(const std::filesystem::path& file, QString* refusal)
{
    struct stat info;
    std::error_code error;
    const files::FileDescriptor opened = files::openRegularFile(file, info, error);
    DiskBytes result;
    if (!error) {
        // The stamp of the file opened, taken before its bytes: a write in between then shows as
        // a newer stamp later, and a file put in its place after the open is not taken for it.
        result.stamp = stampOf(info);
        // One byte past the bound tells a file that grew from one that fits.
        error = files::readUpTo(opened, info, files::maxFileBytes + 1, result.bytes);
    }
    if (!error && result.bytes.size() > files::maxFileBytes) error = files::ReadRefusal::tooLarge;
    if (error) {
        if (error.category() == files::readRefusalCategory()) describe(file, error, refusal);
        return std::nullopt;
    }
    return result;
}

bool holdsText(const DiskBytes& disk, const QString& text)
{
    // Compared as they stand: decoding a megabyte first cost 2-3 ms.
    return QAnyStringView(QUtf8StringView(disk.bytes)) == QAnyStringView(text);
}

std::optional<DiskText> readDiskText(const std::filesystem::path& file, QString* refusal)
{
    std::optional<DiskBytes> read = readDiskBytes(file, refusal);
    if (!read) return std::nullopt;
    const std::string& bytes = read->bytes;
    const std::optional<FileStamp> stamp = read->stamp;
    // A byte-order mark stays in the text, so that saving writes it back.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    DiskText result;
    result.text = decoder.decode(bytes);
    result.lossy = decoder.hasError();
    result.stamp = stamp;
    return result;
}

std::unique_ptr<QFile> openRegularFile(const std::filesystem::path& file, QString* failure)
{
    struct stat info;
    std::error_code error;
    files::FileDescriptor opened = files::openRegularFile(file, info, error);
    auto device = std::make_unique<QFile>();
    if (!error && !device->open(opened.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = std::make_error_code(std::errc::io_error);
    }
    if (error) {
        describe(file, error, failure);
        return nullptr;
    }
    opened.release();
    return device;
}

}  // namespace agendo::ui
