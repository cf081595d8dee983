#include "model/disk_file.h"

#include "regular_file.h"

#include <QStringDecoder>

#include <string>

namespace agendo::ui {

std::optional<FileStamp> readFileStamp(const std::filesystem::path& file)
{
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(file, error);
    if (error) return std::nullopt;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    return FileStamp{modified, size};
}

namespace {

namespace files = scrivlet::files;

void describe(const std::filesystem::path& file, std::error_code error, QString* failure)
{
    if (failure) *failure = QString::fromStdString(files::describeReadFailure(file.string(), error));
}

}  // namespace

std::optional<DiskText> readDiskText(const std::filesystem::path& file, QString* refusal)
{
    // The stamp is taken before the bytes: a write in between then shows as a newer stamp later.
    std::optional<FileStamp> stamp = readFileStamp(file);
    std::string bytes;
    if (const std::error_code error = files::readRegularFile(file, bytes)) {
        if (error.category() == files::readRefusalCategory()) describe(file, error, refusal);
        return std::nullopt;
    }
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
