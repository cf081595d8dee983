// The process's watch cap lowered while it lives: past it, folders go
// unwatched and only the stamps vouch for what was read there.
#pragma once

#include "repo/scan/change_journal.h"

#include <cstddef>

namespace agendo::test {

class LoweredWatchCap {
public:
    explicit LoweredWatchCap(std::size_t cap) { scan::ChangeJournal::set_process_watch_cap(cap); }
    ~LoweredWatchCap() { scan::ChangeJournal::set_process_watch_cap(was_); }
    LoweredWatchCap(const LoweredWatchCap&) = delete;
    LoweredWatchCap& operator=(const LoweredWatchCap&) = delete;

private:
    std::size_t was_ = scan::ChangeJournal::process_watch_cap();
};

}  // namespace agendo::test
