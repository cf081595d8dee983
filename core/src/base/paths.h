// Repo-relative paths: lexical resolution and real-path containment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace agendo::util {

namespace fs = std::filesystem;

// Repo-relative "/"-separated text of `path` under `root`, names as their bytes.
std::string rel(const fs::path& root, const fs::path& path);

// Throws Invalid when `text`, a path or name passed in, holds a NUL byte: the
// system calls would see it cut short there and act on another file.
void refuse_nul(std::string_view text);

// `root` joined with a repo-relative path; throws Invalid for ".." or an
// absolute path, and as `refuse_nul`.
fs::path resolve(const fs::path& root, std::string_view rel_path);

// As `resolve`, and also refuses a path whose real location (symbolic links
// followed, as far as it exists) leaves the root, with the sentence of
// `scrivlet::files::describeRefusal` for `link_refusal`. For paths chosen by
// anything other than the user's own hand: the AI model, front matter, links,
// the preview.
fs::path resolve_inside(const fs::path& root, std::string_view rel_path);

// Why `path`, below `root` by its spelling, leaves it once its links are
// followed, as a `scrivlet::files::Confinement` (a link out, a link to
// nothing, too many links); none when it stays.
std::error_code link_refusal(const fs::path& root, const fs::path& path);

// Where `path` really is, links followed as far as it exists, when that lies
// under `root`; none when it leaves it or can't be shown to stay (a dangling
// link or a loop on the way, ".." below the part that exists). Io when `root`
// can't be found.
std::optional<fs::path> real_location_inside(const fs::path& root, const fs::path& path);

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

}  // namespace agendo::util
