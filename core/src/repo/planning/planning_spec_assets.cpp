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

// Name within the spec-assets folder, shared by the reader and both writers below.
constexpr std::string_view list_file = "attachments.yaml";
constexpr std::string_view list_heading =
    "# Attachments of the spec.md next to this folder. Kept in step with images/ and attachments/ by Agendo Scoutry.\n";

// The top-level list, or the list under `attachments` of a top-level map.
const yaml::Node* list_in(const yaml::Node& root)
{
    // Any root that isn't a map is passed on as the list itself, whatever its kind; a map without
    // the key gives null, which the caller turns into no entries.
    if (root.kind != yaml::Node::Kind::Mapping) return &root;
    for (const yaml::Entry& entry : root.entries) {
        if (entry.key.kind == yaml::Node::Kind::String && entry.key.text == "attachments") return &entry.value;
    }
    return nullptr;
}

// The entries of a list file's text, found in `assets`.
std::vector<AttachmentInfo> listed_in(const fs::path& assets, std::string_view text)
{
    const yaml::ParseResult parsed = yaml::parse(text);
    const yaml::Node* list = parsed.root ? list_in(*parsed.root) : nullptr;
    return list ? attachments::entries_from_yaml(assets, *list) : std::vector<AttachmentInfo>{};
}

// Builds the whole file anew from the entries, so comments and other keys of the old text don't
// survive a write.
std::string list_text(const std::vector<AttachmentInfo>& entries)
{
    std::string text(list_heading);
    // A bare `attachments:` would parse as a null value, so an empty list is spelled out as `[]`.
    if (entries.empty()) text += "attachments: []\n";
    else text += "attachments:\n";
    for (const std::string& line : attachments::render(entries)) {
        text += line;
        text += '\n';
    }
    return text;
}

}  // namespace

// For example, `docs/spec.md` gives `docs/spec-assets`, and a bare `spec.md`, whose parent path is
// empty, gives `./spec-assets`.
fs::path spec_assets_dir(const fs::path& spec)
{
    const fs::path folder = spec.parent_path();
    return (folder.empty() ? fs::path(".") : folder) / "spec-assets";
}

std::vector<AttachmentInfo> spec_listed(const fs::path& spec)
{
    // An AgendoError from reading or parsing ends as an empty list, so callers can't tell a failed
    // read from a spec without attachments.
    try {
        return listed_in(spec_assets_dir(spec), util::read(spec_assets_dir(spec) / list_file));
    } catch (const AgendoError&) {
        return {};
    }
}

void spec_set_description(const fs::path& root, const fs::path& spec, std::string_view file, std::string_view description)
{
    const util::RewriteIn described = [&](const std::optional<std::string>& old, const fs::path& assets) {
        std::vector<AttachmentInfo> list = listed_in(assets, old.value_or(""));
        const auto entry = std::find_if(list.begin(), list.end(), [&](const AttachmentInfo& info) { return info.file == file; });
        // Throwing here leaves the callback before it has returned any new text.
        if (entry == list.end()) {
            throw AgendoError::not_found(fmt::format("“{}” isn't an attachment of this spec", file));
        }
        entry->description = text::trim(description);
        return std::optional(list_text(list));
    };
    util::rewrite_inside(root, spec_assets_dir(spec) / list_file, described, false);
}

std::vector<AttachmentInfo> spec_sync(const fs::path& root, const fs::path& spec, std::string_view today,
                                      Renamed renamed)
{
    // Declared outside the callback, which fills it, so the entries are returned even when no new
    // text is.
    std::vector<AttachmentInfo> list;
    const util::RewriteIn synced = [&](const std::optional<std::string>& old,
                                       const fs::path& assets) -> std::optional<std::string> {
        const std::vector<AttachmentInfo> listed = listed_in(assets, old.value_or(""));
        list = attachments::reconcile(assets, listed, attachments::files_on_disk(assets), today);
        for (AttachmentInfo& entry : list) {
            // The description is looked up in the old list, since the entry came from the files on
            // disk under its new name. After a rename from images/a.png to images/b.png, the entry
            // for b.png takes the text kept for a.png. An empty `to` means nothing was renamed.
            if (!renamed.to.empty() && entry.file == renamed.to) {
                entry.description = attachments::description_of(listed, renamed.from);
            }
        }
        // Without a list file, finding any attachment is reason enough to write one.
        const bool first_list = !list.empty() && !old;
        if (!attachments::same_entries(listed, list) || first_list) return list_text(list);
        return std::nullopt;
    };
    util::rewrite_inside(root, spec_assets_dir(spec) / list_file, synced, false);
    return list;
}

}  // namespace agendo::planning
