// Reading item files once for the scan, the lists and the ids, and keeping
// what they say while their files stay as they were.
#include "repo/scan/item_headers.h"

#include "markdown/frontmatter.h"
#include "model/classify.h"
#include "repo/scan/change_journal.h"
#include "repo/scan/parallel.h"
#include "repo/scan/scan.h"
#include "base/utf8.h"
#include "base/files.h"

#include <sys/stat.h>


namespace agendo::scan {
namespace {

// The start of `bytes` as `util::read_prefix` would read it from the file.
std::string_view valid_prefix(std::string_view bytes, std::size_t limit)
{
    bytes = bytes.substr(0, limit);
    return bytes.substr(0, utf8::valid_prefix_length(bytes));
}

}  // namespace

ItemHeader read_header(const fs::path& root, const items::ItemFile& file)
{
    const std::optional<std::string> bytes = util::read_regular_inside(root, file.md, std::string().max_size());
    const std::string_view all = bytes ? std::string_view(*bytes) : std::string_view();
    ItemHeader header;
    if (bytes && utf8::is_valid(all)) header.text = items::read_item_text(file, all);
    if (header.text && all.size() <= type_prefix_bytes) {
        // Both prefixes are the whole text: its one reading answers for them.
        const ItemSummary& summary = header.text->summary;
        header.counted_type = summary.item_type;
        if (summary.id) {
            header.id = summary.id;
            header.created = summary.created;
        }
        return header;
    }
    header.counted_type = counted_type(file, valid_prefix(all, type_prefix_bytes));
    const frontmatter::FrontMatter front = frontmatter::parse(valid_prefix(all, items::id_prefix_bytes));
    if (const auto written = front.str("id")) {
        if (auto id = classify::parse_id(*written)) {
            header.id = std::move(id->id);
            header.created = front.str("created");
        }
    }
    return header;
}

std::vector<std::shared_ptr<const ItemHeader>> headers_of(WalkContext& context, const fs::path& root,
                                                          const std::vector<items::ItemFile>& files)
{
    std::vector<const items::ItemFile*> pointers;
    pointers.reserve(files.size());
    for (const items::ItemFile& file : files) pointers.push_back(&file);
    return headers_of(context, root, pointers);
}

std::vector<std::shared_ptr<const ItemHeader>> headers_of(WalkContext& context, const fs::path& root,
                                                          const std::vector<const items::ItemFile*>& files)
{
    ItemHeaders* headers = context.headers;
    const ChangeJournal* journal = context.journal;
    std::vector<std::shared_ptr<const ItemHeader>> read(files.size());
    std::vector<std::optional<Stamp>> stamps(files.size());
    std::vector<std::size_t> unread;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (headers) read[i] = headers->kept(*files[i], stamps[i], journal);
        if (!read[i]) unread.push_back(i);
    }
    parallel_for(unread.size(), [&](std::size_t k) {
        const std::size_t i = unread[k];
        read[i] = headers ? headers->read(root, *files[i], stamps[i], journal)
                          : std::make_shared<const ItemHeader>(read_header(root, *files[i]));
    });
    return read;
}

std::shared_ptr<const ItemHeader> ItemHeaders::get(const fs::path& root, const items::ItemFile& file)
{
    std::optional<Stamp> stamp;
    if (auto header = kept(file, stamp)) return header;
    return read(root, file, stamp);
}

namespace {

// Whether the journal vouches that `file` is as it was at `moment`.
bool quiet_since(const ChangeJournal* journal, const fs::path& file, std::uint64_t moment)
{
    const std::string_view path = file.native();
    const std::size_t slash = path.rfind('/');
    return journal && slash != std::string_view::npos &&
           journal->quiet_since(path.substr(0, slash), path.substr(slash + 1), moment);
}

}  // namespace

std::shared_ptr<const ItemHeader> ItemHeaders::kept(const items::ItemFile& file, std::optional<Stamp>& stamp,
                                                    const ChangeJournal* journal)
{
    // Links are read anew each time: their target's times aren't theirs.
    struct stat info;
    if (file.status) info = *file.status;
    else if (::lstat(file.md.c_str(), &info) != 0) return nullptr;
    if (!S_ISREG(info.st_mode)) return nullptr;
    stamp.emplace(info);
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(file.md.native());
    if (found == entries_.end()) return nullptr;
    Entry& entry = found->second;
    if (entry.stamp != *stamp || entry.own_folder_file != file.own_folder_file) return nullptr;
    if (entry.vouched_from && !quiet_since(journal, file.md, *entry.vouched_from)) return nullptr;
    entry.seen = walk_;
    return entry.header;
}

std::shared_ptr<const ItemHeader> ItemHeaders::read(const fs::path& root, const items::ItemFile& file,
                                                    const std::optional<Stamp>& stamp, const ChangeJournal* journal)
{
    // A file that hasn't settled is kept only from a moment its folder is
    // watched: a second change in the same clock tick leaves a notice, if no new stamp.
    std::optional<std::uint64_t> vouched_from;
    if (stamp && !stamp->settled() && journal) {
        const std::uint64_t moment = journal->now();
        if (quiet_since(journal, file.md, moment)) vouched_from = moment;
    }
    // Stamped before reading: a change during the read makes the next call read again.
    auto header = std::make_shared<const ItemHeader>(read_header(root, file));
    if (!stamp || (!stamp->settled() && !vouched_from)) return header;

    const std::lock_guard lock(mutex_);
    if (entries_.size() >= max_entries) {
        std::erase_if(entries_, [&](const auto& entry) { return entry.second.seen != walk_; });
    }
    if (entries_.size() < max_entries) {
        entries_.insert_or_assign(file.md.native(), Entry{*stamp, file.own_folder_file, header, walk_, vouched_from});
    }
    return header;
}

std::uint64_t ItemHeaders::begin_walk()
{
    const std::lock_guard lock(mutex_);
    return ++walk_;
}

void ItemHeaders::forget_unseen(std::uint64_t walk)
{
    const std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const auto& entry) { return entry.second.seen < walk; });
}

std::size_t ItemHeaders::size() const
{
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace agendo::scan
