// What specs and Markdown links need of attachments: a spec keeps its files
// in `spec-assets/` beside it with the list in `spec-assets/attachments.yaml`,
// and the links to an attachment are found and rewritten in a text.
#pragma once

#include "model/model.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::planning {

namespace fs = std::filesystem;

// --- A spec's attachments ----------------------------------------------------

// "spec-assets" in the folder of the spec file.
fs::path spec_assets_dir(const fs::path& spec);
// The entries of the spec's attachments.yaml, read as an item's list is read;
// empty when the file is missing, unreadable or not YAML.
std::vector<AttachmentInfo> spec_listed(const fs::path& spec);
// Sets the trimmed description of the first entry for `file` and writes the
// list, read and written in its held folder (`util::rewrite_inside`). Throws
// NotFound when the list has no such entry.
void spec_set_description(const fs::path& root, const fs::path& spec, std::string_view file, std::string_view description);
// An attachment renamed: its description goes from the entry of `from` to that of `to`.
struct Renamed {
    std::string_view from, to;
};
// The list brought in step with the files under spec-assets; written when it
// changed, or when there is no list file yet and something to list. The list is
// read, and the files listed, in the folder held for its write.
std::vector<AttachmentInfo> spec_sync(const fs::path& root, const fs::path& spec, std::string_view today,
                                      Renamed renamed = {});

// --- Links ------------------------------------------------------------------

// Every space written as "%20", as links are written into Markdown.
std::string encode_spaces(std::string_view link);
// Rewrites inline links to `old_link` (bare, followed by a title, or with
// spaces written as %20) to `new_link`. Other link forms stay as they are.
std::string rename_links(std::string_view text, std::string_view old_link, std::string_view new_link);
// The text holds an inline link to `link` in one of the forms `rename_links` rewrites.
bool is_linked(std::string_view text, std::string_view link);

// "pasted-YYYYMMDD-HHMMSS.png" in local time (UTC when the zone is unknown).
std::string pasted_image_name();

// Whether the user is asked before the file is attached: its extension (after
// the last dot; none when that dot starts the name), in ASCII lower case, is
// not one of the accepted types, or there is none.
bool needs_confirmation(std::string_view file_name);

}  // namespace agendo::planning

namespace agendo {

// Offered to the user interface: `planning::needs_confirmation`.
bool needs_attachment_confirmation(std::string_view file_name);

}  // namespace agendo
