// An owned POSIX file descriptor: every path out of a scope, thrown or not,
// closes it exactly once.
//
// Plain C++, without Qt, so that the core, which may not link Qt, owns its
// descriptors with it too.
#pragma once

#include <unistd.h>

#include <utility>

namespace scrivlet::files {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    ~FileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    // Hands the descriptor to a new owner, which closes it.
    int release() { return std::exchange(fd_, -1); }
    // Closing reports late write errors (some file systems only fail here).
    bool close() { return ::close(std::exchange(fd_, -1)) == 0; }

private:
    int fd_;
};

}  // namespace scrivlet::files
