// Collects the serialized form of a value before it is copied into a core buffer.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace agendo::ui {

class ByteWriter {
public:
    // A big-endian integer.
    template <std::integral T>
    void writeInt(T value)
    {
        auto bits = std::make_unsigned_t<T>(value);
        for (std::size_t shift = 8 * sizeof(T); shift > 0;) {
            shift -= 8;
            bytes_.push_back(std::uint8_t(bits >> shift));
        }
    }

    void writeBytes(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
    // A length or count as a signed 32-bit number; a larger one cannot cross
    // the interface and stops the process.
    void writeLength(std::size_t length);

    std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace agendo::ui
