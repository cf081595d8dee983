// Helpers of the core's wire tests: the bytes the core writes for a value.
#pragma once

#include "bridge/byte_buffer.h"
#include "bridge/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::test {

using Bytes = std::vector<std::uint8_t>;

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

inline Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A string shorter than 256 bytes with its count.
inline Bytes text(std::string_view s)
{
    Bytes bytes = {0, 0, 0, std::uint8_t(s.size())};
    for (char c : s) bytes.push_back(std::uint8_t(c));
    return bytes;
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
