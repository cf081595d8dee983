// An attachment opened once: its size comes from the open file, so what is
// checked is what is read, and reads never go past a limit.
#pragma once

#include "file_descriptor.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace agendo::ai {

struct OpenedFile {
    scrivlet::files::FileDescriptor fd;
    std::uint64_t size = 0;
};

// Opens a regular file for reading without waiting on a pipe; throws
// std::system_error for a missing or unreadable file or one that isn't regular.
OpenedFile open_attachment(const std::filesystem::path& path);

// At most `limit` bytes from the file's current position; throws std::system_error.
std::string read_up_to(const scrivlet::files::FileDescriptor& fd, std::size_t limit);

}  // namespace agendo::ai
