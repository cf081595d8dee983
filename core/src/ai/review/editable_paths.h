// Where the assistant may write: a path the model gives is confined to the
// repo, and only items in agendo folders and spec.md files are editable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace agendo::staging {

namespace fs = std::filesystem;

// The absolute path inside the repo at `root` that the model's `path` names;
// white space trimmed, "\" read as "/", leading "./" dropped, "" and "." the
// root. The path need not exist. Throws Invalid for an absolute path, a ".."
// or a symlink that leads out of the repo; Io when the existing part of the
// path can't be canonicalised.
fs::path resolve_in_repo(const fs::path& root, std::string_view path);

struct EditCheck {
    std::string rel;                     // the repo-relative path
    std::optional<std::string> refusal;  // why it can't be edited; none when it can
};

// Whether the assistant may change the file at `path` (from `resolve_in_repo`).
// Scans the repo when the file is neither refused by its name nor a spec.
EditCheck check_editable(const fs::path& root, const fs::path& path);

}  // namespace agendo::staging
