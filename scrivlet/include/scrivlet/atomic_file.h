// Whole-file writes that never leave a partial file under the target's name: the atomic write
// the core uses too (src/files/atomic_write.h). Unlike the core's, it makes no missing parent
// folder: the toolkit's callers create their folders themselves and count on a write into a
// vanished one failing.
#pragma once

#include <QByteArray>

#include <filesystem>
#include <functional>

#pragma GCC visibility push(default)

namespace scrivlet {

// Replaces `target` atomically through a unique hidden ".<name>.<16 hex digits>.agendo-tmp"
// sibling. The new file keeps the replaced one's permissions (and owner where the process
// may); through a symbolic link the file it leads to is replaced and the link stays (a
// dangling one fails); other hard links keep the old bytes. On failure the target is
// untouched, no temporary remains, and the
// std::filesystem::filesystem_error thrown names the path that failed: the folder when it
// can't be opened (a missing one among others), the temporary, or the target
// (invalid_argument for a path without a parent folder).
void writeFileAtomically(const std::filesystem::path& target, const QByteArray& bytes);

}  // namespace scrivlet

#pragma GCC visibility pop
