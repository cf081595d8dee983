// Helpers of the application's wire tests: the bytes a converter writes.
#pragma once

#include "buffer_free_spy.h"

#include "bridge/ffi_converters.h"
#include "bridge/wire_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace agendo::ui::wire_testing {

using agendo::test::Bytes;
using agendo::test::concat;
using agendo::test::text;

template <class Converter>
Bytes encode(const typename Converter::Value& value)
{
    ByteWriter writer;
    Converter::write(value, writer);
    return {writer.bytes().begin(), writer.bytes().end()};
}

// `value` is written as `bytes` and read back from them.
template <class Converter>
void expectWireForm(const typename Converter::Value& value, const Bytes& bytes)
{
    EXPECT_EQ(encode<Converter>(value), bytes);
    ByteReader reader(bytes);
    EXPECT_EQ(Converter::read(reader), value);
    EXPECT_EQ(reader.remaining(), 0);
}

// Bytes whose `lift` must fail with `kind` and release the buffer once.
struct RefusedLift {
    const char* what;
    Bytes bytes;
    std::function<void(ByteBuffer)> lift;
    BridgeInternalError::Kind kind;
};

inline void expectRefused(std::span<const RefusedLift> cases)
{
    for (const RefusedLift& c : cases) {
        SCOPED_TRACE(c.what);
        BufferFreeSpy spy;
        const ByteBuffer buffer = makeByteBuffer(c.bytes);
        try {
            c.lift(buffer);
            ADD_FAILURE() << "lift succeeded";
        } catch (const BridgeInternalError& failure) {
            EXPECT_EQ(failure.kind(), c.kind);
        }
        EXPECT_EQ(spy.freed(), std::vector<const void*>{buffer.data});
    }
}

}  // namespace agendo::ui::wire_testing
