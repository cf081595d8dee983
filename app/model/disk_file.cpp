#include "model/disk_file.h"

#include <QFile>
#include <QStringDecoder>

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

std::optional<DiskText> readDiskText(const std::filesystem::path& file)
{
    std::optional<FileStamp> stamp = readFileStamp(file);
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) return std::nullopt;
    // A byte-order mark stays in the text, so that saving writes it back.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    DiskText result;
    result.text = decoder.decode(bytes);
    result.lossy = decoder.hasError();
    result.stamp = stamp;
    return result;
}

}  // namespace agendo::ui
