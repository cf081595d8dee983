// Planning rules that span the repo: which Markdown files are specs rather
// than items, and which type folder a new item goes in.
#pragma once

#include "model/model.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace agendo::planning {

namespace fs = std::filesystem;

// `path` (absolute) is named spec.md in any ASCII case and lies in no agendo
// folder of the repo at `root`; whether it exists isn't checked. Scans the repo.
bool is_spec_path(const fs::path& root, const fs::path& path);

// The type folder for a new item of `type`, inside the nearest plans folder
// above `selection` (a repo-relative file or folder; "/" trimmed from its
// ends): each folder's own ".plans" directory, else its legacy agendo folder
// "plans" (exactly so spelt), walking up to the top of the repo. A selection
// that leads out of the repo counts as none. Never fails; scans the repo only
// when a legacy "plans" folder has to be told from an ordinary one.
NewItemTarget target_for_new(const fs::path& root, std::optional<std::string_view> selection, ItemType type);

}  // namespace agendo::planning
