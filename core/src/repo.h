// The core's handle on one repo: nothing but its canonical root. Every call reads
// the disk anew and every write replaces a file atomically, so handles on the
// same repo never disagree. Immutable, so any thread may call it without locks.
#pragma once

#include "model.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace agendo {

class AgendoRepo {
public:
    // Throws NotFound "{} isn't a folder." when `root` names no folder, Io when it
    // can't be canonicalised. Needs no .git and doesn't look inside.
    static std::shared_ptr<AgendoRepo> open(std::string_view root);

    // The canonical root as text (invalid UTF-8 shown as U+FFFD).
    std::string root() const;
    const std::filesystem::path& root_path() const { return root_; }

    // Repo-relative paths are refused with Invalid when absolute or holding "..".
    std::string absolute(std::string_view rel_path) const;
    std::string read_text(std::string_view md_path) const;
    void write_text(std::string_view md_path, std::string_view text) const;

    bool is_git_repo() const;

    // Agent instruction files (instructions.h).
    // Whether the folder's AGENTS.md block is missing or older; false when `folder` can't be resolved.
    bool instructions_outdated(std::string_view folder) const;
    // Rewrites the folder's instruction files unless its AGENTS.md block is current
    // and its marker declares exactly `node.kind`. For item creation, with a node
    // built anew. Throws Invalid from resolving, Io from writing.
    void ensure_instructions(const FolderNode& node) const;

private:
    explicit AgendoRepo(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path root_;
};

// The nearest of `path` and its ancestors holding an entry named .git (a folder,
// or a file as in linked work trees). `path` is used as passed: not made absolute
// or resolved, and it needn't exist.
std::optional<std::string> find_repo_root(std::string_view path);

}  // namespace agendo
