// Whole-file writes that never leave a partial file under the target's name. The toolkit may
// not link the core, so this is the core's atomic write over again: the same steps, the same
// temporary names and the same guarantees, held to the same tests.
#pragma once

#include <filesystem>
#include <string_view>

namespace scrivlet {

// Replaces `target` atomically: a unique hidden ".<name>.<16 hex digits>.agendo-tmp" sibling,
// created exclusively with the permissions any new file gets (0666 less the umask), written,
// flushed, renamed over the target, then the folder flushed. Creates missing parent folders.
// On failure the target is untouched, no temporary remains, and the
// std::filesystem::filesystem_error thrown names the path that failed: the parent folder, the
// temporary or the target (invalid_argument for a path without a parent folder).
void writeFileAtomically(const std::filesystem::path& target, std::string_view bytes);

}  // namespace scrivlet
