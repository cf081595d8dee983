// Attachments of items and specs: the files under `images/` and
// `attachments/` of a base folder (an item folder or a spec's assets folder),
// the list that records them, and the store that moves files in and out.
// An attachment's `file` is "/"-separated and relative to the base folder.
#pragma once

#include "model/model.h"
#include "markdown/yaml_tree.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::attachments {

namespace fs = std::filesystem;

// --- Kinds ------------------------------------------------------------------

// From the extension of the last path component, in any ASCII case; .tar.gz,
// .tar.bz2 and .tar.xz are archives.
AttachmentKind kind_for(std::string_view name);
// "images" for images, else "attachments".
std::string_view subdir_for(AttachmentKind kind);

// --- Files on disk ------------------------------------------------------------

// Every regular file under `images/` and `attachments/` of `base`, at any
// depth, as "/"-separated paths relative to `base` in byte order. Hidden
// names are skipped, and so are names that aren't valid UTF-8 (a front-matter
// list can't name them). Symbolic links are followed only while their target
// stays inside `base`; each real folder is walked once, so link cycles end.
// Folders that can't be read contribute nothing.
std::vector<std::string> files_on_disk(const fs::path& base);

// --- The list -----------------------------------------------------------------

// The entries of a YAML sequence; anything else gives none. Elements that
// aren't mappings with a `file` are skipped. `exists` holds when `file` lies
// inside `base` by its real path and is a regular file.
std::vector<AttachmentInfo> entries_from_yaml(const fs::path& base, const yaml::Node& list);
// The `attachments:` list of a text's front matter; empty when there is none.
std::vector<AttachmentInfo> listed(const fs::path& base, std::string_view text);
// The five indented lines of each entry, for `frontmatter::set_block`.
std::vector<std::string> render(const std::vector<AttachmentInfo>& list);

// The listed entries whose files exist, first of each `file` only, with sizes
// read anew, then an entry dated `today` for each file of `disk` not listed.
std::vector<AttachmentInfo> reconcile(const fs::path& base, const std::vector<AttachmentInfo>& old,
                                      const std::vector<std::string>& disk, std::string_view today);
// Whether a reconciled list says what the old one said: file, size and kind at every position.
bool same_entries(const std::vector<AttachmentInfo>& old, const std::vector<AttachmentInfo>& reconciled);

struct Synced {
    std::string text;
    std::vector<AttachmentInfo> list;
};
// The text's list brought in step with the files on disk. The text is
// rewritten only when the list differs from what it says.
Synced sync(const fs::path& base, std::string_view text, std::string_view today);

// The text with the description of the first entry for `file` set (trimmed).
// Throws NotFound when the list has no such entry.
std::string set_description(const fs::path& base, std::string_view text, std::string_view file,
                            std::string_view description);

// The description of the first entry for `file`; empty when none.
std::string description_of(const std::vector<AttachmentInfo>& list, std::string_view file);

// The entry of a file that has just entered `base` and isn't listed yet.
AttachmentInfo fresh_entry(const fs::path& base, std::string file, std::string_view today);

// --- The folder store ---------------------------------------------------------

// `file` as a "/"-separated path below `base`. Throws Invalid when it climbs
// out or is absolute, and "“{}” isn't in images/ or attachments/" when it lies
// anywhere else: the item file and a spec's list are no attachments.
std::string in_attachment_folders(const fs::path& base, std::string_view file);

// Moves files in and out of the attachment folders of a base folder. New files
// never replace anything: each name is claimed exclusively, and a name taken
// meanwhile moves on to the next free "-N" variant.
struct FolderStore {
    // Copies the regular file `source` into the folder its kind names, under
    // `name` (else the source's own name) made safe and unique. Returns the new
    // attachment path. The folder is reached from `root`, the repo, as
    // `util::write_new` reaches it. Throws NotFound when `source` is no file,
    // Invalid when the folder leads out of `base` or the repo, Io when creating
    // or copying fails. The copy is written as `util::write_new` writes bytes:
    // a crash midway leaves no partial file under the name.
    static std::string put(const fs::path& root, const fs::path& base, const fs::path& source,
                           std::optional<std::string_view> name);
    // Writes `bytes` as a new attachment named after `name`: into a hidden
    // temporary sibling first, then moved into place, so no one sees a partial
    // file; its folder is reached from `root`, the repo, as `util::write_new` reaches it.
    static std::string write(const fs::path& root, const fs::path& base, std::string_view name, std::string_view bytes);
    // Deletes `file`, which must lie under images/ or attachments/ of `base` by
    // its real path; nothing there is no error. Its folder is reached from
    // `root`, the repo, as `util::remove_inside` reaches it.
    static void remove(const fs::path& root, const fs::path& base, std::string_view file);
    // Renames the file at `path` within its folder to `name`, or the first free
    // variant of it, the folder reached from `root` as `util::move_to_free_name`
    // reaches it. Returns the new path.
    static fs::path rename(const fs::path& root, const fs::path& path, std::string_view name);
};

}  // namespace agendo::attachments

namespace agendo {

// Offered to the user interface: `attachments::kind_for`.
AttachmentKind attachment_kind(std::string_view file_name);

}  // namespace agendo
