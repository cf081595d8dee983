// Reading a user's file whole without ever waiting on what only looks like one.
// A name may stand for a pipe, whose open waits for a writer, or for a device
// such as /dev/zero, which never ends: the file is opened without blocking,
// examined after the open (a name examined before could be swapped meanwhile),
// and read only when it is a regular file, at most up to a bound.
//
// Plain C++, without Qt, so that the core and the application read with it alike.
#pragma once

#include "file_descriptor.h"

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace scrivlet::files {

// The largest file read whole: 256 MiB. Far above any document the editor
// handles well, it keeps a runaway file from taking all memory.
inline constexpr std::size_t maxFileBytes = std::size_t(256) << 20;

// Why a file was refused, beside the system's own errors.
enum class ReadRefusal { notRegularFile = 1, tooLarge };
const std::error_category& readRefusalCategory();
inline std::error_code make_error_code(ReadRefusal refusal) { return {int(refusal), readRefusalCategory()}; }

// `path` opened for reading; a pipe or a terminal never holds the open. The
// descriptor reads without blocking; the caller checks what it opened.
FileDescriptor openForReading(const std::filesystem::path& path);

// Whether the open `file` is a regular file of at most `limit` bytes as it
// stands: EISDIR for a folder, notRegularFile, tooLarge or the system's error
// otherwise. Fills `info`.
std::error_code examine(const FileDescriptor& file, struct stat& info, std::size_t limit = maxFileBytes);

// `path` opened for reading when `examine` passes it (`info` filled); otherwise
// closed, with `error` saying why.
FileDescriptor openRegularFile(const std::filesystem::path& path, struct stat& info, std::error_code& error,
                               std::size_t limit = maxFileBytes);

// At most `limit` bytes of `file`, whose status is `info`, until end of file.
// With `endsAtSize` a file that reaches its size ends there, without a last
// read: for regular files, which the system replaces by renaming, so an open
// one never grows.
std::error_code readUpTo(const FileDescriptor& file, const struct stat& info, std::size_t limit, std::string& out,
                         bool endsAtSize = false);

// The whole of the regular file `path`: the errors of `openRegularFile`, or
// tooLarge when it grew past `limit` while read.
std::error_code readRegularFile(const std::filesystem::path& path, std::string& out, std::size_t limit = maxFileBytes);

// A read's failure as a sentence naming `shownPath`: "<path> is not a regular
// file", "<path> is larger than 256 MiB" (the `limit`), or "<path>: <system's message>".
std::string describeReadFailure(std::string_view shownPath, std::error_code error, std::size_t limit = maxFileBytes);

}  // namespace scrivlet::files

template <>
struct std::is_error_code_enum<scrivlet::files::ReadRefusal> : std::true_type {};
