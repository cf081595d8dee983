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
#include "place_beneath.h"

#include <filesystem>
#include <functional>
#include <string>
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
// removed and the error names it, or the folder when that can't be opened.
std::filesystem::path writeTemporary(const std::filesystem::path& target, std::string_view bytes);

// As `writeTemporary`, beside the name of `place` in its held folder; returns
// the temporary's name there.
std::string writeTemporaryAt(const PlaceBeneath& place, std::string_view bytes);

// Writes the bytes of a new file into `file`; an error stops the write.
using Fill = std::function<std::error_code(const FileDescriptor& file)>;
// The fill that writes `bytes`, which must outlive it, with `writeAll`.
Fill filledWith(std::string_view bytes);
// As `writeTemporaryAt`, its bytes written by `fill` (a copy, say): an error
// of `fill` removes the temporary and is thrown naming it.
std::string writeTemporaryAt(const PlaceBeneath& place, const Fill& fill);

// Makes a rename in `folder` durable. Some file systems refuse to flush a
// folder; the file is in place by then, so a failure here changes nothing.
void flushFolder(const std::filesystem::path& folder);

// Replaces `target` atomically: `writeTemporary`, renamed over the target, then
// `flushFolder`. The new file keeps the replaced one's permission bits, and its
// owner where the process may. A symbolic link stays: the file it leads to is
// replaced, from beside it (a dangling link fails). Another hard link to the
// replaced file keeps the old bytes. Missing folders are not made. On failure
// the target is untouched; the error names the folder when it can't be
// opened, the temporary, or the target when the rename failed
// (invalid_argument for a path without a parent folder).
void replaceAtomically(const std::filesystem::path& target, std::string_view bytes);

// A last look before the rename, at what is about to be replaced: an error
// stops the write there.
using LastLook = std::function<std::error_code()>;

// As `replaceAtomically`, for the name of `place` in its held folder: every
// step is taken relative to that folder, so the bytes land in it or nowhere,
// whatever happens to the path that led there meanwhile. The name itself is
// replaced (a link there too: `placeBeneath` followed it already). An error
// of `lastLook` is thrown naming the target, the temporary removed.
void replaceAtomicallyAt(const PlaceBeneath& place, std::string_view bytes, const LastLook& lastLook = {});

}  // namespace scrivlet::files
