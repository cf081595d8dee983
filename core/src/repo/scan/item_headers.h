// What item files say, read once and kept by the repo: the summary the list
// shows, the type the folder counts take and the id collected for new items.
// An entry is used only while the file keeps its stamp (stamp.h).
// Thread-safe; bounded by `max_entries`.
#pragma once

#include "model/model.h"
#include "repo/items/items.h"
#include "repo/scan/stamp.h"
#include "repo/scan/walk_context.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace agendo::scan {

namespace fs = std::filesystem;

// Bytes of each item file read to tell its type for the counts.
inline constexpr std::size_t type_prefix_bytes = 8192;

// What one item file's bytes say, as each reader takes them.
struct ItemHeader {
    // What the listing reads from the whole file; none when it isn't UTF-8 text.
    std::optional<items::ItemText> text;
    // The type the first 8 KiB give, for the folder counts.
    std::optional<ItemType> counted_type;
    // The id the first 16 KiB give (canonical), with `created` beside it.
    std::optional<std::string> id;
    std::optional<std::string> created;
};

// Reads `file` as the readers do; a file that can't be read, or isn't a
// regular file inside `root` (canonical), reads as empty.
ItemHeader read_header(const fs::path& root, const items::ItemFile& file);

// The headers of `files`, in their order; through the context's cache when
// it has one, so that unchanged files aren't read again. The files to read are
// read on a few threads; the kept ones are looked up on this one (a thread
// costs more than a status call, and on a loaded machine waiting for the
// slowest one costs more still).
std::vector<std::shared_ptr<const ItemHeader>> headers_of(WalkContext& context, const fs::path& root,
                                                          const std::vector<const items::ItemFile*>& files);
std::vector<std::shared_ptr<const ItemHeader>> headers_of(WalkContext& context, const fs::path& root,
                                                          const std::vector<items::ItemFile>& files);

class ItemHeaders {
public:
    // 100,000 entries take about 60 MB.
    static constexpr std::size_t max_entries = 100000;

    // The header of `file`: the kept one while the file is unchanged, else read anew.
    std::shared_ptr<const ItemHeader> get(const fs::path& root, const items::ItemFile& file);
    // `get` in two steps: the kept header, or none with `stamp` set to what
    // the file's state is (none for a link or a file gone)...
    std::shared_ptr<const ItemHeader> kept(const items::ItemFile& file, std::optional<Stamp>& stamp,
                                           const ChangeJournal* journal = nullptr);
    // ...and the file read, kept under `stamp` when it has settled, or while
    // `journal` vouches for its folder.
    std::shared_ptr<const ItemHeader> read(const fs::path& root, const items::ItemFile& file,
                                           const std::optional<Stamp>& stamp, const ChangeJournal* journal = nullptr);

    // Starts a walk that visits every listed item; `forget_unseen` then drops
    // the entries it didn't ask for: their files are gone or moved.
    std::uint64_t begin_walk();
    void forget_unseen(std::uint64_t walk);

    std::size_t size() const;

private:
    struct Entry {
        Stamp stamp;
        bool own_folder_file = false;  // the display name the text was read with depends on it
        std::shared_ptr<const ItemHeader> header;
        std::uint64_t seen = 0;
        // Read before the file settled: trusted only while the journal vouches for its folder since then.
        std::optional<std::uint64_t> vouched_from;
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t walk_ = 0;
};

}  // namespace agendo::scan
