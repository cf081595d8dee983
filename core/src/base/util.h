// Small file and text routines used throughout the core.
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
// The n-th name that `unique_path` tries: `name` itself for n = 1, else "stem-n.ext".
std::string numbered_name(std::string_view name, std::uint64_t n);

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

std::string safe_file_name(std::string_view name);
std::string slug(std::string_view text, std::size_t max_bytes);

// YYYY-MM-DD, or the 10-byte value of AGENDO_TODAY.
std::string today();

// Seeded by AGENDO_SCOUTRY_ID_SEED (SplitMix64, per-thread draw counter), else unpredictable.
std::uint64_t random_u64();

// Always unpredictable, whatever the seed says: temporary names drawn from a
// seeded sequence would collide between threads and shift the ids a test expects.
std::uint64_t unseeded_random_u64();

// Repo-relative "/"-separated text of `path` under `root`, names as their bytes.
std::string rel(const fs::path& root, const fs::path& path);

// `root` joined with a repo-relative path; throws Invalid for ".." or an absolute path.
fs::path resolve(const fs::path& root, std::string_view rel_path);

// As `resolve`, and also refuses a path whose real location (symbolic links
// followed, as far as it exists) leaves the root. For paths chosen by anything
// other than the user's own hand: the AI model, front matter, links, the preview.
fs::path resolve_inside(const fs::path& root, std::string_view rel_path);

// The real location of `path` (symbolic links followed) lies under `real_root`,
// a canonical path. False when it can't be found: missing, a dangling link, a loop.
bool real_path_inside(const fs::path& real_root, const fs::path& path);

// `path` is a regular file that stays under `real_root` (a canonical path): a
// symbolic link counts only when its real target lies there. Dangling links,
// link loops, devices and pipes don't. Only the last component is looked at:
// the folders on the way are the caller's (walks reach them through real
// folders only). For files a walk reads on its own accord, so that a cloned
// repo can't make it read from elsewhere or hang.
bool is_regular_file_inside(const fs::path& real_root, const fs::path& path);

// At most `limit` bytes of `path` when it is a regular file that stays under
// `real_root`, as `is_regular_file_inside` says; none otherwise or when it
// can't be read. Never waits on a pipe. The bytes aren't checked for UTF-8.
std::optional<std::string> read_regular_inside(const fs::path& real_root, const fs::path& path, std::size_t limit);

// Directories that scans and item walks skip.
bool is_ignored_dir(std::string_view name);

// A file name split at its last dot: "a.tar.gz" → {"a.tar", ".gz"}, "a." → {"a", "."};
// a name without a dot, or whose only dot leads (".env"), is all stem.
struct NameParts {
    std::string_view stem;
    std::string_view extension;  // with its dot, or empty
};
NameParts split_extension(std::string_view name);

}  // namespace agendo::util
