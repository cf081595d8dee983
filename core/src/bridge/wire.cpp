/*
 * Moves values between C++ types and the bytes of the call interface. The reader walks a borrowed
 * span with an offset, and its reads all pass through one bounds check; the writer appends to a
 * growing block that it owns until `release()` hands it over. The `Wire` specialisations build on
 * these two and add the checks of their own type, such as UTF-8 or the range of an enum tag.
 */
#include "bridge/wire.h"

#include "bridge/byte_buffer.h"
#include "base/utf8.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace agendo::bridge {
namespace {

constexpr std::size_t max_length = std::size_t(std::numeric_limits<std::int32_t>::max());

}  // namespace

std::span<const std::uint8_t> WireReader::read_bytes(std::size_t count)
{
    // Checked before `subspan`, whose behaviour is undefined past the end. A refused read leaves
    // the offset where it was.
    if (count > remaining()) {
        throw LiftError("not enough bytes remaining in buffer (" + std::to_string(remaining()) + " < " +
                        std::to_string(count) + ")");
    }
    const auto bytes = bytes_.subspan(offset_, count);
    offset_ += count;
    return bytes;
}

std::size_t WireReader::read_length()
{
    const std::int32_t length = read_int<std::int32_t>();
    // The bytes FF FF FF FF read as -1, which the cast below would turn into an enormous size.
    if (length < 0) throw LiftError("out of range integral type conversion attempted");
    return std::size_t(length);
}

WireWriter::~WireWriter()
{
    // Frees what a write that threw halfway left behind; after `release()` the pointer is null and
    // this does nothing.
    std::free(buffer_.data);
}

void WireWriter::write_bytes(std::span<const std::uint8_t> bytes)
{
    // Also keeps `memcpy` from getting the null pointer of a buffer that has no block yet.
    if (bytes.empty()) return;
    const std::uint64_t needed = buffer_.len + bytes.size();
    if (needed > buffer_.capacity) {
        // Doubling keeps appends amortised constant; 64 bytes hold most small values at once.
        const std::uint64_t target = std::max({needed, std::uint64_t(64), 2 * buffer_.capacity});
        // `buffer_reserve` is given the room wanted beyond `len`: with 60 of 64 bytes used, 10
        // more need 70, the target is 128 and 68 are requested.
        buffer_ = buffer_reserve(buffer_, target - buffer_.len);
    }
    std::memcpy(buffer_.data + buffer_.len, bytes.data(), bytes.size());
    buffer_.len += bytes.size();
}

void WireWriter::write_length(std::size_t length)
{
    if (length > max_length) {
        throw std::length_error("cannot write a length of " + std::to_string(length) +
                                ": the wire format carries at most 2147483647");
    }
    write_int(std::int32_t(length));
}

ByteBuffer WireWriter::release()
{
    // A writer that wrote nothing has no block, so an allocated empty buffer stands in for it.
    ByteBuffer buffer = buffer_.data ? buffer_ : allocate_buffer(0, 0);
    // Without this the destructor would free the block just handed over.
    buffer_ = {};
    return buffer;
}

bool Wire<bool>::read(WireReader& reader)
{
    switch (reader.read_int<std::uint8_t>()) {
    case 0: return false;
    case 1: return true;
    default: throw LiftError("unexpected byte for Boolean");
    }
}

std::string Wire<std::string>::read(WireReader& reader)
{
    const auto bytes = reader.read_bytes(reader.read_length());
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The length of the valid prefix is also the index of the first bad byte, as the error reports
    // it.
    const std::size_t valid = utf8::valid_prefix_length(text);
    if (valid != text.size()) throw LiftError("invalid utf-8 sequence from index " + std::to_string(valid));
    return std::string(text);
}

void Wire<std::string>::write(std::string_view value, WireWriter& writer)
{
    // A Linux file name is any bytes, but the application takes only UTF-8.
    if (!utf8::is_valid(value)) return write(utf8::lossy(value), writer);
    // Counts bytes, not characters, and for a replaced text those of the replacement.
    writer.write_length(value.size());
    writer.write_bytes({reinterpret_cast<const std::uint8_t*>(value.data()), value.size()});
}

std::vector<std::uint8_t> Wire<std::vector<std::uint8_t>>::read(WireReader& reader)
{
    const auto bytes = reader.read_bytes(reader.read_length());
    // Copied, because the span only borrows the reader's bytes.
    return {bytes.begin(), bytes.end()};
}

void Wire<std::vector<std::uint8_t>>::write(std::span<const std::uint8_t> value, WireWriter& writer)
{
    writer.write_length(value.size());
    writer.write_bytes(value);
}

int read_enum_tag(WireReader& reader, std::string_view name, int case_count)
{
    const std::int32_t tag = reader.read_int<std::int32_t>();
    // With three cases, tags 1 to 3 become 0 to 2, while 0 and 4 are refused.
    if (tag < 1 || tag > case_count) {
        throw LiftError("Invalid " + std::string(name) + " enum value: " + std::to_string(tag));
    }
    return tag - 1;
}

void Wire<AgendoError>::write(const AgendoError& error, WireWriter& writer)
{
    // The tag counts from 1, hence the increment; the message follows it.
    writer.write_int<std::int32_t>(std::int32_t(error.kind()) + 1);
    Wire<std::string>::write(error.msg(), writer);
}

}  // namespace agendo::bridge
