// AgendoRepo's specs, Set Up and the move of a legacy "plans" folder to ".plans".
#include "repo/repo.h"

#include "base/error.h"
#include "repo/new_item_target.h"
#include "repo/spec_paths.h"
#include "repo/scan/scan.h"
#include "repo/planning/spec.h"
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

constexpr std::string_view spec_file_name = "spec.md";

// The type folders Set Up makes inside ".plans", in this order.
constexpr std::array<std::pair<ItemType, FolderKind>, 3> type_folders{{
    {ItemType::Feature, FolderKind::Features},
    {ItemType::Bug, FolderKind::Bugs},
    {ItemType::Task, FolderKind::Tasks},
}};

std::string_view trim_slashes(std::optional<std::string_view> dir)
{
    std::string_view text = dir.value_or("");
    while (text.starts_with('/')) text.remove_prefix(1);
    while (text.ends_with('/')) text.remove_suffix(1);
    return text;
}

// The folder a spec or Set Up is for: the repo itself or a component folder.
struct TargetDir {
    std::string given;  // as passed with "/" trimmed from its ends, as messages name it
    std::string rel;    // the clean repo path; empty for the repo itself
    fs::path path;
};

TargetDir existing_dir(const fs::path& root, std::optional<std::string_view> dir)
{
    TargetDir target;
    target.given = trim_slashes(dir);
    target.path = util::resolve_inside(root, target.given);
    std::error_code error;
    if (!fs::is_directory(target.path, error)) {
        throw AgendoError::not_found(fmt::format("The folder “{}” doesn't exist.", utf8::lossy(target.given)));
    }
    target.rel = util::rel(root, target.path);
    return target;
}

// The scan's folders with their agendo folders told apart but not counted:
// all that specs and the plans folders need.
std::vector<FolderNode> detected_folders(const fs::path& root)
{
    std::vector<FolderNode> folders;
    for (scan::Detected& detected : scan::detect_folders(root)) folders.push_back(std::move(detected.node));
    return folders;
}

// `rel_path` is an agendo folder or lies inside one.
bool in_agendo_folder(std::string_view rel_path, const std::vector<FolderNode>& folders)
{
    return std::any_of(folders.begin(), folders.end(), [&](const FolderNode& folder) {
        const std::string_view agendo = folder.rel_path;
        return folder.is_agendo && rel_path.starts_with(agendo) &&
               (rel_path.size() == agendo.size() || rel_path[agendo.size()] == '/');
    });
}

bool is_agendo_folder(std::string_view rel_path, const std::vector<FolderNode>& folders)
{
    return std::any_of(folders.begin(), folders.end(),
                       [&](const FolderNode& folder) { return folder.is_agendo && folder.rel_path == rel_path; });
}

bool exists_at(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

std::string child(std::string_view dir, std::string_view name)
{
    return dir.empty() ? std::string(name) : fmt::format("{}/{}", dir, name);
}

}  // namespace

SpecFile AgendoRepo::create_spec(std::optional<std::string_view> dir) const
{
    const TargetDir folder = existing_dir(root_, dir);
    const std::vector<FolderNode> folders = detected_folders(root_);
    // Compared by the clean path, so that "a//b" can't slip a spec into an agendo folder as an item.
    if (!folder.rel.empty() && in_agendo_folder(folder.rel, folders)) {
        throw AgendoError::invalid(fmt::format("“{}” is an agendo folder. A spec.md belongs next to it, not inside it.",
                                               utf8::lossy(folder.given)));
    }
    if (const auto existing = spec::find(folder.path)) {
        throw AgendoError::already_exists(fmt::format("“{}” already exists.", util::rel(root_, *existing)));
    }
    const fs::path file = folder.path / spec_file_name;
    util::write_atomic_inside(root_, file, spec::template_text(spec::folder_title(root_, folder.rel), !folder.rel.empty()));
    return spec::describe(root_, file, folder.rel, folders);
}

InitResult AgendoRepo::initialize(std::optional<std::string_view> dir) const
{
    const TargetDir folder = existing_dir(root_, dir);
    InitResult result;
    if (!spec::find(folder.path)) result.spec = create_spec(folder.given);

    if (!spec::has_agendo_folder(folder.rel, detected_folders(root_))) {
        std::optional<std::string_view> parent;
        if (!folder.rel.empty()) parent = folder.rel;
        result.folders.push_back(create_folder(parent, ".plans", FolderKind::Mixed));
        const std::string plans = result.folders.front().rel_path;
        for (const auto& [type, kind] : type_folders) {
            result.folders.push_back(create_or_adopt_folder(plans, type_folder_name(type), kind));
        }
    }
    // The spec was described before its folders existed.
    if (result.spec && !result.folders.empty()) result.spec->has_agendo_folder = true;
    return result;
}

InitResult AgendoRepo::set_up() const
{
    return initialize(std::nullopt);
}

std::vector<SpecFile> AgendoRepo::spec_files() const
{
    return spec::collect(root_, detected_folders(root_));
}

bool AgendoRepo::is_spec_file(std::string_view md_path) const
{
    try {
        return planning::is_spec_path(root_, util::resolve(root_, md_path));
    } catch (const AgendoError&) {
        return false;
    }
}

bool AgendoRepo::needs_setup() const
{
    if (!spec::find(root_)) return true;
    return planning::target_for_new(root_, std::nullopt, ItemType::Feature).needs_setup;
}

bool AgendoRepo::uses_legacy_plans() const
{
    return planning::target_for_new(root_, std::nullopt, ItemType::Feature).legacy;
}

FolderNode AgendoRepo::migrate_plans_folder(std::optional<std::string_view> dir) const
{
    const std::string_view given = trim_slashes(dir);
    const std::string legacy = child(given, "plans");
    const std::string target = child(given, ".plans");
    const fs::path legacy_path = util::resolve_inside(root_, legacy);
    // The target is a name the rename takes, never follows: only its folder is checked by its real path.
    const fs::path target_path = util::resolve_inside(root_, given) / ".plans";

    std::error_code error;
    if (!fs::is_directory(legacy_path, error) || !is_agendo_folder(util::rel(root_, legacy_path), detected_folders(root_))) {
        throw AgendoError::not_found(fmt::format("There is no “{}” agendo folder to move.", utf8::lossy(legacy)));
    }
    const auto taken = [&] {
        return AgendoError::already_exists(
            fmt::format("“{}” already exists. Move the items across by hand.", utf8::lossy(target)));
    };
    if (exists_at(target_path)) throw taken();
    // One rename moves the folder with everything in it, so the move is never
    // half done; never replacing keeps a folder that appears at the target meanwhile,
    // which a plain rename would replace when it is empty.
    if (const std::error_code failed = util::rename_inside(root_, legacy_path, target_path)) {
        if (failed == std::errc::file_exists) throw taken();
        throw AgendoError::io(legacy_path, failed);
    }
    return folder_node(util::rel(root_, target_path));
}

}  // namespace agendo
