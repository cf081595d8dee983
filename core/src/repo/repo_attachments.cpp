// The repo's attachment operations: finding an item's or a spec's base folder,
// moving files in and out through the folder store, and keeping the list and
// the Markdown links in step.
#include "repo/repo.h"

#include "repo/attachments/attachments.h"
#include "base/error.h"
#include "repo/items/items.h"
#include "repo/spec_paths.h"
#include "repo/planning/planning_attachments.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/clock_random.h"
#include "base/files.h"
#include "base/names.h"
#include "base/paths.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

namespace agendo {

namespace fs = std::filesystem;
namespace store = agendo::attachments;

namespace {

constexpr std::string_view single_file_item =
    "This item is a single Markdown file. Convert it to an item folder before adding attachments.";

std::string text_of(const fs::path& path)
{
    return utf8::lossy(path.native());
}

// A spec's spec-assets folder, refused when a link takes it out of the repo.
fs::path spec_assets_inside(const fs::path& root, const fs::path& spec)
{
    // The assets folder is turned back into a path relative to the root first, because
    // resolve_inside takes its second argument from there.
    return util::resolve_inside(root, util::rel(root, planning::spec_assets_dir(spec)));
}

}  // namespace

// Gives the folder an item's attachments go into, which is the one holding its Markdown file. It
// also serves as the guard for callers: a single-file item throws here, so calling it before any
// write means a refused item leaves nothing behind.
fs::path AgendoRepo::item_dir(std::string_view md_path) const
{
    // By its real path, so an item folder that is a link out of the repo gets nothing written through it.
    const fs::path md = util::resolve_inside(root_, md_path);
    const FolderNode folder = agendo_folder_of(md);
    if (!items::is_folder_item(md, util::resolve(root_, folder.rel_path))) {
        throw AgendoError::invalid(std::string(single_file_item));
    }
    return md.parent_path();
}

// Decides where attachments of this Markdown file live. The spec flag travels with the folder
// because it later picks the link prefix in link_for and the kind of sync in reconcile_in, so the
// two must stay a pair.
AgendoRepo::AssetBase AgendoRepo::asset_base(std::string_view md_path) const
{
    const fs::path md = util::resolve(root_, md_path);
    if (!planning::is_spec_path(root_, md)) return {item_dir(md_path), false};
    return {spec_assets_inside(root_, md), true};
}

// Links are relative to the Markdown file. For "a.png" a spec gets "spec-assets/a.png", while an
// item, whose files lie beside it, gets plain "a.png".
std::string AgendoRepo::link_for(bool spec, std::string_view file)
{
    return spec ? fmt::format("spec-assets/{}", file) : std::string(file);
}

// Expects the base that asset_base returned for the same md_path. The spec's folder was checked
// there, so it isn't checked again here, unlike in reconcile_attachments.
std::vector<AttachmentInfo> AgendoRepo::reconcile_in(std::string_view md_path, const AssetBase& base) const
{
    if (base.spec) return planning::spec_sync(root_, util::resolve(root_, md_path), util::today());
    return sync_attachments(md_path);
}

// Runs once the file is already in the folder: it brings the list up to date first, then builds
// the answer from the entry found there.
AddedAttachment AgendoRepo::added(std::string_view md_path, const AssetBase& base, const std::string& file) const
{
    const std::vector<AttachmentInfo> list = reconcile_in(md_path, base);
    const auto listed = std::find_if(list.begin(), list.end(), [&](const AttachmentInfo& info) { return info.file == file; });

    AddedAttachment out;
    // A file the reconciled list doesn't mention still gets an entry, made from the file itself,
    // so the caller always has one.
    out.info = listed != list.end() ? *listed : store::fresh_entry(base.folder, file, util::today());
    out.link = link_for(base.spec, file);
    const std::string target = planning::encode_spaces(out.link);
    // For "docs/a.pdf" this leaves "a.pdf". Without a slash, rfind gives npos, and adding 1 wraps
    // it to 0, so the whole name is kept.
    const std::string_view name = std::string_view(file).substr(file.rfind('/') + 1);
    // An image is embedded with empty alt text, anything else becomes a link labelled with its
    // bare file name. Only the target has its spaces encoded; out.link keeps them as they are.
    out.markdown = out.info.kind == AttachmentKind::Image ? fmt::format("![]({})", target)
                                                          : fmt::format("[{}]({})", name, target);
    out.absolute_path = text_of(base.folder / file);
    return out;
}

// --- Adding -------------------------------------------------------------------

AddedAttachment AgendoRepo::add_attachment(std::string_view md_path, std::string_view source_path) const
{
    // Asked for before the copy, so that an item that can't take attachments is refused while
    // nothing has been stored yet.
    const AssetBase base = asset_base(md_path);
    return added(md_path, base, store::FolderStore::put(root_, base.folder, source_path, std::nullopt));
}

AddedAttachment AgendoRepo::add_attachment_bytes(std::string_view md_path, std::string_view name,
                                                 std::string_view bytes) const
{
    const AssetBase base = asset_base(md_path);
    return added(md_path, base, store::FolderStore::write(root_, base.folder, name, bytes));
}

AddedAttachment AgendoRepo::paste_image(std::string_view md_path, std::string_view png_bytes) const
{
    return add_attachment_bytes(md_path, planning::pasted_image_name(), png_bytes);
}

// Stores the file and describes it, but leaves the Markdown alone: the returned entry isn't
// written to any list here. It goes through item_dir, so there is no switch to a spec's assets
// folder.
AttachmentInfo AgendoRepo::store_attachment(std::string_view md_path, std::string_view source_path,
                                            std::optional<std::string_view> name) const
{
    const fs::path folder = item_dir(md_path);
    return store::fresh_entry(folder, store::FolderStore::put(root_, folder, source_path, name), util::today());
}

ImageTarget AgendoRepo::image_target(std::string_view md_path, std::string_view file_name) const
{
    const fs::path images = util::resolve_inside(item_dir(md_path), "images");
    // Made, and its free name found, in the folder held from the repo; the path handed
    // out is where that folder really lies, so a later write by it follows no link.
    const scrivlet::files::PlaceBeneath held = util::make_folder_inside(root_, images);
    const fs::path real = util::real_location_of(root_, held, "made");
    // Unlike `util::unique_path`, a dangling link counts as taken: the caller
    // would write through it to wherever it points.
    const fs::path target = util::take_free_name(real, util::safe_file_name(file_name), [&](const fs::path& candidate) {
        struct stat info;
        // Looked up by bare name in the held folder, so a path swapped meanwhile doesn't change
        // the answer. Only ENOENT means free; any other failure, such as a denied lookup, counts
        // as taken.
        return ::fstatat(held.folder.get(), candidate.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 &&
               errno == ENOENT;
    });
    return {text_of(target), "images/" + text_of(target.filename())};
}

std::string AgendoRepo::store_image(std::string_view md_path, std::string_view file_name,
                                    std::string_view bytes) const
{
    const fs::path images = util::resolve_inside(item_dir(md_path), "images");
    const fs::path stored = util::write_new(root_, images, util::safe_file_name(file_name), bytes);
    // The link is built from the path that was really written, since the stored name can differ
    // from the one passed in.
    return "images/" + text_of(stored.filename());
}

// --- The list -----------------------------------------------------------------

std::vector<AttachmentInfo> AgendoRepo::attachments(std::string_view md_path) const
{
    const fs::path md = util::resolve(root_, md_path);
    return store::listed(md.parent_path(), util::read(md));
}

// Reads only; nothing is written back. A spec has its own way of listing, and everything else goes
// through attachments, which makes no such distinction itself.
std::vector<AttachmentInfo> AgendoRepo::list_attachments(std::string_view md_path) const
{
    const fs::path md = util::resolve(root_, md_path);
    if (planning::is_spec_path(root_, md)) return planning::spec_listed(md);
    return attachments(md_path);
}

std::vector<AttachmentInfo> AgendoRepo::reconcile_attachments(std::string_view md_path) const
{
    const fs::path md = util::resolve(root_, md_path);
    if (!planning::is_spec_path(root_, md)) return sync_attachments(md_path);
    // Called for its refusal alone; the path it returns isn't needed. It has to come before the
    // sync.
    spec_assets_inside(root_, md);
    return planning::spec_sync(root_, md, util::today());
}

// Works on the text the caller holds, which may differ from the file on disk, and writes nothing.
// The caller decides what to do with the result.
AttachmentSync AgendoRepo::sync_attachments_in_text(std::string_view md_path, std::string_view text) const
{
    const fs::path md = util::resolve(root_, md_path);
    store::Synced synced = store::sync(md.parent_path(), text, util::today());
    // Compared before the text is moved out on the next line; afterwards synced.text no longer
    // holds it.
    const bool changed = synced.text != text;
    return {std::move(synced.text), changed, std::move(synced.list)};
}

std::vector<AttachmentInfo> AgendoRepo::sync_attachments(std::string_view md_path) const
{
    std::vector<AttachmentInfo> list;
    // The folder's files are listed in the folder held for the write too.
    util::edit_inside(root_, util::resolve(root_, md_path), [&](const std::string& text, const fs::path& folder) {
        store::Synced synced = store::sync(folder, text, util::today());
        // The callback's return value is the new file text, so the list leaves through the
        // captured variable.
        list = std::move(synced.list);
        return std::move(synced.text);
    });
    return list;
}

void AgendoRepo::set_attachment_description(std::string_view md_path, std::string_view file,
                                            std::string_view description) const
{
    const fs::path md = util::resolve(root_, md_path);
    if (planning::is_spec_path(root_, md)) {
        spec_assets_inside(root_, md);
        planning::spec_set_description(root_, md, file, description);
        return;
    }
    util::edit_inside(root_, md, [&](const std::string& text, const fs::path& folder) {
        return store::set_description(folder, text, file, description);
    });
}

// Changes only the text passed in; md_path serves just to find the folder the list belongs to.
std::string AgendoRepo::set_attachment_description_in_text(std::string_view md_path, std::string_view text,
                                                           std::string_view file, std::string_view description) const
{
    return store::set_description(util::resolve(root_, md_path).parent_path(), text, file, description);
}

// --- Removing and renaming ------------------------------------------------------

std::vector<AttachmentInfo> AgendoRepo::remove_attachment(std::string_view md_path, std::string_view file) const
{
    const AssetBase base = asset_base(md_path);
    // The file goes before the list is reconciled, so the sync sees the folder without it.
    store::FolderStore::remove(root_, base.folder, file);
    return reconcile_in(md_path, base);
}

// Removes the file only. The Markdown keeps its list and links until a sync or an edit changes
// them.
void AgendoRepo::delete_attachment_file(std::string_view md_path, std::string_view file) const
{
    store::FolderStore::remove(root_, item_dir(md_path), file);
}

// Checks come first, then the file is renamed, then the Markdown follows. The returned name is
// relative to the base folder, without the spec-assets prefix.
std::string AgendoRepo::rename_attachment(std::string_view md_path, std::string_view file,
                                          std::string_view new_name) const
{
    const AssetBase base = asset_base(md_path);
    const fs::path md = util::resolve(root_, md_path);
    // Renaming the item file or a spec's list through here would lose them.
    store::in_attachment_folders(base.folder, file);
    const fs::path path = util::resolve_inside(base.folder, file);
    std::error_code error;
    // A folder is refused as well, and so is a path whose status can't be read, as the error
    // overload then returns false.
    if (!fs::is_regular_file(path, error)) throw AgendoError::not_found(fmt::format("“{}” doesn't exist.", file));
    const std::string name = util::safe_file_name(text::trim(new_name));

    // Taken from the path the rename returns rather than from name, which lacks the sub-folder:
    // "docs/a.pdf" renamed to "b.pdf" gives "docs/b.pdf". In a spec the links then go from
    // "spec-assets/docs/a.pdf" to "spec-assets/docs/b.pdf".
    const std::string new_file = util::rel(base.folder, store::FolderStore::rename(root_, path, name));
    const std::string old_link = link_for(base.spec, file), new_link = link_for(base.spec, new_file);
    // The description goes with the file, taken from the list in the folder held for its write.
    if (base.spec) {
        util::edit_inside(root_, md, [&](const std::string& text, const fs::path&) {
            return planning::rename_links(text, old_link, new_link);
        });
        // The pair holds the old and new names relative to the assets folder, not the links, and
        // tells the sync which entry became which.
        planning::spec_sync(root_, md, util::today(), {file, new_file});
        return new_file;
    }
    util::edit_inside(root_, md, [&](const std::string& text, const fs::path& folder) {
        // Read under the old name from the text as it was, before the sync below works from a
        // folder where that file no longer exists.
        const std::string description = store::description_of(store::listed(folder, text), file);
        const std::string today = util::today();
        // Links are renamed before the sync, so it works on text that already points at the new
        // name.
        const std::string synced = store::sync(folder, planning::rename_links(text, old_link, new_link), today).text;
        return description.empty() ? synced : store::set_description(folder, synced, new_file, description);
    });
    return new_file;
}

// --- Links and paths ------------------------------------------------------------

std::string AgendoRepo::attachment_link(std::string_view md_path, std::string_view file) const
{
    // A single-file item has no folder for the link to lead into.
    const AssetBase base = asset_base(md_path);
    // The resolved path isn't used; the call stands here so that a name it rejects never becomes a
    // link.
    util::resolve(base.folder, file);
    return link_for(base.spec, file);
}

std::string AgendoRepo::attachment_path(std::string_view md_path, std::string_view file) const
{
    return text_of(util::resolve_inside(asset_base(md_path).folder, file));
}

// Searches for the link as the Markdown would write it, so a bare file name in a spec isn't what
// is looked for. A single-file item throws through asset_base instead of giving false.
bool AgendoRepo::attachment_is_linked(std::string_view md_path, std::string_view file) const
{
    const std::string link = attachment_link(md_path, file);
    return planning::is_linked(util::read(util::resolve(root_, md_path)), link);
}

}  // namespace agendo
