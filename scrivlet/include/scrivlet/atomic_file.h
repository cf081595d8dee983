// Whole-file writes that never leave a partial file under the target's name. The toolkit may
// not link the core, so this is the core's atomic write over again: the same steps, the same
// temporary names and the same guarantees, held to the same tests. One difference: a missing
// parent folder is an error here, not made, since the toolkit's callers create their folders
// themselves and count on a write into a vanished one failing.
#pragma once

#include <QByteArray>

#include <filesystem>

#pragma GCC visibility push(default)

namespace scrivlet {

// Replaces `target` atomically: a unique hidden ".<name>.<16 hex digits>.agendo-tmp" sibling,
// created exclusively with the permissions any new file gets (0666 less the umask), written,
// flushed, renamed over the target, then the folder flushed. On failure the target is
// untouched, no temporary remains, and the std::filesystem::filesystem_error thrown names the
// path that failed: the temporary (a missing folder among others) or the target
// (invalid_argument for a path without a parent folder).
void writeFileAtomically(const std::filesystem::path& target, const QByteArray& bytes);

}  // namespace scrivlet

#pragma GCC visibility pop
