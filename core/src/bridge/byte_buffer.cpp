/*
 * Creates, grows, checks and releases byte buffers on malloc, realloc and free. Freeing and
 * growing check a buffer against one set of rules before touching its memory and throw when it
 * breaks them; ArgBuffer notes the broken rule at construction and throws only when its bytes are
 * asked for. Oversized requests throw, while failed allocations abort.
 */
#include "bridge/byte_buffer.h"

#include "bridge/wire.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace agendo::bridge {
namespace {

[[noreturn]] void out_of_memory(std::uint64_t size)
{
    std::fprintf(stderr, "agendo core: out of memory allocating %llu bytes\n", static_cast<unsigned long long>(size));
    std::abort();
}

void check_size(std::uint64_t size)
{
    if (size > std::uint64_t(std::numeric_limits<std::ptrdiff_t>::max())) throw std::length_error("capacity overflow");
}

}  // namespace

ByteBuffer allocate_buffer(std::uint64_t capacity, std::uint64_t len)
{
    check_size(capacity);
    // malloc(0) may give null, and a buffer handed out never has a null data.
    void* data = std::malloc(capacity == 0 ? 1 : capacity);
    if (!data) out_of_memory(capacity);
    return {capacity, len, static_cast<std::uint8_t*>(data)};
}

ByteBuffer buffer_alloc(std::uint64_t size)
{
    ByteBuffer buffer = allocate_buffer(size, size);
    std::memset(buffer.data, 0, size);
    return buffer;
}

ByteBuffer buffer_from_bytes(ForeignBytes bytes)
{
    // A null pointer of length 0 is an empty input and still yields a buffer with non-null data.
    if (!bytes.data) {
        if (bytes.len != 0) throw std::invalid_argument("null ForeignBytes had non-zero length");
        return allocate_buffer(0, 0);
    }
    // Tested before the cast, which would turn -1 into a huge unsigned size.
    if (bytes.len < 0) throw std::invalid_argument("bytes length negative or overflowed: " + std::to_string(bytes.len));
    ByteBuffer buffer = allocate_buffer(std::uint64_t(bytes.len), std::uint64_t(bytes.len));
    if (bytes.len > 0) std::memcpy(buffer.data, bytes.data, std::size_t(bytes.len));
    return buffer;
}

// A buffer of all zeros passes: `free` ignores its null pointer and `realloc` treats it as a new
// allocation.
const char* broken_buffer_rule(const ByteBuffer& buffer)
{
    if (!buffer.data && buffer.capacity != 0) return "ByteBuffer has a null data pointer and a non-zero capacity";
    if (!buffer.data && buffer.len != 0) return "ByteBuffer has a null data pointer and a non-zero length";
    if (buffer.len > buffer.capacity) return "ByteBuffer length exceeds its capacity";
    return nullptr;
}

void buffer_free(ByteBuffer buffer)
{
    if (const char* rule = broken_buffer_rule(buffer)) throw std::invalid_argument(rule);
    std::free(buffer.data);
}

// The caller must go on with the returned buffer, since `realloc` may move the bytes.
ByteBuffer buffer_reserve(ByteBuffer buffer, std::uint64_t additional)
{
    if (const char* rule = broken_buffer_rule(buffer)) throw std::invalid_argument(rule);
    // A subtraction, because the sum itself could wrap round.
    if (additional > std::numeric_limits<std::uint64_t>::max() - buffer.len) throw std::length_error("capacity overflow");
    const std::uint64_t wanted = buffer.len + additional;
    // With length 10 and capacity 16, 6 more bytes fit and the buffer comes back unchanged; 7 more
    // reallocate to exactly 17.
    if (buffer.data && wanted <= buffer.capacity) return buffer;
    check_size(wanted);
    void* data = std::realloc(buffer.data, wanted == 0 ? 1 : wanted);
    if (!data) out_of_memory(wanted);
    return {wanted, buffer.len, static_cast<std::uint8_t*>(data)};
}

ArgBuffer::ArgBuffer(ByteBuffer buffer) noexcept : buffer_(buffer), broken_rule_(broken_buffer_rule(buffer)) {}

ArgBuffer::~ArgBuffer()
{
    if (!broken_rule_) std::free(buffer_.data);
}

std::span<const std::uint8_t> ArgBuffer::bytes() const
{
    if (broken_rule_) throw LiftError(broken_rule_);
    if (!buffer_.data) return {};
    // The span covers `len`, not `capacity`, and is valid only while this object lives.
    return {buffer_.data, std::size_t(buffer_.len)};
}

}  // namespace agendo::bridge
