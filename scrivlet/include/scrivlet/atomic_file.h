// Whole-file writes that never leave a partial file under the target's name: the atomic write
// the core uses too (src/files/atomic_write.h). Unlike the core's, it makes no missing parent
// folder: the toolkit's callers create their folders themselves and count on a write into a
// vanished one failing.
#pragma once

#include <QByteArray>

#include <filesystem>

#pragma GCC visibility push(default)

namespace scrivlet {

// Replaces `target` atomically through a unique hidden ".<name>.<16 hex digits>.agendo-tmp"
// sibling. On failure the target is untouched, no temporary remains, and the
// std::filesystem::filesystem_error thrown names the path that failed: the temporary (a
// missing folder among others) or the target (invalid_argument for a path without a parent
// folder).
void writeFileAtomically(const std::filesystem::path& target, const QByteArray& bytes);

}  // namespace scrivlet

#pragma GCC visibility pop
