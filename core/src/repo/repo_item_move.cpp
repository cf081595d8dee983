// AgendoRepo's operations that rename items on disk: a new id (and folder
// name), a move into another agendo folder, and a single file turned into an
// item folder. Renames never replace what is at the target: a name taken,
// even meanwhile, moves on to its first free numbered form.
#include "repo/repo.h"

#include "model/classify.h"
#include "base/error.h"
#include "markdown/frontmatter.h"
#include "repo/items/id_allocator.h"
#include "repo/items/item_folder.h"
#include "repo/items/items.h"
#include "repo/refuse_link.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/clock_random.h"
#include "base/files.h"
#include "base/paths.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace agendo {

namespace fs = std::filesystem;

namespace {

// Moves `from` into `dir`, both in the repo at `root`, under `name` or its first
// free numbered form; Io names `from`.
fs::path move_into(const fs::path& root, const fs::path& from, const fs::path& dir, std::string_view name)
{
    std::error_code error;
    fs::path moved = util::move_to_free_name(root, from, dir, name, error);
    if (error) throw AgendoError::io(from, error);
    return moved;
}

bool same_folder(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    return a == b || fs::equivalent(a, b, error);
}

}  // namespace

ItemSummary AgendoRepo::renumber(std::string_view md_path) const
{
    const fs::path md = util::resolve_inside(root_, md_path);
    const ItemSummary item = summary_at(md);
    item_folder_of(md);
    if (!item.item_type) throw AgendoError::invalid("The item's type isn't known, so it can't get an id.");
    const std::string id = next_id(*item.item_type);
    const std::string today = util::today();
    util::edit_inside(root_, md, [&](const std::string& text, const fs::path&) {
        return frontmatter::set_scalar(frontmatter::set_scalar(text, "id", id), "updated", today);
    });

    if (!item.item_dir) return summary_at(md);
    const fs::path dir = util::resolve_inside(root_, *item.item_dir);
    const std::string name = dir.filename().native();
    const std::string_view dir_name = utf8::is_valid(name) ? std::string_view(name) : std::string_view();
    std::optional<std::string> old_id = item.id;
    if (!old_id) {
        if (auto named = classify::id_in_name(dir_name)) old_id = std::move(named->id);
    }
    if (!old_id || !text::ascii_upper(dir_name).starts_with(text::ascii_upper(*old_id))) return summary_at(md);
    const std::string new_name = fmt::format("{}{}", id, dir_name.substr(old_id->size()));
    return summary_at(move_into(root_, dir, dir.parent_path(), new_name) / md.filename());
}

ItemSummary AgendoRepo::move_item(std::string_view md_path, std::string_view folder) const
{
    const fs::path md = util::resolve_inside(root_, md_path);
    const ItemSummary item = summary_at(md);
    const FolderNode node = folder_node(folder);
    if (!node.is_agendo) throw AgendoError::invalid(fmt::format("“{}” isn't an agendo folder.", utf8::lossy(folder)));
    if (item.item_type && !folder_kind_accepts(node.kind, *item.item_type)) {
        throw AgendoError::invalid(fmt::format("“{}” holds {} only; a {} can't go there.", utf8::lossy(folder),
                                               to_text(node.kind), type_word(*item.item_type)));
    }
    // The item's own folder, however it is written ("bugs/", "./bugs", a link
    // to it): moving there would only rename the item to a numbered name.
    const fs::path destination = util::resolve_inside(root_, folder);
    if (same_folder(root_ / item.folder, destination)) return item;

    if (!item.item_dir) {
        refuse_link(root_, md, "move", "file");
        return summary_at(move_into(root_, md, destination, utf8::lossy(md.filename().native())));
    }
    const fs::path dir = util::resolve_inside(root_, *item.item_dir);
    refuse_link(root_, dir, "move", "folder");
    return summary_at(move_into(root_, dir, destination, utf8::lossy(dir.filename().native())) / md.filename());
}

ItemSummary AgendoRepo::convert_to_folder(std::string_view md_path) const
{
    const fs::path md = util::resolve_inside(root_, md_path);
    // Converting a link would leave the file it leads to and a copy of it in the
    // new folder: two items of one id.
    refuse_link(root_, md, "convert", "file");
    const FolderNode node = item_folder_of(md);
    const fs::path folder = util::resolve_inside(root_, node.rel_path);
    if (items::is_folder_item(md, folder)) return summary_at(md);
    // Read, written and removed in the one folder held: a folder on the way swapped meanwhile
    // can neither hand in another file's text nor have this one's removed unwritten.
    const scrivlet::files::PlaceBeneath place = util::entry_place_inside(root_, md, "converted");
    IdAllocator ids = allocator();
    const items::IdSource draw = [&ids](ItemType type) { return ids.next(type); };
    for (int tries = 0; tries < util::rewrite_tries; ++tries) {
        util::at_rewrite_step(util::RewriteStep::reading);
        struct stat item_file;
        if (::fstatat(place.folder.get(), place.name.c_str(), &item_file, AT_SYMLINK_NOFOLLOW) != 0) {
            throw AgendoError::io(md, {errno, std::system_category()});
        }
        const std::optional<std::string> original = util::read_at(place, md);
        if (!original) throw AgendoError::io(md, std::make_error_code(std::errc::no_such_file_or_directory));
        std::string text = *original;
        if (auto completed = items::complete_front_matter(text, items::display_name(md), node.kind, draw, util::today())) {
            text = std::move(*completed);
        }
        const ItemSummary item = items::summarize(root_, folder, node.kind, md, text);
        if (!item.id) throw AgendoError::invalid("Set the item's type (feature or bug) before converting it.");

        const auto block = frontmatter::find(text);
        const std::size_t split = block ? block->end : 0;
        const std::string converted = text.substr(0, split) + items::rebase_links_one_level_down(text.substr(split));
        util::at_rewrite_step(util::RewriteStep::writing);
        // A private item stays private, and its owner's: every other write keeps a file's mode and owner.
        const fs::path readme = items::write_item_folder_at(place, md.parent_path(), items::item_dir_name(*item.id, item.title),
                                                            converted, &item_file);
        if (util::still_holds(place, original)) {
            if (::unlinkat(place.folder.get(), place.name.c_str(), 0) != 0) {
                throw AgendoError::io(md, {errno, std::system_category()});
            }
            return summary_at(readme);
        }
        // Saved by another program since the read: its new text is converted instead.
        const fs::path made = readme.parent_path().filename();
        ::unlinkat(place.folder.get(), (made / readme.filename()).c_str(), 0);
        ::unlinkat(place.folder.get(), made.c_str(), AT_REMOVEDIR);
    }
    throw AgendoError(AgendoError::Kind::Io, fmt::format("“{}” kept being changed by another program, so it wasn't converted.",
                                                         utf8::lossy(md.native())));
}

}  // namespace agendo
