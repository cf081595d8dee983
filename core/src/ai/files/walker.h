// Walks a folder of the repo the way the assistant's tools see it: the
// .gitignore and .ignore files of every folder from the repo root down, and
// the repo's .git/info/exclude, are honoured; entries named ".git" are left
// out. A symbolic link is never walked into: one whose real target lies
// inside the repo is reported as what it points to, any other is skipped, so
// no walk leaves the repo or loops. Each real folder is entered once, which
// also ends loops made with bind mounts.
#pragma once

#include "ai/files/ignore_rules.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

namespace agendo::ai {

namespace fs = std::filesystem;

struct WalkEntry {
    fs::path path;
    bool is_dir = false;
    std::size_t depth = 1;  // 1 for the children of the walked folder
};

struct WalkOptions {
    fs::path root;    // the canonical repo root
    fs::path folder;  // a real folder at or below the root
    std::optional<std::size_t> max_depth;  // none: no limit
    // Files must match it, as a path relative to `folder`; folders are still entered.
    const IgnorePattern* include = nullptr;
};

// Calls `visit` for each entry that isn't ignored, folders before their
// contents, names in byte order within a folder; `visit` returns false to end
// the walk. Unreadable folders and entries are passed over.
void walk(const WalkOptions& options, const std::function<bool(const WalkEntry&)>& visit);

}  // namespace agendo::ai
