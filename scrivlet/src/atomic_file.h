// Whole-file writes that never leave a partial file under the target's name.
#pragma once

#include <QByteArray>

#include <filesystem>

namespace scrivlet {

// Writes to a hidden, uniquely named ".agendo-tmp" sibling, flushes it to disk, renames it
// over the target and flushes the folder. On failure the target is untouched, the temporary
// is gone, and std::filesystem::filesystem_error says what failed on which path.
void writeFileAtomically(const std::filesystem::path& target, const QByteArray& bytes);

}  // namespace scrivlet
