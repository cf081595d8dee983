// The answers of status calls the walks made, kept by the repo and given
// again while the change journal vouches that nothing changed where they were
// asked: no notice named the entry in its folder (for an entry missing, none
// came about the folder's entries) and, for a folder, none came about its own
// entries (its times change with them). Links aren't kept: their
// targets may lie anywhere. Thread-safe; bounded by `max_entries`.
#pragma once

#include "repo/scan/change_journal.h"
#include "repo/scan/path_names.h"

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::scan {

struct KnownStatus {
    int error = 0;  // the call's errno; 0: it found the entry
    struct stat info {};
};

// What a status answer depends on in the folder holding the entry: a file's
// answer on what the file holds, the others (none found, a folder) on the
// folder's entries alone; a folder's answer also on its own entries.
Scope scope_in_folder(const KnownStatus& status);
// The journal can vouch for the answer at all: a link's target may lie
// anywhere, a file linked from another folder can change through that one,
// and another device may be a file system that doesn't notify.
bool can_vouch_for(const KnownStatus& status, const ChangeJournal& journal);

class KnownStatuses {
public:
    // 48 bytes each, by the id of their path in `names`.
    static constexpr std::size_t max_entries = 1'000'000;

    explicit KnownStatuses(std::shared_ptr<PathNames> names = std::make_shared<PathNames>());

    // What `lstat(path)` gave, when the journal still vouches for it; `folder`
    // is the path's folder (`path` up to its last "/").
    std::optional<KnownStatus> find(std::string_view path, std::string_view folder,
                                    const ChangeJournal& journal) const;
    // Keeps what `lstat(path)` gave when asked after `moment`.
    void keep(std::string_view path, const KnownStatus& status, std::uint64_t moment);

    std::size_t size() const;

private:
    // What of a status the walks use, packed.
    struct Kept {
        std::uint64_t moment = 0;
        std::uint64_t inode = 0;  // on `device_`
        std::int64_t size = 0;
        std::int64_t modified_ns = 0;
        std::int64_t changed_ns = 0;
        std::uint16_t mode = 0;
        std::uint16_t links = 0;  // at most 65,535: one is all that matters
        std::int16_t error = 0;
        bool kept = false;  // false: a free slot

        KnownStatus status(dev_t device) const;
    };
    // Slots by path id, a block at a time: ids are dense, and blocks never move.
    static constexpr std::size_t block_size = 4096;
    using Block = std::array<Kept, block_size>;

    const std::shared_ptr<PathNames> names_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Block>> blocks_;
    // The device of every entry found: the first one kept. Only the root's can be vouched for.
    std::optional<dev_t> device_;
    std::size_t size_ = 0;
};

}  // namespace agendo::scan
