// The core's side of byte buffers: every ByteBuffer that crosses the call
// interface is allocated and released here. Allocations come from malloc so
// that a buffer can be released with nothing but its data pointer, whatever
// made it. Violations of the buffer rules throw (a panic for the caller's
// call status); exhausted memory ends the process.
#pragma once

#include "agendo_core.h"

#include <cstdint>
#include <span>

namespace agendo::bridge {

// A buffer of `len` bytes with room for `capacity`; data is never null.
ByteBuffer allocate_buffer(std::uint64_t capacity, std::uint64_t len);

ByteBuffer buffer_alloc(std::uint64_t size);
ByteBuffer buffer_from_bytes(ForeignBytes bytes);
void buffer_free(ByteBuffer buffer);
ByteBuffer buffer_reserve(ByteBuffer buffer, std::uint64_t additional);

// Why `buffer` breaks the buffer rules, or null when it keeps them.
const char* broken_buffer_rule(const ByteBuffer& buffer);

// An argument buffer taken over by an entry point and released when this
// goes, whatever the call's outcome. A buffer that breaks the rules is not
// touched: its lift fails with the broken rule.
class ArgBuffer {
public:
    explicit ArgBuffer(ByteBuffer buffer) noexcept;
    ~ArgBuffer();
    ArgBuffer(const ArgBuffer&) = delete;
    ArgBuffer& operator=(const ArgBuffer&) = delete;

    // The buffer's `len` bytes; throws LiftError for a broken buffer.
    std::span<const std::uint8_t> bytes() const;

private:
    ByteBuffer buffer_;
    const char* broken_rule_;
};

}  // namespace agendo::bridge
