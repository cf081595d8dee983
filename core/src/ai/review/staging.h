// The assistant's proposed changes, held until the user reviews them: the
// whole proposed text of each file, keyed by repo path, with the text the file
// had when it was first proposed. Nothing here writes to the repo. The session
// guards a `Staging` with its state lock; it has no lock of its own.
#pragma once

#include "ai/records.h"
#include "model/model.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo {

namespace fs = std::filesystem;

// Where a proposed new item is to be created.
struct NewItemPlace {
    std::string folder;  // the repo-relative agendo folder chosen for it
    ItemType item_type = ItemType::Feature;

    bool operator==(const NewItemPlace&) const = default;
};

struct Staged {
    std::string proposed;                 // the latest proposal replaces the earlier one
    std::optional<std::string> original;  // the text when first proposed; none for a new file
    std::optional<NewItemPlace> new_item;

    bool operator==(const Staged&) const = default;
};

// A staged entry that changes its original text, as a review lists it.
struct StagedChange {
    const std::string& path;
    const Staged& entry;
    bool changed_on_disk = false;  // see `Staging::review`
};

class Staging {
public:
    // Stages `text` for the existing file `path` (repo-relative, "/"-separated)
    // unless the change rules refuse it against the file's first-proposed text;
    // returns the refusal and leaves the staging as it was.
    std::optional<std::string> propose(const fs::path& root, const std::string& path, std::string text);

    // Stages a new item at `path`, replacing whatever was staged there. The
    // caller has checked the text.
    void propose_new_item(const std::string& path, NewItemPlace place, std::string text);

    // The staged proposal, else the file's text on disk; none when neither exists.
    std::optional<std::string> current_text(const fs::path& root, const std::string& path) const;

    // One file review per entry that changes its original text, in path order.
    // Reads every staged file once to tell whether it changed on disk since it
    // was first proposed; for a file that had no text then, anything at its
    // path now counts as such a change.
    Review review(const fs::path& root) const;
    // The files of `review` without their hunks. Valid until the staging changes.
    std::vector<StagedChange> changes(const fs::path& root) const;

    // No entry changes its original text.
    bool is_empty() const;

    // Takes back entries that an apply didn't get to write, keeping any entry
    // staged at the same path meanwhile.
    void restore(Staging&& unwritten);

    // Paths in byte order.
    const std::map<std::string, Staged>& entries() const { return entries_; }
    std::map<std::string, Staged>& entries() { return entries_; }

private:
    std::map<std::string, Staged> entries_;
};

}  // namespace agendo
