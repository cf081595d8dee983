// A new item folder and its README.md, made inside the repo and never over anything.
#pragma once

#include "place_beneath.h"

#include <sys/stat.h>

#include <filesystem>
#include <string_view>

namespace agendo::items {

namespace fs = std::filesystem;

// Writes `text` as README.md of a new item folder named `dir_name`, or its
// first free numbered name, in `parent`, a folder of the repo at `root`; the
// folder is taken exclusively and the file published whole without replacing,
// so nothing that appears there meanwhile is written over. `parent` is reached
// from the root and held (`util::folder_inside`), so both are made in it
// whatever its path leads to meanwhile. With `like`, the file takes its
// permission bits and both take its owner where the process may, and the
// folder lets through no one who can't read it. Returns the file; Io when
// either can't be made, Invalid when `parent` leads out of the repo.
fs::path write_item_folder(const fs::path& root, const fs::path& parent, std::string_view dir_name,
                           std::string_view text, const struct stat* like = nullptr);
// The same in the folder `held`, reached from the repo as `parent`.
fs::path write_item_folder_at(const scrivlet::files::PlaceBeneath& held, const fs::path& parent,
                              std::string_view dir_name, std::string_view text, const struct stat* like = nullptr);

}  // namespace agendo::items
