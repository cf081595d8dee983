// Whole-file writes that never leave a partial file under the target's name: the
// bytes go to a unique hidden ".<name>.<16 hex digits>.agendo-tmp" sibling,
// created exclusively, written and flushed, and only then moved into place; the
// folder is flushed after that. Failures throw std::filesystem::filesystem_error
// naming the path that failed, and leave no temporary behind.
//
// Plain C++, without Qt (ICU's UTF-8 macros are header-only), so that the core,
// which may not link Qt, writes its files with it too.
#pragma once

#include "file_descriptor.h"

#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace scrivlet::files {

// `name` has the form of the temporary files these writes make: hidden, and
// ending in ".agendo-tmp". One older than an hour was left by a killed writer.
bool isTemporaryName(std::string_view name);

// Writes all of `bytes` to `file`, going on after interrupted writes.
std::error_code writeAll(const FileDescriptor& file, std::string_view bytes);

// A new temporary sibling of `target` holding `bytes`, flushed and closed, with
// the permissions any new file gets (0666 less the umask). On failure it is
// removed and the error names it (a missing folder among others).
std::filesystem::path writeTemporary(const std::filesystem::path& target, std::string_view bytes);

// Makes a rename in `folder` durable. Some file systems refuse to flush a
// folder; the file is in place by then, so a failure here changes nothing.
void flushFolder(const std::filesystem::path& folder);

// Replaces `target` atomically: `writeTemporary`, renamed over the target, then
// `flushFolder`. The new file keeps the replaced one's permission bits, and its
// owner where the process may. A symbolic link stays: the file it leads to is
// replaced, from beside it (a dangling link fails). Another hard link to the
// replaced file keeps the old bytes. Missing folders are not made. On failure
// the target is untouched; the error names the temporary, or the target when
// the rename failed (invalid_argument for a path without a parent folder).
void replaceAtomically(const std::filesystem::path& target, std::string_view bytes);
// Writes `bytes` under the first name `nextTarget` offers that is still free, never replacing a
// file: the temporary is written once beside the first name and renamed without replacing; a
// name taken meanwhile (EEXIST) asks `nextTarget` for another, at most `attempts` times. Returns
// the name written. On failure nothing is left behind.
std::filesystem::path placeWithoutReplacing(const std::function<std::filesystem::path()>& nextTarget,
                                            std::string_view bytes, int attempts);

}  // namespace scrivlet::files
