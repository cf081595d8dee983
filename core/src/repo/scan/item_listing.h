// The item list of one folder: its item files found, each read whole once,
// summarised and put in the list's fixed order.
#pragma once

#include "model/model.h"
#include "repo/scan/scan.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace agendo::listing {

namespace fs = std::filesystem;

// The items of `folder` (whose detection is `detected`) in list order, from at
// most 5,000 item files. Files that can't be read as UTF-8 text, that lead
// out of the repo, or whose paths aren't valid UTF-8 are left out. An agendo
// folder gets its counts and kind from the same reads (`scan::settle`), and
// they decide the type of items that tell none themselves. `context`, when
// given, answers which subfolders are nested agendo folders and keeps what the
// item files say.
std::vector<ItemSummary> list_folder(const fs::path& root, const fs::path& folder, scan::Detected& detected,
                                     scan::WalkContext* context = nullptr);

// The whole text of item file `md` when it is a regular file inside `root`
// (a canonical path) and reads as UTF-8; none otherwise.
std::optional<std::string> read_inside(const fs::path& root, const fs::path& md);

// Stable. Items with a valid id first: by the id's type (features, bugs,
// tasks), numbered ids before named ones, number, `created` (missing last),
// id. Then the others by lower-cased title.
void sort_items(std::vector<ItemSummary>& items);

}  // namespace agendo::listing
