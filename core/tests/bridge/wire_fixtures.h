// Helpers of the core's wire tests: the bytes the core writes for a value.
#pragma once

#include "bridge/byte_buffer.h"
#include "bridge/wire.h"
#include "bridge/wire_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace agendo::test {

template <class T>
Bytes encode(const T& value)
{
    const ByteBuffer buffer = bridge::write_buffer(value);
    Bytes bytes(buffer.data, buffer.data + buffer.len);
    bridge::buffer_free(buffer);
    return bytes;
}

// `value` is written as `bytes` and read back from them.
template <class T>
void expect_wire_form(const T& value, const Bytes& bytes)
{
    EXPECT_EQ(encode(value), bytes);
    EXPECT_EQ(bridge::read_whole<T>(bytes), value);
}

// Bytes that `read` must refuse with exactly `reason`.
struct RefusedRead {
    const char* what;
    Bytes bytes;
    std::function<void(std::span<const std::uint8_t>)> read;
    std::string reason;
};

inline void expect_refused(std::span<const RefusedRead> cases)
{
    for (const RefusedRead& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read(c.bytes);
            ADD_FAILURE() << "read succeeded";
        } catch (const bridge::LiftError& error) {
            EXPECT_EQ(error.what(), c.reason);
        }
    }
}

}  // namespace agendo::test
