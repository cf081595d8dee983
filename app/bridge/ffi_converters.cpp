/*
 * Converts strings and byte arrays between Qt types and core bytes, and checks enum tags. lift and
 * lower treat a whole buffer as the text, while read and write use a length prefix, so that a
 * string can sit inside a larger value.
 */
#include "bridge/ffi_converters.h"

namespace agendo::ui {
namespace {

std::span<const std::uint8_t> asBytes(const QByteArray& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())};
}

QString decodeUtf8(std::span<const std::uint8_t> bytes)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

}  // namespace

QString FfiConverterString::lift(ByteBuffer buffer)
{
    // Frees the buffer on return, after decodeUtf8 has copied the text.
    const CoreBuffer owned(buffer);
    return decodeUtf8(owned.bytes());
}

ByteBuffer FfiConverterString::lower(const QString& value)
{
    return makeByteBuffer(asBytes(value.toUtf8()));
}

QString FfiConverterString::read(ByteReader& reader)
{
    return decodeUtf8(reader.readView(reader.readLength()));
}

void FfiConverterString::write(const QString& value, ByteWriter& writer)
{
    const QByteArray bytes = value.toUtf8();
    // The prefix counts UTF-8 bytes, not QString's UTF-16 units: "é" has length 2.
    writer.writeLength(std::size_t(bytes.size()));
    writer.writeBytes(asBytes(bytes));
}

void FfiConverterData::write(const QByteArray& value, ByteWriter& writer)
{
    writer.writeLength(std::size_t(value.size()));
    writer.writeBytes(asBytes(value));
}

int readEnumCase(ByteReader& reader, int caseCount)
{
    const std::int32_t tag = reader.readInt<std::int32_t>();
    // With caseCount 3, tags 1 to 3 return 0 to 2, while 0 and 4 throw.
    if (tag < 1 || tag > caseCount) throw BridgeInternalError(BridgeInternalError::Kind::unexpectedEnumCase);
    return tag - 1;
}

}  // namespace agendo::ui
