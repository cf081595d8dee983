/*
 * Moves the cursor for every read through readView, so its one bounds check covers integers,
 * lengths and copied bytes alike.
 */
#include "bridge/byte_reader.h"

namespace agendo::ui {

std::span<const std::uint8_t> ByteReader::readView(std::int64_t count)
{
    // Comparing with the bytes left avoids adding a huge count to the offset; with 3 left, 4
    // throws.
    if (count < 0 || count > remaining()) throw BridgeInternalError(BridgeInternalError::Kind::bufferOverflow);
    const auto view = bytes_.subspan(std::size_t(offset_), std::size_t(count));
    offset_ += count;
    return view;
}

QByteArray ByteReader::readBytes(std::int64_t count)
{
    const auto view = readView(count);
    return QByteArray(reinterpret_cast<const char*>(view.data()), qsizetype(view.size()));
}

std::int64_t ByteReader::readLength()
{
    // readInt has already advanced 4 bytes before the sign is known, so a negative length restores
    // this offset.
    const std::int64_t offset = offset_;
    const std::int32_t length = readInt<std::int32_t>();
    if (length < 0) {
        offset_ = offset;
        throw BridgeInternalError(BridgeInternalError::Kind::bufferOverflow);
    }
    return length;
}

}  // namespace agendo::ui
