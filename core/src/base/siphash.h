// SipHash-1-3 with a 64-bit digest: the keyed hash behind unpredictable random numbers.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace agendo::util {

class SipHash13 {
public:
    explicit SipHash13(const std::array<unsigned char, 16>& key) : key_(key) {}

    // The digest's eight bytes read as a little-endian integer. Safe on any thread.
    std::uint64_t operator()(std::string_view message) const;

private:
    std::array<unsigned char, 16> key_;
};

}  // namespace agendo::util
