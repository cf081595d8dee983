/*
 * Writes the accepted part of a staged review to disk, file by file, and records each file as
 * written, skipped, conflicting or refused. `apply_review` takes the changes from the staging,
 * then `apply_file` rebuilds each text from its accepted hunks, tests it against the change rules
 * and writes it below the repo root. A set of unwritten paths shrinks as the loop goes on, so that
 * a failure leaves in the staging just the entries not dealt with yet. Folders for new items are
 * made only once the text has passed the rules.
 */
#include "ai/review/apply_review.h"

#include "ai/review/change_rules.h"
#include "ai/review/hunks.h"
#include "base/error.h"
#include "base/files.h"
#include "repo/repo.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <set>
#include <string>

namespace agendo::ai {
namespace {

// Points into `decisions`, so the result holds only while that vector stays unchanged. The first
// decision for a path wins; null means there is none.
const std::vector<std::uint32_t>* accepted_hunks(const std::vector<FileDecision>& decisions, const std::string& path)
{
    const auto decision = std::find_if(decisions.begin(), decisions.end(),
                                       [&](const FileDecision& candidate) { return candidate.path == path; });
    return decision == decisions.end() ? nullptr : &decision->accepted_hunks;
}

FolderKind kind_for(ItemType type)
{
    switch (type) {
    case ItemType::Feature: return FolderKind::Features;
    case ItemType::Bug: return FolderKind::Bugs;
    case ItemType::Task: return FolderKind::Tasks;
    }
    return FolderKind::Other;
}

// Makes the agendo folder of a new item when it is missing, setting the repo up
// first when the new-item rule says it has no plans folder.
void prepare_folder(const AgendoRepo& repo, const std::string& path, const NewItemPlace& place)
{
    const fs::path folder = repo.root_path() / place.folder;
    // With an error code, a folder that can't be examined counts as missing instead of throwing.
    std::error_code error;
    if (fs::is_directory(folder, error)) return;
    if (repo.target_folder_for_new(path, place.item_type).needs_setup) repo.initialize(std::nullopt);
    // Setting up the repo may have made this very folder, so look again before creating it.
    if (fs::is_directory(folder, error)) return;

    // `plans/bugs` gives the parent `plans`; plain `bugs` has no slash and passes no parent. The
    // last part of the folder name comes from the type instead, so the two must agree.
    const std::size_t slash = place.folder.rfind('/');
    std::optional<std::string_view> parent;
    if (slash != std::string::npos) parent = std::string_view(place.folder).substr(0, slash);
    repo.create_folder(parent, type_folder_name(place.item_type), kind_for(place.item_type));
}

void apply_file(const AgendoRepo& repo, const StagedChange& file, const std::vector<FileDecision>& decisions,
                ApplyResult& result)
{
    const Staged& entry = file.entry;
    const std::vector<std::uint32_t>* accepted = accepted_hunks(decisions, file.path);
    // Tested before the conflict check, so a file the user turned down is reported as skipped even
    // if it changed on disk.
    if (!accepted || accepted->empty()) {
        result.skipped.push_back(file.path);
        return;
    }
    if (file.changed_on_disk) {
        result.conflicts.push_back(file.path);
        return;
    }
    // A new file has no old text to fall back on, so accepting any one hunk takes the whole
    // proposal.
    const std::string text =
        entry.original ? staging::apply_hunks(*entry.original, entry.proposed, *accepted) : entry.proposed;
    // An absent original never equals a text, so a new file goes on from here even when it is
    // empty.
    if (entry.original == text) {
        result.skipped.push_back(file.path);
        return;
    }
    if (std::optional<std::string> reason = staging::check_accepted(entry.original, text)) {
        result.refused.push_back({file.path, std::move(*reason)});
        return;
    }
    // Stands outside the `try` below, so even an Invalid error from making the folder ends the
    // whole run instead of counting as a refusal.
    if (entry.new_item) prepare_folder(repo, file.path, *entry.new_item);
    try {
        util::write_atomic_inside(repo.root_path(), repo.root_path() / file.path, text);
    } catch (const AgendoError& error) {
        // A folder on the path swapped for a link out of the repo since the edit was staged.
        if (error.kind() != AgendoError::Kind::Invalid) throw;
        result.refused.push_back({file.path, error.msg()});
        return;
    }
    if (entry.new_item) result.created_items.push_back(file.path);
    result.written.push_back(file.path);
}

void keep_unwritten(Staging& taken, const std::set<std::string>& unwritten)
{
    std::erase_if(taken.entries(), [&](const auto& entry) { return !unwritten.contains(entry.first); });
}

// The user must learn that part of the review is on disk already: those
// files are out of the staging and the next review no longer shows them.
std::string with_written(std::string_view message, const std::vector<std::string>& written)
{
    // Both `No space` and `No space.` become `No space. Written before the failure: a.md.`, with a
    // single full stop.
    const bool ends_sentence = !message.empty() && message.back() == '.';
    return fmt::format("{}{} Written before the failure: {}.", message, ends_sentence ? "" : ".",
                       fmt::join(written, ", "));
}

}  // namespace

std::vector<FileDecision> all_decisions(const Review& review)
{
    std::vector<FileDecision> decisions;
    for (const FileReview& file : review.files) {
        // A file without hunks still gets a decision, but its empty list makes `apply_file` skip
        // it.
        FileDecision decision{file.path, {}};
        for (const Hunk& hunk : file.hunks) decision.accepted_hunks.push_back(hunk.index);
        decisions.push_back(std::move(decision));
    }
    return decisions;
}

ApplyResult apply_review(const AgendoRepo& repo, Staging& taken, const std::vector<FileDecision>& decisions)
{
    const std::vector<StagedChange> files = taken.changes(repo.root_path());
    std::set<std::string> unwritten;
    for (const StagedChange& file : files) unwritten.insert(file.path);
    ApplyResult result;
    try {
        for (const StagedChange& file : files) {
            apply_file(repo, file, decisions, result);
            // Reached only when `apply_file` returns, so the file that threw stays in the set.
            // Skipped, conflicting and refused files count as dealt with and leave it.
            unwritten.erase(file.path);
        }
    } catch (const AgendoError& error) {
        keep_unwritten(taken, unwritten);
        // No file was written, so there is nothing to add and the error goes on as it came.
        if (result.written.empty()) throw;
        throw AgendoError(error.kind(), with_written(error.msg(), result.written));
    } catch (...) {
        // Other exceptions, such as a failed allocation, keep their type and carry no list of
        // written files, but the staging is trimmed all the same.
        keep_unwritten(taken, unwritten);
        throw;
    }
    taken.entries().clear();
    return result;
}

}  // namespace agendo::ai
