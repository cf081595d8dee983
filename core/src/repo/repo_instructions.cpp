// AgendoRepo's operations on agent instruction files.
#include "repo/repo.h"

#include "base/error.h"
#include "repo/planning/instructions.h"
#include "base/utf8.h"
#include "base/paths.h"

#include <fmt/format.h>

#include <algorithm>

namespace agendo {

// Writes and checks the two instruction files of an agendo folder. The explicit write refuses a
// folder that isn't an agendo folder and otherwise always goes ahead, while `ensure_instructions`
// first checks whether a write is due. Both turn the caller's list of skipped repo paths into full
// paths with `instruction_files_among` and hand those to `instructions::write`. The two queries
// answer false when an AgendoError stops them, so false can also mean that nothing could be found
// out.
void AgendoRepo::write_instructions(std::string_view folder) const
{
    write_instructions_except(folder, {});
}

void AgendoRepo::write_instructions_except(std::string_view folder, const std::vector<std::string>& skipped) const
{
    const FolderNode node = folder_node(folder);
    if (!node.is_agendo) throw AgendoError::invalid(fmt::format("“{}” isn't an agendo folder.", utf8::lossy(folder)));
    const std::filesystem::path path = util::resolve_inside(root_, folder);
    instructions::write(root_, path, node.kind, instruction_files_among(path, skipped));
}

bool AgendoRepo::instructions_outdated(std::string_view folder) const
{
    try {
        return instructions::is_outdated(util::resolve(root_, folder));
    } catch (const AgendoError&) {
        return false;
    }
}

bool AgendoRepo::instructions_lead_elsewhere(std::string_view folder) const
{
    try {
        return instructions::lead_elsewhere(util::resolve_inside(root_, folder));
    } catch (const AgendoError&) {
        return false;
    }
}

void AgendoRepo::ensure_instructions(const FolderNode& node, const std::vector<std::string>& skipped) const
{
    const std::filesystem::path folder = util::resolve_inside(root_, node.rel_path);
    const auto marker = instructions::marker_kind(folder);
    // A marker of another kind counts as out of date too: a folder marked as Bugs that is now
    // Mixed is written anew.
    const bool current = node.has_instructions && marker && marker->kind == node.kind && !instructions::is_outdated(folder);
    // Files that lead elsewhere are left alone even when they are outdated.
    if (current || instructions::lead_elsewhere(folder)) return;
    instructions::write(root_, folder, node.kind, instruction_files_among(folder, skipped));
}

std::vector<std::filesystem::path> AgendoRepo::instruction_files_among(const std::filesystem::path& folder,
                                                                       const std::vector<std::string>& skipped) const
{
    std::vector<std::filesystem::path> found;
    for (const std::string_view name : {instructions::agents_file_name, instructions::claude_file_name}) {
        const std::filesystem::path file = folder / name;
        // Compared as exact text, so an entry must be spelled as `util::rel` gives it.
        if (std::find(skipped.begin(), skipped.end(), util::rel(root_, file)) != skipped.end()) found.push_back(file);
    }
    return found;
}

}  // namespace agendo
