// The session's proposed changes, keyed by repo-relative path. Nothing here
// writes to disk: the user accepts proposals in a review first. Only touched
// under the session's state lock.
#pragma once

#include "model/model.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace agendo::ai {

struct NewItemInfo {
    std::string folder;  // the repo-relative agendo folder chosen for it
    ItemType type;
};

struct Staged {
    std::string proposed;
    std::optional<std::string> original;  // the text when first proposed; none for a new file
    std::optional<NewItemInfo> new_item;
};

class Staging {
public:
    // For an existing file: none when accepted, else the refusal of the change
    // rules. Proposals are always judged against the text the file had when
    // it was first proposed.
    std::optional<std::string> propose(const std::filesystem::path& root, const std::string& rel,
                                       const std::string& text);
    void propose_new_item(const std::string& rel, NewItemInfo info, std::string text);
    // The staged proposal, else the file's text on disk; none when neither exists.
    std::optional<std::string> current_text(const std::filesystem::path& root, const std::string& rel) const;
    const Staged* find(const std::string& rel) const;
    bool empty() const { return entries_.empty(); }
    // In byte order of their paths.
    const std::map<std::string, Staged>& entries() const { return entries_; }

private:
    std::map<std::string, Staged> entries_;
};

}  // namespace agendo::ai
