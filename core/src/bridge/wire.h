// The wire format of values inside a buffer, core side: multi-byte numbers
// big-endian, strings and byte arrays after a signed 32-bit byte count,
// optionals after a tag byte 0 or 1, sequences after a signed 32-bit count,
// enums as a signed 32-bit tag counting from 1. Readers check every length
// against the bytes left before using it and throw LiftError with the reason;
// writers throw (a panic) for what the format cannot carry.
#pragma once

#include "agendo_core.h"
#include "base/error.h"

#include <algorithm>
#include <bit>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace agendo::bridge {

// Why a value could not be read from a buffer.
class LiftError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WireReader {
public:
    explicit WireReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    template <std::integral T>
    T read_int()
    {
        const auto bytes = read_bytes(sizeof(T));
        std::make_unsigned_t<T> value = 0;
        for (std::uint8_t byte : bytes) value = std::make_unsigned_t<T>((value << 8) | byte);
        return T(value);
    }

    // The next `count` bytes, without copying.
    std::span<const std::uint8_t> read_bytes(std::size_t count);
    // A signed 32-bit length or count; a negative one is refused.
    std::size_t read_length();
    std::size_t remaining() const { return bytes_.size() - offset_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

// Grows a malloc'd block that becomes a ByteBuffer without a copy.
class WireWriter {
public:
    WireWriter() = default;
    ~WireWriter();
    WireWriter(const WireWriter&) = delete;
    WireWriter& operator=(const WireWriter&) = delete;

    template <std::integral T>
    void write_int(T value)
    {
        std::uint8_t bytes[sizeof(T)];
        auto bits = std::make_unsigned_t<T>(value);
        for (std::size_t i = sizeof(T); i-- > 0; bits = std::make_unsigned_t<T>(bits >> 8)) bytes[i] = std::uint8_t(bits);
        write_bytes(bytes);
    }

    void write_bytes(std::span<const std::uint8_t> bytes);
    // A length or count as a signed 32-bit number; more than 2,147,483,647 cannot be carried.
    void write_length(std::size_t length);
    // Hands the written bytes over; the writer is empty afterwards.
    ByteBuffer release();

private:
    ByteBuffer buffer_{};
};

// Wire<T>::read(WireReader&) and Wire<T>::write(const T&, WireWriter&) for each type that crosses.
template <class T>
struct Wire;

template <>
struct Wire<bool> {
    static bool read(WireReader& reader);
    static void write(bool value, WireWriter& writer) { writer.write_int<std::uint8_t>(value ? 1 : 0); }
};

template <class T>
    requires std::same_as<T, std::uint32_t> || std::same_as<T, std::uint64_t> || std::same_as<T, std::int64_t>
struct Wire<T> {
    static T read(WireReader& reader) { return reader.read_int<T>(); }
    static void write(T value, WireWriter& writer) { writer.write_int(value); }
};

template <>
struct Wire<double> {
    static double read(WireReader& reader) { return std::bit_cast<double>(reader.read_int<std::uint64_t>()); }
    static void write(double value, WireWriter& writer) { writer.write_int(std::bit_cast<std::uint64_t>(value)); }
};

// Reading refuses invalid UTF-8; writing turns it into U+FFFD, so a file name
// that isn't UTF-8 reaches the application lossily instead of failing the call.
template <>
struct Wire<std::string> {
    static std::string read(WireReader& reader);
    static void write(std::string_view value, WireWriter& writer);
};

template <>
struct Wire<std::vector<std::uint8_t>> {
    static std::vector<std::uint8_t> read(WireReader& reader);
    static void write(std::span<const std::uint8_t> value, WireWriter& writer);
};

template <class T>
struct Wire<std::optional<T>> {
    static std::optional<T> read(WireReader& reader)
    {
        switch (reader.read_int<std::uint8_t>()) {
        case 0: return std::nullopt;
        case 1: return Wire<T>::read(reader);
        default: throw LiftError("unexpected tag byte for Option");
        }
    }
    static void write(const std::optional<T>& value, WireWriter& writer)
    {
        writer.write_int<std::uint8_t>(value ? 1 : 0);
        if (value) Wire<T>::write(*value, writer);
    }
};

template <class T>
struct Wire<std::vector<T>> {
    static std::vector<T> read(WireReader& reader)
    {
        const std::size_t count = reader.read_length();
        std::vector<T> values;
        // A count beyond the bytes left fails in the loop and must not size the
        // allocation: nor may the bytes left, as an element can take hundreds
        // of bytes in memory for one on the wire.
        values.reserve(std::min(count, reader.remaining() / sizeof(T)));
        for (std::size_t i = 0; i < count; ++i) values.push_back(Wire<T>::read(reader));
        return values;
    }
    static void write(const std::vector<T>& values, WireWriter& writer)
    {
        writer.write_length(values.size());
        for (const T& value : values) Wire<T>::write(value, writer);
    }
};

// An enum without fields crosses as its tag once EnumInfo<E> names it:
//   template <> struct EnumInfo<ItemType> { static constexpr std::string_view name = "ItemType";
//                                            static constexpr int case_count = 3; };
template <class E>
struct EnumInfo;

// The zero-based case of a tag counting from 1, or LiftError "Invalid <name> enum value: <tag>".
int read_enum_tag(WireReader& reader, std::string_view name, int case_count);

template <class E>
    requires std::is_enum_v<E> && requires { EnumInfo<E>::case_count; }
struct Wire<E> {
    static E read(WireReader& reader)
    {
        return E(read_enum_tag(reader, EnumInfo<E>::name, EnumInfo<E>::case_count));
    }
    static void write(E value, WireWriter& writer) { writer.write_int<std::int32_t>(std::int32_t(value) + 1); }
};

// Crosses only outwards, in the call status of a failed call.
template <>
struct Wire<AgendoError> {
    static void write(const AgendoError& error, WireWriter& writer);
};

// Reads one value that must use up all of `bytes`.
template <class T>
T read_whole(std::span<const std::uint8_t> bytes)
{
    WireReader reader(bytes);
    T value = Wire<T>::read(reader);
    if (reader.remaining() != 0) {
        throw LiftError("junk data left in buffer after lifting (count: " + std::to_string(reader.remaining()) + ")");
    }
    return value;
}

template <class T>
ByteBuffer write_buffer(const T& value)
{
    WireWriter writer;
    Wire<T>::write(value, writer);
    return writer.release();
}

}  // namespace agendo::bridge
