// The core's side of listeners implemented by the application. The
// application registers one table of C functions per listener interface at
// start-up; a proxy holding the application's handle calls through it on the
// core's own thread and waits for it to return.
//
// A failed call inside an entry point that the application called throws (a
// panic), which call_with_status turns into the call's status. On a core
// thread of its own (the watcher, the assistant runtime) a throw would end
// the thread's work, or the process: there the failure is one line on
// standard error, the event is dropped and the thread goes on.
#pragma once

#include "agendo_core.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace agendo::bridge {

inline constexpr const char* foreign_pointer_not_set = "Foreign pointer not set. Registering the callback table must come first.";

// The address of one registered table: written at start-up, read by every proxy.
template <class Table>
class ForeignPointerCell {
public:
    void set(const Table* table) { table_.store(table, std::memory_order_release); }

    const Table* get() const
    {
        const Table* table = table_.load(std::memory_order_acquire);
        if (!table) throw std::runtime_error(foreign_pointer_not_set);
        return table;
    }

    // For destructors, which can't throw: a missing table there ends the process.
    const Table* get_or_abort() const
    {
        const Table* table = table_.load(std::memory_order_acquire);
        if (!table) {
            std::fprintf(stderr, "%s\n", foreign_pointer_not_set);
            std::abort();
        }
        return table;
    }

private:
    std::atomic<const Table*> table_{nullptr};
};

// Reports a table function's failed status: a panic inside an entry point,
// else a line on standard error.
void fail_foreign_call(CallStatus& status);

// Calls a table function with the proxy's handle and its lowered argument,
// whose buffer the application takes over.
template <class Function, class Argument>
void call_foreign(Function function, std::uint64_t handle, Argument argument)
{
    CallStatus status{};
    std::uint8_t out_return = 0;
    function(handle, argument, &out_return, &status);
    if (status.code != CALL_STATUS_SUCCESS) fail_foreign_call(status);
}

}  // namespace agendo::bridge
