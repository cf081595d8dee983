// What item files say, read once and kept by the repo: the summary the list
// shows, the type the folder counts take and the id collected for new items.
// An entry is used only while the file keeps its stamp (stamp.h), and once
// a vouching period (change_journal.h) has gone by since its bytes were last
// read, they are read again and compared: a write through a shared mapping
// may change neither the stamp nor send a notice.
// Thread-safe; bounded by `max_entries`.
#pragma once

#include "model/model.h"
#include "repo/items/items.h"
#include "repo/scan/path_names.h"
#include "repo/scan/stamp.h"
#include "repo/scan/walk_context.h"

#include <fcntl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace agendo::items {
struct WalkedFile;
}

namespace agendo::scan {

namespace fs = std::filesystem;

// Bytes of each item file read to tell its type for the counts.
inline constexpr std::size_t type_prefix_bytes = 8192;

// What one item file's bytes say, as each reader takes them, packed: its
// texts in one buffer, the rest in a few bytes.
class ItemHeader {
public:
    ItemHeader(const std::optional<items::ItemText>& text, std::optional<ItemType> counted_type,
               const std::optional<std::string>& id, const std::optional<std::string>& created);

    // What the listing reads from the whole file; none when it isn't UTF-8 text.
    std::optional<items::ItemText> text() const;
    // The type the first 8 KiB give, for the folder counts.
    std::optional<ItemType> counted_type() const;
    // The id the first 16 KiB give (canonical), with `created` beside it.
    std::optional<std::string_view> id() const { return field(HeaderId); }
    std::optional<std::string_view> created() const { return field(HeaderCreated); }

private:
    enum Field : unsigned {
        Id,
        Title,
        Status,
        Priority,
        Created,
        Updated,
        Implementation,
        Fix,
        ApprovedOn,
        HeaderId,
        HeaderCreated,
        field_count
    };
    void put(Field field, const std::optional<std::string>& value);
    std::optional<std::string_view> field(Field field) const;

    std::string texts_;
    std::array<std::uint32_t, field_count> ends_{};
    std::uint16_t present_ = 0;  // a bit for each field
    std::uint32_t done_count_ = 0;
    std::uint32_t task_count_ = 0;
    std::uint32_t attachment_count_ = 0;
    std::int8_t item_type_ = -1;  // -1: none
    std::int8_t counted_type_ = -1;
    std::int8_t verified_ = -1;
    std::int8_t done_ = -1;
    std::int8_t approved_ = -1;
    bool has_text_ = false;
    bool has_front_matter_ = false;
    bool lists_attachments_ = false;
};

// A folder held open above item files while they are read: each is opened by
// the few names below it, not by every name of its path again.
struct HeldFolder {
    int fd = AT_FDCWD;
    std::size_t length = 0;  // of the folder's path, with which the files' paths start; 0: AT_FDCWD

    // `file`'s path as opened from the folder.
    const char* below(const fs::path& file) const { return file.c_str() + (length == 0 ? 0 : length + 1); }
};

// Reads `file` as the readers do; a file that can't be read, or isn't a
// regular file inside `root` (canonical), reads as empty.
ItemHeader read_header(const fs::path& root, const items::ItemFile& file, const HeldFolder& from = {});

// The headers of `files` (found by walks of this context), in their order;
// through the context's cache when it has one, so that unchanged files aren't
// read again. The files to read are read on a few threads; the kept ones are
// looked up on this one (a thread costs more than a status call, and on a
// loaded machine waiting for the slowest one costs more still).
std::vector<std::shared_ptr<const ItemHeader>> headers_of(WalkContext& context, const fs::path& root,
                                                          const std::vector<const items::WalkedFile*>& files);
std::vector<std::shared_ptr<const ItemHeader>> headers_of(WalkContext& context, const fs::path& root,
                                                          const std::vector<items::WalkedFile>& files);

class ItemHeaders {
public:
    // About 350 bytes each with their texts.
    static constexpr std::size_t max_entries = 400'000;

    explicit ItemHeaders(std::shared_ptr<PathNames> names = std::make_shared<PathNames>());

    // When a call looks: kept bytes are read again once a vouching period
    // has gone by, or the journal's vouching lapsed, since they were read.
    struct Now {
        std::chrono::steady_clock::time_point time;
        std::uint64_t lapses = 0;
    };

    // The header of `file`: the kept one while the file is unchanged, else read anew.
    std::shared_ptr<const ItemHeader> get(const fs::path& root, const items::ItemFile& file);
    // `get` in two steps: the kept header of the file whose id in the names
    // is `id` and whose stamp is `stamp`, or none...
    std::shared_ptr<const ItemHeader> kept(PathNames::Id id, const Stamp& stamp, bool own_folder_file,
                                           const Now& now, const ChangeJournal* journal = nullptr);
    // ...and the file read, kept under `stamp` when it has settled, or while
    // `journal` vouches for its folder.
    std::shared_ptr<const ItemHeader> read(PathNames::Id id, const fs::path& root, const items::ItemFile& file,
                                           const std::optional<Stamp>& stamp, const Now& now,
                                           const ChangeJournal* journal = nullptr, const HeldFolder& from = {});

    // Starts a walk that visits every listed item; `forget_unseen` then drops
    // the entries it didn't ask for: their files are gone or moved.
    std::uint64_t begin_walk();
    void forget_unseen(std::uint64_t walk);

    std::size_t size() const;
    const std::shared_ptr<PathNames>& names() const { return names_; }

private:
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const ItemHeader> header;
        std::uint64_t bytes_hash = 0;  // of the bytes the header was read from
        std::uint64_t seen = 0;
        // Read before the file settled: trusted only while the journal vouches
        // for its folder since then (0: it settled; the journal's moments start at 1).
        std::uint64_t vouched_from = 0;
        Now compared;  // when the bytes were last read
        bool own_folder_file = false;  // the display name the text was read with depends on it
    };

    // The entries split by id, each part under a lock of its own: the threads
    // reading a new repo's files keep their headers side by side.
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<PathNames::Id, Entry> entries;
    };
    static constexpr std::size_t shard_count = 16;
    Shard& shard_of(PathNames::Id id) { return shards_[id % shard_count]; }

    const std::shared_ptr<PathNames> names_;
    std::array<Shard, shard_count> shards_;
    std::atomic<std::uint64_t> walk_{0};
};

}  // namespace agendo::scan
