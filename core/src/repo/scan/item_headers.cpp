// Reading item files once for the scan, the lists and the ids, and keeping
// what they say while their files stay as they were.
#include "repo/scan/item_headers.h"

#include "markdown/frontmatter.h"
#include "model/classify.h"
#include "repo/scan/change_journal.h"
#include "repo/scan/discover.h"
#include "repo/scan/folder_listings.h"
#include "repo/scan/parallel.h"
#include "repo/scan/scan.h"
#include "base/utf8.h"
#include "base/files.h"
#include "file_descriptor.h"

#include <sys/stat.h>

#include <functional>
#include <string_view>
#include <unordered_map>


namespace agendo::scan {
namespace {

// The start of `bytes` as `util::read_prefix` would read it from the file.
std::string_view valid_prefix(std::string_view bytes, std::size_t limit)
{
    bytes = bytes.substr(0, limit);
    return bytes.substr(0, utf8::valid_prefix_length(bytes));
}

}  // namespace

ItemHeader::ItemHeader(const std::optional<items::ItemText>& text, std::optional<ItemType> counted_type,
                       const std::optional<std::string>& id, const std::optional<std::string>& created)
{
    if (text) {
        const ItemSummary& item = text->summary;
        has_text_ = true;
        put(Id, item.id);
        put(Title, item.title);
        put(Status, item.status);
        put(Priority, item.priority);
        put(Created, item.created);
        put(Updated, item.updated);
        put(Implementation, item.implementation);
        put(Fix, item.fix);
        put(ApprovedOn, item.approved_on);
        done_count_ = item.done_count;
        task_count_ = item.task_count;
        attachment_count_ = item.attachment_count;
        item_type_ = item.item_type ? std::int8_t(*item.item_type) : -1;
        verified_ = item.verified ? std::int8_t(*item.verified) : -1;
        done_ = item.done ? std::int8_t(*item.done) : -1;
        approved_ = item.approved ? std::int8_t(*item.approved) : -1;
        has_front_matter_ = item.has_front_matter;
        lists_attachments_ = text->lists_attachments;
    }
    counted_type_ = counted_type ? std::int8_t(*counted_type) : -1;
    put(HeaderId, id);
    put(HeaderCreated, created);
    texts_.shrink_to_fit();
}

void ItemHeader::put(Field field, const std::optional<std::string>& value)
{
    if (value) {
        present_ |= std::uint16_t(1u << field);
        texts_ += *value;
    }
    ends_[field] = std::uint32_t(texts_.size());
}

std::optional<std::string_view> ItemHeader::field(Field field) const
{
    if (!(present_ & (1u << field))) return std::nullopt;
    const std::uint32_t start = field == 0 ? 0 : ends_[field - 1];
    return std::string_view(texts_).substr(start, ends_[field] - start);
}

std::optional<items::ItemText> ItemHeader::text() const
{
    if (!has_text_) return std::nullopt;
    const auto text = [&](Field at) -> std::optional<std::string> {
        const auto value = field(at);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    const auto yes_no = [](std::int8_t value) { return value < 0 ? std::nullopt : std::optional<bool>(value != 0); };
    items::ItemText read;
    ItemSummary& item = read.summary;
    item.id = text(Id);
    item.title = text(Title).value_or("");
    item.status = text(Status);
    item.priority = text(Priority);
    item.created = text(Created);
    item.updated = text(Updated);
    item.implementation = text(Implementation);
    item.fix = text(Fix);
    item.approved_on = text(ApprovedOn);
    item.done_count = done_count_;
    item.task_count = task_count_;
    item.attachment_count = attachment_count_;
    if (item_type_ >= 0) item.item_type = ItemType(item_type_);
    item.verified = yes_no(verified_);
    item.done = yes_no(done_);
    item.approved = yes_no(approved_);
    item.has_front_matter = has_front_matter_;
    read.lists_attachments = lists_attachments_;
    return read;
}

std::optional<ItemType> ItemHeader::counted_type() const
{
    return counted_type_ < 0 ? std::nullopt : std::optional<ItemType>(ItemType(counted_type_));
}

namespace {

// What `bytes` of item file `file` say (none: it couldn't be read).
ItemHeader header_of(const items::ItemFile& file, const std::optional<std::string>& bytes)
{
    const std::string_view all = bytes ? std::string_view(*bytes) : std::string_view();
    std::optional<items::ItemText> text;
    if (bytes && utf8::is_valid(all)) text = items::read_item_text(file, all);
    if (text && all.size() <= type_prefix_bytes) {
        // Both prefixes are the whole text: its one reading answers for them.
        const ItemSummary& summary = text->summary;
        const bool has_id = summary.id.has_value();
        return ItemHeader(text, summary.item_type, summary.id, has_id ? summary.created : std::nullopt);
    }
    const std::optional<ItemType> counted = counted_type(file, valid_prefix(all, type_prefix_bytes));
    const frontmatter::FrontMatter front = frontmatter::parse(valid_prefix(all, items::id_prefix_bytes));
    if (const auto written = front.str("id")) {
        if (auto id = classify::parse_id(*written)) return ItemHeader(text, counted, id->id, front.str("created"));
    }
    return ItemHeader(text, counted, std::nullopt, std::nullopt);
}

std::optional<std::string> read_bytes(const fs::path& root, const items::ItemFile& file, const HeldFolder& from)
{
    return util::read_regular_inside(root, file.md, from.fd, from.below(file.md), std::string().max_size());
}

// The abandoned temporary files beside an item folder's own file: that
// folder is never listed, so they are swept when the file is read anew.
void sweep_item_folder(const items::ItemFile& file, const HeldFolder& from)
{
    if (!file.own_folder_file) return;
    const std::string_view below = from.below(file.md);
    const std::size_t slash = below.rfind('/');
    if (slash == std::string_view::npos || slash == 0) return;
    sweep_abandoned(from.fd, std::string(below.substr(0, slash)).c_str(), file.md.parent_path());
}

std::uint64_t hash_of(const std::optional<std::string>& bytes)
{
    return bytes ? std::hash<std::string_view>{}(*bytes) ^ 1 : 0;
}

}  // namespace

ItemHeader read_header(const fs::path& root, const items::ItemFile& file, const HeldFolder& from)
{
    sweep_item_folder(file, from);
    return header_of(file, read_bytes(root, file, from));
}

std::vector<std::shared_ptr<const ItemHeader>> headers_of(WalkContext& context, const fs::path& root,
                                                          const std::vector<items::WalkedFile>& files)
{
    std::vector<const items::WalkedFile*> pointers;
    pointers.reserve(files.size());
    for (const items::WalkedFile& file : files) pointers.push_back(&file);
    return headers_of(context, root, pointers);
}

std::vector<std::shared_ptr<const ItemHeader>> headers_of(WalkContext& context, const fs::path& root,
                                                          const std::vector<const items::WalkedFile*>& files)
{
    // Ids of another table than the cache's (a context of its own) can't be looked up there.
    ItemHeaders* headers = context.headers && context.names == context.headers->names() ? context.headers : nullptr;
    const ChangeJournal* journal = context.journal;
    const PathNames& names = *context.path_names();
    ItemHeaders::Now now;
    if (journal) now = {journal->time(), journal->lapses()};
    std::vector<std::shared_ptr<const ItemHeader>> read(files.size());
    std::vector<std::size_t> unread;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const items::WalkedFile& file = *files[i];
        if (headers && file.stamp) read[i] = headers->kept(file.md, *file.stamp, file.own_folder_file, now, journal);
        if (!read[i]) unread.push_back(i);
    }
    // Opened here, before the files: a file is opened below the folder as it
    // is now. One open serves all the files two levels below a folder (an
    // agendo folder above its item folders); their paths are written out on
    // the reading threads, which on a new repo object took the caller a tenth of a scan.
    std::unordered_map<PathNames::Id, scrivlet::files::FileDescriptor> held;
    std::vector<HeldFolder> from(unread.size());
    PathNames::Id last_above = PathNames::none;
    HeldFolder last_from;
    for (std::size_t k = 0; k < unread.size(); ++k) {
        const PathNames::Id above = names.parent(names.parent(files[unread[k]]->md));
        if (above != last_above) {
            last_above = above;
            last_from = {};
            const std::string folder = names.path(above);
            // Under "/" or no folder at all, the file is opened by its whole path.
            if (folder.size() > 1) {
                auto open = held.find(above);
                if (open == held.end()) {
                    open = held.emplace(above, ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)).first;
                }
                if (open->second.isOpen()) last_from = {open->second.get(), folder.size()};
            }
        }
        from[k] = last_from;
    }
    parallel_for(unread.size(), [&](std::size_t k) {
        const items::WalkedFile& file = *files[unread[k]];
        const items::ItemFile item_file(names.path(file.md), file.own_folder_file);
        read[unread[k]] = headers ? headers->read(file.md, root, item_file, file.stamp, now, journal, from[k])
                                  : std::make_shared<const ItemHeader>(read_header(root, item_file, from[k]));
    });
    return read;
}

ItemHeaders::ItemHeaders(std::shared_ptr<PathNames> names) : names_(std::move(names)) {}

std::shared_ptr<const ItemHeader> ItemHeaders::get(const fs::path& root, const items::ItemFile& file)
{
    // Links are read anew each time: their target's times aren't theirs.
    struct stat info;
    std::optional<Stamp> stamp;
    if (::lstat(file.md.c_str(), &info) == 0 && S_ISREG(info.st_mode)) stamp.emplace(info);
    const PathNames::Id id = names_->intern(file.md.native());
    if (stamp) {
        if (auto header = kept(id, *stamp, file.own_folder_file, {})) return header;
    }
    return read(id, root, file, stamp, {});
}

namespace {

// Whether the journal vouches that `file` is as it was at `moment`.
bool quiet_since(const ChangeJournal* journal, std::string_view path, std::uint64_t moment)
{
    const std::size_t slash = path.rfind('/');
    return journal && slash != std::string_view::npos &&
           journal->quiet_since(path.substr(0, slash), path.substr(slash + 1), moment);
}

// The bytes read at `then` may have changed unnoticed by `now`: a vouching
// period has gone by, or the journal's vouching lapsed, since.
bool may_have_changed_unnoticed(const ItemHeaders::Now& then, const ItemHeaders::Now& now)
{
    return now.lapses > then.lapses || now.time - then.time >= ChangeJournal::vouching_period;
}

}  // namespace

std::shared_ptr<const ItemHeader> ItemHeaders::kept(PathNames::Id id, const Stamp& stamp, bool own_folder_file,
                                                    const Now& now, const ChangeJournal* journal)
{
    Shard& shard = shard_of(id);
    const std::lock_guard lock(shard.mutex);
    const auto found = shard.entries.find(id);
    if (found == shard.entries.end()) return nullptr;
    Entry& entry = found->second;
    if (entry.stamp != stamp || entry.own_folder_file != own_folder_file) return nullptr;
    if (may_have_changed_unnoticed(entry.compared, now)) return nullptr;
    if (entry.vouched_from != 0 && !quiet_since(journal, names_->path(id), entry.vouched_from)) return nullptr;
    entry.seen = walk_.load();
    return entry.header;
}

std::shared_ptr<const ItemHeader> ItemHeaders::read(PathNames::Id id, const fs::path& root,
                                                    const items::ItemFile& file, const std::optional<Stamp>& stamp,
                                                    const Now& now, const ChangeJournal* journal, const HeldFolder& from)
{
    // A file that hasn't settled is kept only from a moment its folder is
    // watched: a second change in the same clock tick leaves a notice, if no new stamp.
    std::uint64_t vouched_from = 0;
    if (stamp && !stamp->settled() && journal) {
        const std::uint64_t moment = journal->now();
        if (quiet_since(journal, file.md.native(), moment)) vouched_from = moment;
    }
    // Stamped before reading: a change during the read makes the next call read again.
    const std::optional<std::string> bytes = read_bytes(root, file, from);
    const std::uint64_t bytes_hash = hash_of(bytes);
    Shard& shard = shard_of(id);
    if (stamp) {
        // The same bytes under the same stamp: what was read from them still holds.
        const std::lock_guard lock(shard.mutex);
        const auto found = shard.entries.find(id);
        if (found != shard.entries.end() && found->second.stamp == *stamp && found->second.bytes_hash == bytes_hash &&
            found->second.own_folder_file == file.own_folder_file) {
            Entry& entry = found->second;
            entry.compared = now;
            entry.seen = walk_.load();
            entry.vouched_from = vouched_from;
            if (!stamp->settled() && vouched_from == 0) {
                auto header = entry.header;
                shard.entries.erase(found);
                return header;
            }
            return entry.header;
        }
    }
    sweep_item_folder(file, from);
    auto header = std::make_shared<const ItemHeader>(header_of(file, bytes));
    const std::lock_guard lock(shard.mutex);
    // A file stamped but not read was moved or removed since, or a folder above it was: moved
    // back, it brings the same stamp, so that what the failed read gave must not be kept under it.
    if (!stamp || !bytes || (!stamp->settled() && vouched_from == 0)) {
        shard.entries.erase(id);
        return header;
    }
    const std::uint64_t walk = walk_.load();
    constexpr std::size_t max_in_shard = max_entries / shard_count;
    if (shard.entries.size() >= max_in_shard && !shard.entries.contains(id)) {
        // Once full, what the current walk hasn't asked for goes; if that
        // frees too little, everything does, so that the next insertions don't scan again.
        std::erase_if(shard.entries, [&](const auto& entry) { return entry.second.seen != walk; });
        if (shard.entries.size() >= max_in_shard / 2) shard.entries.clear();
    }
    shard.entries.insert_or_assign(id, Entry{*stamp, header, bytes_hash, walk, vouched_from, now, file.own_folder_file});
    return header;
}

std::uint64_t ItemHeaders::begin_walk()
{
    return ++walk_;
}

void ItemHeaders::forget_unseen(std::uint64_t walk)
{
    for (Shard& shard : shards_) {
        const std::lock_guard lock(shard.mutex);
        std::erase_if(shard.entries, [&](const auto& entry) { return entry.second.seen < walk; });
    }
}

std::size_t ItemHeaders::size() const
{
    std::size_t size = 0;
    for (const Shard& shard : shards_) {
        const std::lock_guard lock(shard.mutex);
        size += shard.entries.size();
    }
    return size;
}

}  // namespace agendo::scan
