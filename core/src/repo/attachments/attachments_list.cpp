// The `attachments:` list of an item's front matter: reading its entries,
// writing it back in its one canonical form, and keeping it in step with the
// files on disk.
#include "repo/attachments/attachments.h"

#include "base/error.h"
#include "markdown/frontmatter.h"
#include "base/text.h"
#include "base/paths.h"

#include <fmt/format.h>

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace agendo::attachments {
namespace {

using Kind = yaml::Node::Kind;

// A string or a number, as its text.
std::optional<std::string> text_of(const yaml::Node* value)
{
    // A number counts because hand-written YAML may leave it unquoted: `description: 42` gives
    // "42". A missing key and a value of another kind, such as a list, both come back as none, so
    // callers treat them alike.
    if (!value || (value->kind != Kind::String && value->kind != Kind::Int && value->kind != Kind::Float)) {
        return std::nullopt;
    }
    return value->text;
}

// When a key is repeated, its first entry wins. The pointer leads into `mapping` and is valid only
// as long as that node.
const yaml::Node* value_of(const yaml::Node& mapping, std::string_view key)
{
    for (const yaml::Entry& entry : mapping.entries) {
        if (entry.key.kind == Kind::String && entry.key.text == key) return &entry.value;
    }
    return nullptr;
}

std::uint64_t size_of(const yaml::Node* value)
{
    std::uint64_t size = 0;
    if (!value || value->kind != Kind::Int) return 0;
    const std::string& digits = value->text;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    // The whole text must be one decimal number that fits 64 bits. "0x1F" stops at the "x", "-5"
    // is no unsigned number and a larger value overflows; each of them gives 0.
    return error == std::errc() && end == digits.data() + digits.size() ? size : 0;
}

// Tells whether a front-matter entry names a regular file inside the base
// folder. An entry may name a link that leads out of the item, and what it
// names is then no attachment. Components below the base are looked at one
// by one; only a path through a link has its real path compared, so the usual
// entry costs one system call instead of a real-path walk from the file-system root.
class BaseFolder {
public:
    explicit BaseFolder(const fs::path& base) : base_(base) {}

    bool holds_file(std::string_view file) const
    {
        fs::path path;
        try {
            path = util::resolve(base_, file);
        } catch (const AgendoError&) {
            // A path that `resolve` refuses makes this one entry count as absent instead of
            // failing the reading of the whole list.
            return false;
        }
        struct stat info;
        fs::path at = base_;
        for (const fs::path& part : path.lexically_relative(base_)) {
            at /= part;
            // After images/a.png has been looked at, images is remembered, so images/b.png costs a
            // single lstat. The last component is never skipped, which leaves `info` describing
            // the file itself after the loop.
            if (at != path && plain_folders_.contains(at.native())) continue;
            if (::lstat(at.c_str(), &info) != 0) return false;
            if (S_ISLNK(info.st_mode)) return holds_by_real_path(path);
            if (at != path && S_ISDIR(info.st_mode)) plain_folders_.insert(at.native());
        }
        // A path that names the base itself, or that the walk didn't arrive at, is no file in it.
        return at == path && at != base_ && S_ISREG(info.st_mode);
    }

private:
    bool holds_by_real_path(const fs::path& path) const
    {
        std::error_code error;
        if (!real_base_) real_base_ = fs::canonical(base_, error);
        const fs::path real = fs::canonical(path, error);
        // The second `canonical` call resets `error`, so a base that couldn't be resolved is
        // recognised by the empty path it left behind. That path stays cached and refuses later
        // links too.
        if (error || real_base_->empty()) return false;
        // Compared by component, not by character: /r/item2/x starts with the text /r/item but
        // isn't inside it.
        const auto [base_end, real_end] = std::mismatch(real_base_->begin(), real_base_->end(), real.begin(), real.end());
        return base_end == real_base_->end() && fs::is_regular_file(real, error);
    }

    // Held by reference, so the path given to the constructor must outlive this object.
    const fs::path& base_;
    mutable std::optional<fs::path> real_base_;
    mutable std::unordered_set<std::string> plain_folders_;  // below the base, known to be no links
};

// An element that is no mapping, or has no readable `file`, yields nothing and so is absent from
// any list rendered later. Every other key has a fallback.
std::optional<AttachmentInfo> entry_from_yaml(const BaseFolder& base, const yaml::Node& element)
{
    if (element.kind != Kind::Mapping) return std::nullopt;
    std::optional<std::string> file = text_of(value_of(element, "file"));
    if (!file) return std::nullopt;
    AttachmentInfo info;
    const std::optional<std::string> kind = text_of(value_of(element, "kind"));
    info.kind = kind ? parse_attachment_kind(*kind) : kind_for(*file);
    info.size = size_of(value_of(element, "size"));
    info.added = text_of(value_of(element, "added")).value_or("");
    info.description = text_of(value_of(element, "description")).value_or("");
    info.exists = base.holds_file(*file);
    // Moved last, since the kind and the existence check above still read the name.
    info.file = std::move(*file);
    return info;
}

// The date exactly as stored where YAML reads it back so; quoted only where
// the bare text would read as something else (a hand-written "a: b" would
// otherwise break the whole front matter).
std::string added_text(std::string_view added)
{
    const std::string scalar = frontmatter::scalar(added);
    if (scalar == added) return scalar;
    const yaml::Node plain = yaml::resolve_plain(added);
    const bool number = plain.kind == Kind::Int || plain.kind == Kind::Float;
    // If `scalar` quotes 20240501 only because it reads as a number, the bare text is kept:
    // `text_of` accepts numbers and returns the same digits. The text comparison ensures that
    // nothing is lost on the way.
    return number && plain.text == added ? std::string(added) : scalar;
}

std::optional<std::uint64_t> size_on_disk(const fs::path& path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    // None keeps "can't be read" apart from an empty file: `reconcile` then keeps the listed size,
    // while `fresh_entry` uses 0.
    if (error) return std::nullopt;
    return size;
}

}  // namespace

std::vector<AttachmentInfo> entries_from_yaml(const fs::path& base, const yaml::Node& list)
{
    std::vector<AttachmentInfo> entries;
    if (list.kind != Kind::Sequence) return entries;
    entries.reserve(list.items.size());
    // One object for the whole list, so that entries share the folders and the real base path it
    // remembers.
    const BaseFolder folder(base);
    for (const yaml::Node& element : list.items) {
        if (auto entry = entry_from_yaml(folder, element)) entries.push_back(std::move(*entry));
    }
    return entries;
}

std::vector<AttachmentInfo> listed(const fs::path& base, std::string_view text)
{
    const frontmatter::FrontMatter front = frontmatter::parse(text);
    const yaml::Node* list = front.get("attachments");
    return list ? entries_from_yaml(base, *list) : std::vector<AttachmentInfo>{};
}

// Only these five keys are written, in this order; any other key of a hand-written entry is not
// carried over.
std::vector<std::string> render(const std::vector<AttachmentInfo>& list)
{
    std::vector<std::string> lines;
    lines.reserve(list.size() * 5);
    for (const AttachmentInfo& entry : list) {
        lines.push_back("  - file: " + frontmatter::scalar(entry.file));
        lines.push_back(fmt::format("    kind: {}", to_text(entry.kind)));
        lines.push_back(fmt::format("    size: {}", entry.size));
        lines.push_back("    added: " + added_text(entry.added));
        lines.push_back("    description: " + frontmatter::scalar(entry.description));
    }
    return lines;
}

std::string description_of(const std::vector<AttachmentInfo>& list, std::string_view file)
{
    const auto entry = std::find_if(list.begin(), list.end(), [&](const AttachmentInfo& info) { return info.file == file; });
    // An unlisted file and one with an empty description give the same answer.
    return entry != list.end() ? entry->description : std::string();
}

AttachmentInfo fresh_entry(const fs::path& base, std::string file, std::string_view today)
{
    AttachmentInfo info;
    info.kind = kind_for(file);
    info.size = size_on_disk(util::resolve(base, file)).value_or(0);
    info.added = today;
    info.exists = true;
    info.file = std::move(file);
    return info;
}

// Kept entries stay in their old order and new files follow in the order of `disk`. With old a, b
// (missing), a and disk a, c the result is a, c.
std::vector<AttachmentInfo> reconcile(const fs::path& base, const std::vector<AttachmentInfo>& old,
                                      const std::vector<std::string>& disk, std::string_view today)
{
    std::vector<AttachmentInfo> list;
    // Views into the strings of `old` and `disk`, which stay unchanged while this runs.
    std::unordered_set<std::string_view> taken;
    for (const AttachmentInfo& entry : old) {
        // The existence test comes first, so a missing entry doesn't claim its name and a file of
        // that name in `disk` still gets a fresh entry.
        if (!entry.exists || !taken.insert(entry.file).second) continue;
        list.push_back(entry);
        list.back().size = size_on_disk(util::resolve(base, entry.file)).value_or(entry.size);
    }
    for (const std::string& file : disk) {
        if (taken.insert(file).second) list.push_back(fresh_entry(base, file, today));
    }
    return list;
}

bool same_entries(const std::vector<AttachmentInfo>& old, const std::vector<AttachmentInfo>& reconciled)
{
    if (old.size() != reconciled.size()) return false;
    for (std::size_t i = 0; i < old.size(); ++i) {
        const AttachmentInfo& a = old[i];
        const AttachmentInfo& b = reconciled[i];
        // The date and description aren't compared, because `reconcile` copies them unchanged for
        // the entries it keeps. Positions matter: a dropped duplicate already changes the length.
        if (a.file != b.file || a.size != b.size || a.kind != b.kind) return false;
    }
    return true;
}

Synced sync(const fs::path& base, std::string_view text, std::string_view today)
{
    const frontmatter::FrontMatter front = frontmatter::parse(text);
    const yaml::Node* key = front.get("attachments");
    const std::vector<AttachmentInfo> old = key ? entries_from_yaml(base, *key) : std::vector<AttachmentInfo>{};
    Synced out{{}, reconcile(base, old, files_on_disk(base), today)};
    const bool in_step = same_entries(old, out.list) && front.present && (key || out.list.empty());
    // A text without front matter gets a block only when there is a file to list; otherwise it is
    // returned as it came.
    const bool rewrite = !in_step && (front.present || !out.list.empty());
    out.text = rewrite ? frontmatter::set_block(text, "attachments", render(out.list)) : std::string(text);
    return out;
}

std::string set_description(const fs::path& base, std::string_view text, std::string_view file,
                            std::string_view description)
{
    // The whole list is rendered again, so the other entries take the canonical form too. Entries
    // whose file is missing stay, and sizes aren't refreshed; that is left to `sync`.
    std::vector<AttachmentInfo> list = listed(base, text);
    const auto entry = std::find_if(list.begin(), list.end(), [&](const AttachmentInfo& info) { return info.file == file; });
    if (entry == list.end()) {
        throw AgendoError::not_found(fmt::format("“{}” isn't an attachment of this item", file));
    }
    entry->description = text::trim(description);
    return frontmatter::set_block(text, "attachments", render(list));
}

}  // namespace agendo::attachments
