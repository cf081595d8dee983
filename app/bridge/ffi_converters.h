// Converters of the built-in types that cross the call interface. Each has
// lift (C value -> value), lower (value -> C value), read (from a ByteReader)
// and write (into a ByteWriter). Scalars pass the C boundary as they are;
// everything else crosses in a core buffer: a top-level string as its bare
// UTF-8 bytes, any other value in its nested form, which must use up the
// buffer. Lifting a buffer releases it, also when the lift fails.
#pragma once

#include "agendo_core.h"
#include "bridge/byte_reader.h"
#include "bridge/byte_writer.h"
#include "bridge/core_call.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>

namespace agendo::ui {

// Releases a buffer from the core when it goes out of scope.
class CoreBuffer {
public:
    explicit CoreBuffer(ByteBuffer buffer) : buffer_(buffer) {}
    ~CoreBuffer() { deallocate(buffer_); }
    CoreBuffer(const CoreBuffer&) = delete;
    CoreBuffer& operator=(const CoreBuffer&) = delete;

    std::span<const std::uint8_t> bytes() const
    {
        return buffer_.data ? std::span<const std::uint8_t>(buffer_.data, std::size_t(buffer_.len))
                            : std::span<const std::uint8_t>();
    }

private:
    ByteBuffer buffer_;
};

template <class T>
struct FfiConverterPrimitive {
    using FfiType = T;
    using Value = T;
    static T lift(T value) { return value; }
    static T lower(T value) { return value; }
};

template <std::integral T>
struct FfiConverterInteger : FfiConverterPrimitive<T> {
    static T read(ByteReader& reader) { return reader.readInt<T>(); }
    static void write(T value, ByteWriter& writer) { writer.writeInt(value); }
};

using FfiConverterUInt32 = FfiConverterInteger<std::uint32_t>;
using FfiConverterUInt64 = FfiConverterInteger<std::uint64_t>;
using FfiConverterInt64 = FfiConverterInteger<std::int64_t>;

struct FfiConverterDouble : FfiConverterPrimitive<double> {
    static double read(ByteReader& reader) { return std::bit_cast<double>(reader.readInt<std::uint64_t>()); }
    static void write(double value, ByteWriter& writer) { writer.writeInt(std::bit_cast<std::uint64_t>(value)); }
};

// Any non-zero byte reads as true; only 0 and 1 are written.
struct FfiConverterBool {
    using FfiType = std::int8_t;
    using Value = bool;
    static bool lift(std::int8_t value) { return value != 0; }
    static std::int8_t lower(bool value) { return value ? 1 : 0; }
    static bool read(ByteReader& reader) { return reader.readInt<std::uint8_t>() != 0; }
    static void write(bool value, ByteWriter& writer) { writer.writeInt<std::uint8_t>(value ? 1 : 0); }
};

// Bytes that are not UTF-8 (never written by the core) become U+FFFD.
struct FfiConverterString {
    using FfiType = ByteBuffer;
    using Value = QString;
    static QString lift(ByteBuffer buffer);
    static ByteBuffer lower(const QString& value);
    static QString read(ByteReader& reader);
    static void write(const QString& value, ByteWriter& writer);
};

// The lift and lower of every converter whose values cross in the nested form.
template <class Converter, class T>
struct FfiConverterBuffer {
    using FfiType = ByteBuffer;
    using Value = T;

    static T lift(ByteBuffer buffer)
    {
        const CoreBuffer owned(buffer);
        ByteReader reader(owned.bytes());
        T value = Converter::read(reader);
        if (reader.remaining() != 0) throw BridgeInternalError(BridgeInternalError::Kind::incompleteData);
        return value;
    }

    static ByteBuffer lower(const T& value)
    {
        ByteWriter writer;
        Converter::write(value, writer);
        return makeByteBuffer(writer.bytes());
    }
};

struct FfiConverterData : FfiConverterBuffer<FfiConverterData, QByteArray> {
    static QByteArray read(ByteReader& reader) { return reader.readBytes(reader.readLength()); }
    static void write(const QByteArray& value, ByteWriter& writer);
};

template <class Inner>
struct FfiConverterOption : FfiConverterBuffer<FfiConverterOption<Inner>, std::optional<typename Inner::Value>> {
    static std::optional<typename Inner::Value> read(ByteReader& reader)
    {
        switch (reader.readInt<std::uint8_t>()) {
        case 0: return std::nullopt;
        case 1: return Inner::read(reader);
        default: throw BridgeInternalError(BridgeInternalError::Kind::unexpectedOptionalTag);
        }
    }

    static void write(const std::optional<typename Inner::Value>& value, ByteWriter& writer)
    {
        writer.writeInt<std::uint8_t>(value ? 1 : 0);
        if (value) Inner::write(*value, writer);
    }
};

template <class Inner>
struct FfiConverterSequence : FfiConverterBuffer<FfiConverterSequence<Inner>, QList<typename Inner::Value>> {
    static QList<typename Inner::Value> read(ByteReader& reader)
    {
        const std::int64_t count = reader.readLength();
        QList<typename Inner::Value> values;
        // Each element takes at least one byte: a count beyond the bytes left
        // fails while reading and must not size the allocation.
        values.reserve(qsizetype(std::min(count, reader.remaining())));
        for (std::int64_t i = 0; i < count; ++i) values.append(Inner::read(reader));
        return values;
    }

    static void write(const QList<typename Inner::Value>& values, ByteWriter& writer)
    {
        writer.writeLength(std::size_t(values.size()));
        for (const auto& value : values) Inner::write(value, writer);
    }
};

using FfiConverterOptionString = FfiConverterOption<FfiConverterString>;
using FfiConverterOptionBool = FfiConverterOption<FfiConverterBool>;
using FfiConverterOptionDouble = FfiConverterOption<FfiConverterDouble>;
using FfiConverterSequenceString = FfiConverterSequence<FfiConverterString>;
using FfiConverterSequenceUInt32 = FfiConverterSequence<FfiConverterUInt32>;

// The zero-based case of an enum tag that counts from 1; unexpectedEnumCase
// for a tag outside 1 to `caseCount`.
int readEnumCase(ByteReader& reader, int caseCount);

}  // namespace agendo::ui
