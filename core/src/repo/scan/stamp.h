// What identifies one state of a file or folder for the repo's caches: its
// device, inode, size, and modification and status-change times in
// nanoseconds. A kept answer is used only while all of them still match.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <ctime>

namespace agendo::scan {

struct Stamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    Stamp() = default;
    explicit Stamp(const struct stat& info)
        : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified_ns(nanoseconds(info.st_mtim)),
          changed_ns(nanoseconds(info.st_ctim))
    {
    }

    // As with git's index, what was read within two seconds of the modification
    // time isn't kept: on a file system whose clock is coarse, a second change
    // in the same tick would leave every field equal.
    bool settled() const
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return nanoseconds(now) - modified_ns >= 2'000'000'000;
    }

    bool operator==(const Stamp&) const = default;

private:
    static std::int64_t nanoseconds(const timespec& time) { return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }
};

}  // namespace agendo::scan
