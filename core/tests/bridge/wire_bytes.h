// Byte strings of the wire format, shared by the wire tests of both halves.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace agendo::test {

using Bytes = std::vector<std::uint8_t>;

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

}  // namespace agendo::test
