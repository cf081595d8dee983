// Which type folder a new item goes in.
#pragma once

#include "model/model.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace agendo::planning {

namespace fs = std::filesystem;

// The type folder for a new item of `type`, inside the nearest plans folder
// above `selection` (a repo-relative file or folder; "/" trimmed from its
// ends): each folder's own ".plans" directory, else its legacy agendo folder
// "plans" (exactly so spelt), walking up to the top of the repo. A selection
// that leads out of the repo counts as none. Never fails; scans the repo only
// when a legacy "plans" folder has to be told from an ordinary one.
NewItemTarget target_for_new(const fs::path& root, std::optional<std::string_view> selection, ItemType type);

}  // namespace agendo::planning
