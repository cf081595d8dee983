/*
 * Keeps proposed file texts in memory, so later reads see a proposal in place of the file on disk.
 * The first proposal for a path also captures the text on disk, and later ones replace the
 * proposed text only.
 */
#include "ai/session/staging.h"

#include "ai/review/change_rules.h"
#include "base/files.h"

namespace agendo::ai {

namespace {

std::optional<std::string> disk_text(const std::filesystem::path& root, const std::string& rel)
{
    // A failed read counts as no text, so a missing file and an unreadable one look the same to
    // callers.
    try {
        return util::read(root / rel);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> Staging::propose(const std::filesystem::path& root, const std::string& rel,
                                            const std::string& text)
{
    const auto existing = entries_.find(rel);
    const auto original = existing != entries_.end() ? existing->second.original : disk_text(root, rel);
    // Checked before the map is touched, so a refused change leaves any earlier proposal as it
    // was.
    if (auto refusal = staging::check_change(original, text)) return refusal;
    if (existing != entries_.end()) {
        existing->second.proposed = text;
    } else {
        entries_.emplace(rel, Staged{text, original, std::nullopt});
    }
    return std::nullopt;
}

void Staging::propose_new_item(const std::string& rel, NewItemInfo info, std::string text)
{
    entries_.insert_or_assign(rel, Staged{std::move(text), std::nullopt, std::move(info)});
}

std::optional<std::string> Staging::current_text(const std::filesystem::path& root, const std::string& rel) const
{
    if (const auto* staged = find(rel)) return staged->proposed;
    return disk_text(root, rel);
}

const Staged* Staging::find(const std::string& rel) const
{
    const auto found = entries_.find(rel);
    return found == entries_.end() ? nullptr : &found->second;
}

}  // namespace agendo::ai
