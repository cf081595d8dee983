// Files dated back, old enough for every cache to keep what it reads: only
// their status-change times tell that they were just written.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

namespace agendo::test {

inline void date_back(const std::filesystem::path& path)
{
    const timespec may_2024{1714521600, 0};
    const timespec times[2] = {may_2024, may_2024};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// `root` and everything below it.
inline void date_back_tree(const std::filesystem::path& root)
{
    date_back(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) date_back(entry.path());
}

}  // namespace agendo::test
