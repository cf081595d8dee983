// Which Markdown files of a repo are specs rather than items.
#pragma once

#include <filesystem>

namespace agendo::planning {

namespace fs = std::filesystem;

// `path` (absolute) is named spec.md in any ASCII case and lies in no agendo
// folder of the repo at `root`; whether it exists isn't checked. Scans the repo.
bool is_spec_path(const fs::path& root, const fs::path& path);

}  // namespace agendo::planning
