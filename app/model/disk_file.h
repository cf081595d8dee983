// What the document knows of its file on disk: the stamp that tells a possible
// change, and the text with a note of whether decoding lost bytes.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace agendo::ui {

// Any difference counts as a possible change: tools that restore dates
// (cp -p, tar, rsync -t) can move a date backwards, and two writes can land
// within the same second.
struct FileStamp {
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

// Nothing when the file cannot be examined (for instance it is gone).
std::optional<FileStamp> readFileStamp(const std::filesystem::path& file);

struct DiskText {
    QString text;
    // The bytes were not valid UTF-8: writing the text back would replace them.
    bool lossy = false;
    // Taken before the bytes were read, so a write landing meanwhile shows as
    // a newer stamp later rather than hiding behind this one. Nothing when the
    // text did not come from the file.
    std::optional<FileStamp> stamp;
};

// Nothing when the file cannot be read.
std::optional<DiskText> readDiskText(const std::filesystem::path& file);

}  // namespace agendo::ui
