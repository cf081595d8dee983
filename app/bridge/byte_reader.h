// Reads values out of a core buffer in place: a view of its bytes and an
// offset that only grows. Every read checks that enough bytes remain and
// throws bufferOverflow otherwise, leaving the offset where it was.
#pragma once

#include "bridge/bridge_error.h"

#include <QByteArray>

#include <concepts>
#include <cstdint>
#include <span>
#include <type_traits>

namespace agendo::ui {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // A big-endian integer.
    template <std::integral T>
    T readInt()
    {
        std::make_unsigned_t<T> value = 0;
        for (std::uint8_t byte : readView(sizeof(T))) value = std::make_unsigned_t<T>((value << 8) | byte);
        return T(value);
    }

    // The next `count` bytes, copied / in place.
    QByteArray readBytes(std::int64_t count);
    std::span<const std::uint8_t> readView(std::int64_t count);

    // A signed 32-bit length or count. The core never writes a negative one;
    // one read here could never be satisfied, so it is a bufferOverflow.
    std::int64_t readLength();

    std::int64_t offset() const { return offset_; }
    std::int64_t remaining() const { return std::int64_t(bytes_.size()) - offset_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::int64_t offset_ = 0;
};

}  // namespace agendo::ui
