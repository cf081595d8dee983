// Reading and writing files: atomic replacement, free names, reads bounded to the repo.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace agendo::util {

namespace fs = std::filesystem;

// Replaces `path` atomically: a unique hidden `.<name>.….agendo-tmp` sibling,
// flushed, renamed over the target, then the folder flushed. On failure the
// target is untouched and no temporary file remains. Creates missing parents.
void write_atomic(const fs::path& path, std::string_view bytes);

// The whole file as UTF-8 text; throws Io when missing, unreadable or not UTF-8.
std::string read(const fs::path& path);

// At most `limit` bytes, cut before the first incomplete or invalid UTF-8
// character; none when the file can't be opened or read.
std::optional<std::string> read_prefix(const fs::path& path, std::size_t limit);

// `name` in `dir`, or the first free "stem-N.ext" for N = 2, 3, …
fs::path unique_path(const fs::path& dir, std::string_view name);

// Moves `from` to `name` in `dir`, or to its first free numbered name, never
// replacing anything: a name taken meanwhile (a dangling link too) moves on to
// the next. Returns the new path; throws Io with the path it couldn't take.
fs::path move_to_free_name(const fs::path& from, const fs::path& dir, std::string_view name);
// The same, reporting a failure in `error` instead; the result is then the path it couldn't take.
fs::path move_to_free_name(const fs::path& from, const fs::path& dir, std::string_view name, std::error_code& error);

// Makes the folder `name`, or its first free numbered name, in `dir` (and the
// missing parents of `dir`), never taking a name that exists. Returns the new
// folder; throws Io with the path it couldn't make.
fs::path create_free_folder(const fs::path& dir, std::string_view name);

// Writes `bytes` as a new file named `name`, or its first free numbered name, in
// the existing folder `dir`: into a unique hidden `.<name>.….agendo-tmp` sibling,
// flushed, then moved into place with `move_to_free_name`, so no reader sees a
// partial file. On failure the temporary is removed; throws Io.
fs::path write_new(const fs::path& dir, std::string_view name, std::string_view bytes);

// At most `limit` bytes of `path` when it is a regular file that stays under
// `real_root`, as `is_regular_file_inside` says; none otherwise or when it
// can't be read. Never waits on a pipe. The bytes aren't checked for UTF-8.
std::optional<std::string> read_regular_inside(const fs::path& real_root, const fs::path& path, std::size_t limit);

}  // namespace agendo::util
