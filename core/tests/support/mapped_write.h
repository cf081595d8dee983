// A write through a shared mapping: the file's times change, but the kernel
// sends no change notice for it, as it does for a write call.
#pragma once

#include "file_descriptor.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace agendo::test {

// Overwrites the first `old_bytes` in `file` with `new_bytes`, of the same length.
inline void write_through_mapping(const std::filesystem::path& file, std::string_view old_bytes,
                                  std::string_view new_bytes)
{
    if (old_bytes.size() != new_bytes.size()) throw std::invalid_argument("a mapping can't change a file's size");
    const scrivlet::files::FileDescriptor fd(::open(file.c_str(), O_RDWR | O_CLOEXEC));
    struct stat info;
    if (!fd.isOpen() || ::fstat(fd.get(), &info) != 0) throw std::runtime_error("can't open " + file.string());
    const auto size = std::size_t(info.st_size);
    void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
    if (mapped == MAP_FAILED) throw std::runtime_error("can't map " + file.string());
    char* bytes = static_cast<char*>(mapped);
    const std::size_t at = std::string_view(bytes, size).find(old_bytes);
    if (at != std::string_view::npos) std::memcpy(bytes + at, new_bytes.data(), new_bytes.size());
    ::munmap(mapped, size);
    if (at == std::string_view::npos) throw std::runtime_error("no such bytes in " + file.string());
}

}  // namespace agendo::test
