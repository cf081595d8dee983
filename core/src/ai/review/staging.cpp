/*
 * Keeps proposed texts in memory and measures each against one fixed base: the text read from disk
 * at the first proposal for its path. A later `propose` replaces only the proposed text, so the
 * rule check, the hunks and the disk comparison keep using that base. `review` adds hunks to what
 * `changes` lists.
 */
#include "ai/review/staging.h"

#include "ai/review/change_rules.h"
#include "ai/review/hunks.h"
#include "base/error.h"
#include "base/files.h"

namespace agendo {
namespace {

// The file's text, none when it can't be read as text.
std::optional<std::string> text_on_disk(const fs::path& file)
{
    try {
        return util::read(file);
    } catch (const AgendoError&) {
        return std::nullopt;
    }
}

bool is_unchanged(const Staged& entry)
{
    // A new file has no original, and none never equals a string, so even an empty proposal for it
    // counts as a change.
    return entry.original == entry.proposed;
}

bool changed_on_disk(const fs::path& file, const Staged& entry)
{
    // A file that has since been deleted or become unreadable gives none, which differs from the
    // original and so counts as changed.
    if (entry.original) return text_on_disk(file) != entry.original;
    // A file that appeared where a new one is proposed would be overwritten.
    std::error_code error;
    // The link itself is looked up, not its target, so a dangling link also counts as something in
    // the way.
    return fs::exists(fs::symlink_status(file, error));
}

}  // namespace

std::optional<std::string> Staging::propose(const fs::path& root, const std::string& path, std::string text)
{
    const auto staged = entries_.find(path);
    const std::optional<std::string> original =
        staged != entries_.end() ? staged->second.original : text_on_disk(root / path);
    // Checked against the first text, not the previous proposal, so a series of small edits is
    // judged by its total effect.
    if (std::optional<std::string> refusal = staging::check_change(original, text)) return refusal;

    if (staged != entries_.end()) {
        staged->second.proposed = std::move(text);
    } else {
        entries_.emplace(path, Staged{std::move(text), original, std::nullopt});
    }
    return std::nullopt;
}

void Staging::propose_new_item(const std::string& path, NewItemPlace place, std::string text)
{
    entries_[path] = Staged{std::move(text), std::nullopt, std::move(place)};
}

std::optional<std::string> Staging::current_text(const fs::path& root, const std::string& path) const
{
    const auto staged = entries_.find(path);
    if (staged != entries_.end()) return staged->second.proposed;
    return text_on_disk(root / path);
}

std::vector<StagedChange> Staging::changes(const fs::path& root) const
{
    std::vector<StagedChange> out;
    for (const auto& [path, entry] : entries_) {
        // Entries put back to their original text are dropped before their file is read.
        if (!is_unchanged(entry)) out.push_back({path, entry, changed_on_disk(root / path, entry)});
    }
    return out;
}

Review Staging::review(const fs::path& root) const
{
    Review review;
    for (const StagedChange& change : changes(root)) {
        const Staged& entry = change.entry;
        const std::string_view original = entry.original ? std::string_view(*entry.original) : std::string_view();
        // Without an original the diff runs against empty text, so the whole proposal shows as
        // inserted.
        review.files.push_back({change.path, !entry.original, change.changed_on_disk,
                                staging::hunks(original, entry.proposed), entry.proposed});
    }
    return review;
}

bool Staging::is_empty() const
{
    for (const auto& [path, entry] : entries_) {
        if (!is_unchanged(entry)) return false;
    }
    return true;
}

void Staging::restore(Staging&& unwritten)
{
    // `merge` moves only the paths missing here; on a clash the newer entry stays and the old one
    // remains in `unwritten`.
    entries_.merge(unwritten.entries_);
}

}  // namespace agendo
