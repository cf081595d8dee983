// Attachments of items and specs: the files under `images/` and
// `attachments/` of a base folder (an item folder or a spec's assets folder).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace agendo::attachments {

namespace fs = std::filesystem;

// Every regular file under `images/` and `attachments/` of `base`, at any
// depth, as "/"-separated paths relative to `base` in byte order. Hidden
// names are skipped, and so are names that aren't valid UTF-8 (a front-matter
// list can't name them). Symbolic links are followed only while their target
// stays inside `base`; each real folder is walked once, so link cycles end.
// Folders that can't be read contribute nothing.
std::vector<std::string> files_on_disk(const fs::path& base);

}  // namespace agendo::attachments
