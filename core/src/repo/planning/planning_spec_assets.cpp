// A spec's attachment list: `spec-assets/attachments.yaml` beside the spec.
#include "repo/planning/planning_attachments.h"

#include "repo/attachments/attachments.h"
#include "base/error.h"
#include "base/text.h"
#include "base/files.h"
#include "markdown/yaml_tree.h"

#include <fmt/format.h>

#include <algorithm>

namespace agendo::planning {
namespace {

constexpr std::string_view list_file = "attachments.yaml";
constexpr std::string_view list_heading =
    "# Attachments of the spec.md next to this folder. Kept in step with images/ and attachments/ by Agendo Scoutry.\n";

// The top-level list, or the list under `attachments` of a top-level map.
const yaml::Node* list_in(const yaml::Node& root)
{
    if (root.kind != yaml::Node::Kind::Mapping) return &root;
    for (const yaml::Entry& entry : root.entries) {
        if (entry.key.kind == yaml::Node::Kind::String && entry.key.text == "attachments") return &entry.value;
    }
    return nullptr;
}

}  // namespace

fs::path spec_assets_dir(const fs::path& spec)
{
    const fs::path folder = spec.parent_path();
    return (folder.empty() ? fs::path(".") : folder) / "spec-assets";
}

std::vector<AttachmentInfo> spec_listed(const fs::path& spec)
{
    const fs::path assets = spec_assets_dir(spec);
    std::string text;
    try {
        text = util::read(assets / list_file);
    } catch (const AgendoError&) {
        return {};
    }
    const yaml::ParseResult parsed = yaml::parse(text);
    const yaml::Node* list = parsed.root ? list_in(*parsed.root) : nullptr;
    return list ? attachments::entries_from_yaml(assets, *list) : std::vector<AttachmentInfo>{};
}

void write_spec_list(const fs::path& root, const fs::path& spec, const std::vector<AttachmentInfo>& entries)
{
    std::string text(list_heading);
    if (entries.empty()) text += "attachments: []\n";
    else text += "attachments:\n";
    for (const std::string& line : attachments::render(entries)) {
        text += line;
        text += '\n';
    }
    util::write_atomic_inside(root, spec_assets_dir(spec) / list_file, text);
}

void spec_set_description(const fs::path& root, const fs::path& spec, std::string_view file, std::string_view description)
{
    std::vector<AttachmentInfo> list = spec_listed(spec);
    const auto entry = std::find_if(list.begin(), list.end(), [&](const AttachmentInfo& info) { return info.file == file; });
    if (entry == list.end()) {
        throw AgendoError::not_found(fmt::format("“{}” isn't an attachment of this spec", file));
    }
    entry->description = text::trim(description);
    write_spec_list(root, spec, list);
}

std::vector<AttachmentInfo> spec_sync(const fs::path& root, const fs::path& spec, std::string_view today)
{
    const fs::path assets = spec_assets_dir(spec);
    const std::vector<AttachmentInfo> old = spec_listed(spec);
    std::vector<AttachmentInfo> list = attachments::reconcile(assets, old, attachments::files_on_disk(assets), today);
    std::error_code error;
    const bool first_list = !list.empty() && !fs::exists(fs::symlink_status(assets / list_file, error));
    if (!attachments::same_entries(old, list) || first_list) write_spec_list(root, spec, list);
    return list;
}

}  // namespace agendo::planning
