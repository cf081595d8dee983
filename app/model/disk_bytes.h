// A file's bytes as they stand on disk, for comparing them with a text
// without decoding them.
#pragma once

#include "model/disk_file.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <string>

namespace agendo::ui {

struct DiskBytes {
    std::string bytes;
    // The open file's stamp, taken before its bytes were read.
    FileStamp stamp;
};

// Nothing, and `refusal` as for readDiskText, when the file cannot be read.
std::optional<DiskBytes> readDiskBytes(const std::filesystem::path& file, QString* refusal = nullptr);
// The same, reached within the repo: nothing too when it leads out.
std::optional<DiskBytes> readDiskBytes(const RepoFile& file, QString* refusal = nullptr);
// The bytes are `text` written as UTF-8.
bool holdsText(const DiskBytes& disk, const QString& text);

}  // namespace agendo::ui
