// AgendoRepo's folder operations: making or adopting an agendo folder, a mixed
// folder with its type sub-folders, moving a folder and changing its kind.
// Every refusal happens before anything is written; nothing is rolled back.
#include "repo/repo.h"

#include "model/classify.h"
#include "base/error.h"
#include "repo/planning/instructions.h"
#include "repo/refuse_link.h"
#include "repo/scan/scan.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/files.h"
#include "base/paths.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>

namespace agendo {

namespace fs = std::filesystem;

namespace {

// A name the user typed becomes one folder right where it says: no path
// separators, and no hidden name but the plans folder's. A NUL byte would
// silently cut the name short on its way to the file system.
bool usable_folder_name(std::string_view name)
{
    if (name.empty() || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    return !name.starts_with('.') || name == ".plans";
}

// `path` is `folder` or lies inside it, by whole components.
bool is_within(const fs::path& path, const fs::path& folder)
{
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

// The real location of `path` with only its last component left as it is, so
// that a link is the link itself, the thing a rename moves.
fs::path real_location(const fs::path& path)
{
    std::error_code error;
    const fs::path parent = fs::canonical(path.parent_path(), error);
    return error ? path : parent / path.filename();
}

bool exists_at(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

std::uint32_t typed_items(const scan::TypeCounts& counts)
{
    return counts.features + counts.bugs + counts.tasks;
}

// The kind a folder of this Part takes: the one asked for, else what its items
// say, else what its name says, else mixed.
FolderKind kind_to_declare(std::optional<FolderKind> asked, const scan::TypeCounts& counts, std::string_view name)
{
    if (asked && *asked != FolderKind::Other) return *asked;
    if (typed_items(counts) > 0) {
        return classify::kind_from_counts(counts.features, counts.bugs, counts.tasks, FolderKind::Mixed);
    }
    return classify::kind_from_name(name).value_or(FolderKind::Mixed);
}

// An existing folder that isn't the repo root; else NotFound naming it as passed.
fs::path existing_folder(const fs::path& root, std::string_view folder)
{
    const fs::path path = util::resolve_inside(root, folder);
    std::error_code error;
    if (path == root || !fs::is_directory(path, error)) {
        throw AgendoError::not_found(fmt::format("The folder “{}” doesn't exist.", utf8::lossy(folder)));
    }
    return path;
}

}  // namespace

FolderNode AgendoRepo::create_folder(std::optional<std::string_view> parent, std::string_view name,
                                     std::optional<FolderKind> kind) const
{
    const std::string_view trimmed = text::trim(name);
    if (!usable_folder_name(trimmed)) {
        throw AgendoError::invalid_name(fmt::format("“{}” can't be used as a folder name.", utf8::lossy(name)));
    }
    const std::string rel = parent && !parent->empty() ? fmt::format("{}/{}", *parent, trimmed) : std::string(trimmed);
    const fs::path folder = util::resolve_inside(root_, rel);

    std::error_code error;
    if (fs::is_directory(folder, error)) {
        if (instructions::marker_kind(folder)) {
            throw AgendoError::already_exists(fmt::format("“{}” is already an agendo folder.", utf8::lossy(rel)));
        }
    } else if (exists_at(folder)) {
        throw AgendoError::already_exists(fmt::format("A file named “{}” already exists.", utf8::lossy(rel)));
    } else {
        util::make_folder_inside(root_, folder);
    }

    instructions::write(root_, folder, kind_to_declare(kind, scan::count_types(root_, folder), trimmed));
    return folder_node(rel);
}

std::vector<FolderNode> AgendoRepo::create_folder_tree(std::optional<std::string_view> parent, std::string_view name,
                                                       bool with_subfolders) const
{
    if (!with_subfolders) return {create_folder(parent, name, std::nullopt)};

    std::vector<FolderNode> made{create_folder(parent, name, FolderKind::Mixed)};
    const std::string top = made.front().rel_path;
    // Features live in "plans", so the tree reads as plans, bugs and tasks.
    constexpr std::array<std::pair<std::string_view, FolderKind>, 3> subfolders{{
        {"plans", FolderKind::Features},
        {"bugs", FolderKind::Bugs},
        {"tasks", FolderKind::Tasks},
    }};
    for (const auto& [sub, kind] : subfolders) made.push_back(create_or_adopt_folder(top, sub, kind));
    return made;
}

FolderNode AgendoRepo::create_or_adopt_folder(std::string_view parent, std::string_view name, FolderKind kind) const
{
    try {
        return create_folder(parent, name, kind);
    } catch (const AgendoError& failure) {
        const std::string rel = fmt::format("{}/{}", parent, name);
        std::error_code error;
        // An agendo folder already there is taken as it is, its kind kept.
        if (failure.kind() != AgendoError::Kind::AlreadyExists || !fs::is_directory(util::resolve(root_, rel), error)) {
            throw;
        }
        return folder_node(rel);
    }
}

FolderNode AgendoRepo::move_folder(std::string_view folder, std::optional<std::string_view> new_parent) const
{
    const fs::path source = existing_folder(root_, folder);
    refuse_link(root_, source, "move", "folder");
    const bool to_top = !new_parent || new_parent->empty();
    const fs::path destination = to_top ? root_ : util::resolve_inside(root_, *new_parent);
    std::error_code error;
    if (!fs::is_directory(destination, error)) throw AgendoError::not_found("The destination folder doesn't exist.");

    // Links in the destination are followed too: the kernel would refuse the
    // rename anyway, with a message that says far less.
    if (is_within(destination, source) || is_within(fs::canonical(destination, error), real_location(source))) {
        throw AgendoError::invalid(fmt::format("“{}” can't be moved into itself.", utf8::lossy(folder)));
    }

    const fs::path target = destination / source.filename();
    if (target == source) return folder_node(folder);

    const auto taken = [&] {
        return AgendoError::already_exists(fmt::format("“{}” already has a folder named “{}”.",
                                                       to_top ? std::string("The repo") : utf8::lossy(*new_parent),
                                                       utf8::lossy(source.filename().native())));
    };
    if (exists_at(target)) throw taken();
    // Never replacing: a folder that appears at the target meanwhile is never overwritten.
    if (const std::error_code failed = util::rename_inside(root_, source, target)) {
        if (failed == std::errc::file_exists) throw taken();
        throw AgendoError::io(source, failed);
    }
    return folder_node(util::rel(root_, target));
}

FolderNode AgendoRepo::set_folder_kind(std::string_view folder, FolderKind kind) const
{
    return set_folder_kind_except(folder, kind, {});
}

FolderNode AgendoRepo::set_folder_kind_except(std::string_view folder, FolderKind kind,
                                              const std::vector<std::string>& skipped) const
{
    if (kind == FolderKind::Other) throw AgendoError::invalid("Choose features, bugs, tasks or mixed.");
    // Writing the marker would otherwise create a folder that was never there,
    // or put agendo rules into the repo's own AGENTS.md.
    const fs::path path = existing_folder(root_, folder);

    if (kind != FolderKind::Mixed) {
        const scan::TypeCounts counts = scan::count_types(root_, path);
        const std::uint32_t own = kind == FolderKind::Features ? counts.features
                                  : kind == FolderKind::Bugs   ? counts.bugs
                                                               : counts.tasks;
        if (own < typed_items(counts)) {
            throw AgendoError::invalid(fmt::format("“{}” holds more than one type of item, so it has to stay mixed.",
                                                   utf8::lossy(folder)));
        }
    }
    instructions::write(root_, path, kind, instruction_files_among(path, skipped));
    return folder_node(folder);
}

}  // namespace agendo
