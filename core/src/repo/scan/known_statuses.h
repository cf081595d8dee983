// The answers of status calls the walks made, kept by the repo and given
// again while the change journal vouches that nothing changed where they were
// asked: no notice named the entry in its folder (for an entry missing, none
// came about the folder's entries) and, for a folder, none came about its own
// entries (its times change with them). Links aren't kept: their
// targets may lie anywhere. Thread-safe; bounded by `max_entries`.
#pragma once

#include "repo/scan/change_journal.h"
#include "repo/scan/path_map.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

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
    // About 250 bytes each.
    static constexpr std::size_t max_entries = 200000;

    // What `lstat(path)` gave, when the journal still vouches for it; `folder`
    // is the path's folder (`path` up to its last "/").
    std::optional<KnownStatus> find(std::string_view path, std::string_view folder,
                                    const ChangeJournal& journal) const;
    // Keeps what `lstat(path)` gave when asked after `moment`.
    void keep(std::string_view path, const KnownStatus& status, std::uint64_t moment);

    std::size_t size() const;

private:
    struct Kept {
        KnownStatus status;
        std::uint64_t moment;
    };

    mutable std::mutex mutex_;
    PathMap<Kept> kept_;
};

}  // namespace agendo::scan
