/*
 * Pins the bytes that the bridge converters exchange with the core. expectWireForm compares
 * written bytes with a literal and reads them back, while expectRefused feeds malformed buffers to
 * lift and checks both the error kind and the single release. Nested values go through read and
 * write; whole arguments and results go through lower and lift, whose form can differ, as it does
 * for strings. The remaining tests cover the reader's offset after a failure and the texts of the
 * errors.
 */
#include "buffer_free_spy.h"
#include "wire_testing.h"

#include "bridge/agendo_error.h"
#include "bridge/ffi_converters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace agendo::ui;
using namespace agendo::ui::wire_testing;

namespace {

// Takes over the buffer: the bytes are copied out before deallocate, after which buffer.data must
// not be used.
Bytes bufferBytes(ByteBuffer buffer)
{
    Bytes bytes(buffer.data, buffer.data + buffer.len);
    deallocate(buffer);
    return bytes;
}

}  // namespace

TEST(BridgeWireFormat, BuiltInTypesHaveTheirByteForm)
{
    // Lengths are four bytes, most significant first, ahead of the contents.
    expectWireForm<FfiConverterString>("abc", {0, 0, 0, 3, 'a', 'b', 'c'});
    expectWireForm<FfiConverterString>("", {0, 0, 0, 0});
    // The length counts UTF-8 bytes, not characters: é takes two and ✓ three, hence 5 for two
    // characters.
    expectWireForm<FfiConverterString>(QStringLiteral("é✓"), {0, 0, 0, 5, 0xC3, 0xA9, 0xE2, 0x9C, 0x93});
    expectWireForm<FfiConverterOptionString>(std::nullopt, {0});
    expectWireForm<FfiConverterOptionString>(QString("ab"), {1, 0, 0, 0, 2, 'a', 'b'});
    // A present but empty string keeps its tag 1 and a zero length, which sets it apart from
    // nullopt's lone 0.
    expectWireForm<FfiConverterOptionString>(QString(""), {1, 0, 0, 0, 0});
    // The count 2 comes first, then four bytes per element; 258 is 1 * 256 + 2, so it ends in 1,
    // 2.
    expectWireForm<FfiConverterSequenceUInt32>({1, 258}, {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 1, 2});
    expectWireForm<FfiConverterSequenceString>({"a", ""}, {0, 0, 0, 2, 0, 0, 0, 1, 'a', 0, 0, 0, 0});
    expectWireForm<FfiConverterDouble>(1.0, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
    expectWireForm<FfiConverterBool>(true, {1});
    expectWireForm<FfiConverterOptionBool>(false, {1, 0});
    // After the tag come the eight bytes of the IEEE 754 double, sign first: -0.5 has the bits
    // 0xBFE0000000000000.
    expectWireForm<FfiConverterOptionDouble>(-0.5, {1, 0xBF, 0xE0, 0, 0, 0, 0, 0, 0});
    expectWireForm<FfiConverterData>(QByteArray("\x07\x08\x09"), {0, 0, 0, 3, 7, 8, 9});
    // Negative integers are written in two's complement, so -2 is all ones except for the lowest
    // bit.
    expectWireForm<FfiConverterInt64>(-2, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE});
    expectWireForm<FfiConverterUInt64>(0x0102030405060708, {1, 2, 3, 4, 5, 6, 7, 8});
    // An error is its four-byte case tag, 5 for Invalid, followed by the message in the nested
    // string form.
    expectWireForm<FfiConverterTypeAgendoError>(AgendoError(AgendoError::Kind::Invalid, "no"),
                                                {0, 0, 0, 5, 0, 0, 0, 2, 'n', 'o'});
}

TEST(BridgeWireFormat, AnyNonZeroByteIsTrue)
{
    const Bytes two = {2};
    ByteReader reader(two);
    EXPECT_TRUE(FfiConverterBool::read(reader));
    // The lifted form is a signed byte, so a negative value must count as true as well.
    EXPECT_TRUE(FfiConverterBool::lift(-1));
    EXPECT_FALSE(FfiConverterBool::lift(0));
}

TEST(BridgeWireFormat, TopLevelForms)
{
    // A string is its bare bytes; a byte array keeps its count.
    EXPECT_EQ(bufferBytes(FfiConverterString::lower("abc")), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(bufferBytes(FfiConverterString::lower("")), Bytes{});
    EXPECT_EQ(bufferBytes(FfiConverterData::lower(QByteArray("xyz"))), (Bytes{0, 0, 0, 3, 'x', 'y', 'z'}));
    EXPECT_EQ(bufferBytes(FfiConverterOptionString::lower(std::nullopt)), Bytes{0});

    BufferFreeSpy spy;
    const ByteBuffer empty = makeByteBuffer({});
    // An empty buffer made by the core still has an address, so the spy can tell its release from
    // that of the null buffer.
    ASSERT_NE(empty.data, nullptr);
    EXPECT_EQ(FfiConverterString::lift(empty), "");
    EXPECT_EQ(FfiConverterString::lift(ByteBuffer{}), "");
    // Both buffers are released, in the order they were lifted; the null one is handed back too.
    EXPECT_EQ(spy.freed(), (std::vector<const void*>{empty.data, nullptr}));
}

TEST(BridgeWireFormat, MalformedBuffersFailAndAreReleasedOnce)
{
    using Kind = BridgeInternalError::Kind;
    // The lambdas drop the lifted value, so converters with different result types fit the one
    // function type in RefusedLift.
    const auto strings = [](ByteBuffer b) { FfiConverterSequenceString::lift(b); };
    const auto numbers = [](ByteBuffer b) { FfiConverterSequenceUInt32::lift(b); };
    const auto flags = [](ByteBuffer b) { FfiConverterSequence<FfiConverterBool>::lift(b); };
    const auto optional = [](ByteBuffer b) { FfiConverterOptionString::lift(b); };
    const auto error = [](ByteBuffer b) { FfiConverterTypeAgendoError::lift(b); };
    // For "string cut short", tag 1 announces a value and the length asks for 5 bytes, but 2
    // remain. For "one byte too many", the count 0 uses four bytes and the fifth is left over,
    // which is an error of its own kind. The negative lengths and counts must be refused as
    // overflows and not be turned into huge unsigned sizes.
    const RefusedLift cases[] = {
        {"empty buffer", {}, numbers, Kind::bufferOverflow},
        {"string cut short", {1, 0, 0, 0, 5, 'a', 'b'}, optional, Kind::bufferOverflow},
        {"number cut short", {0, 0, 0, 1, 0, 1}, numbers, Kind::bufferOverflow},
        {"message cut short", {0, 0, 0, 1, 0, 0, 0, 9, 'a'}, error, Kind::bufferOverflow},
        {"one byte too many", {0, 0, 0, 0, 0}, numbers, Kind::incompleteData},
        {"optional tag 2", {2}, optional, Kind::unexpectedOptionalTag},
        {"optional tag 255", {255, 0}, optional, Kind::unexpectedOptionalTag},
        {"enum tag 0", {0, 0, 0, 0, 0, 0, 0, 0}, error, Kind::unexpectedEnumCase},
        {"enum tag 6", {0, 0, 0, 6, 0, 0, 0, 0}, error, Kind::unexpectedEnumCase},
        {"negative length", {1, 0xFF, 0xFF, 0xFF, 0xFF}, optional, Kind::bufferOverflow},
        {"negative count", {0x80, 0, 0, 0}, strings, Kind::bufferOverflow},
        // Reserving for these counts would ask for gigabytes.
        {"count beyond the bytes", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, strings, Kind::bufferOverflow},
        {"count beyond the bytes, one-byte elements", {0x7F, 0xFF, 0xFF, 0xFF, 1, 0}, flags, Kind::bufferOverflow},
    };
    expectRefused(cases);
}

TEST(BridgeWireFormat, AFailedReadLeavesTheOffset)
{
    // The first read takes four bytes and leaves one. Both two-byte reads then fail, and if either
    // moved the offset, the last read could not return 0xFF.
    const Bytes bytes = {0, 0, 0, 1, 0xFF};
    ByteReader reader(bytes);
    EXPECT_EQ(reader.readInt<std::int32_t>(), 1);
    EXPECT_THROW(reader.readInt<std::uint16_t>(), BridgeInternalError);
    EXPECT_THROW(reader.readBytes(2), BridgeInternalError);
    EXPECT_EQ(reader.offset(), 4);
    EXPECT_EQ(reader.readBytes(1), QByteArray("\xFF"));
}

TEST(BridgeWireFormat, ErrorDescriptions)
{
    using Kind = BridgeInternalError::Kind;
    const std::pair<Kind, const char*> descriptions[] = {
        {Kind::bufferOverflow, "Reading the requested value would read past the end of the buffer"},
        {Kind::incompleteData, "The buffer still has data after lifting its containing value"},
        {Kind::unexpectedOptionalTag, "Unexpected optional tag; should be 0 or 1"},
        {Kind::unexpectedEnumCase, "Raw enum value doesn't match any cases"},
        {Kind::unexpectedNullPointer, "Raw pointer value was null"},
        {Kind::unexpectedCallError, "CALL_ERROR but no errorClass specified"},
        {Kind::unexpectedStaleHandle, "The object in the handle map has been dropped already"},
    };
    for (const auto& [kind, description] : descriptions) EXPECT_STREQ(BridgeInternalError(kind).what(), description);
    // A core panic carries the message it was given, unlike the kinds above with their fixed
    // texts.
    EXPECT_STREQ(BridgeInternalError(Kind::corePanic, "as it came").what(), "as it came");

    // The diagnostic form quotes the message as an escaped string literal.
    const std::pair<QString, const char*> renderings[] = {
        {"No \"x\"\n", R"(Agendo_Scoutry.AgendoError.NotFound(msg: "No \"x\"\n"))"},
        {"it's a\\b\t\r", R"(Agendo_Scoutry.AgendoError.NotFound(msg: "it\'s a\\b\t\r"))"},
        {QStringLiteral("\x1B[0m\x7F\x01 “é”"), R"(Agendo_Scoutry.AgendoError.NotFound(msg: "\u{1B}[0m\u{7F}\u{01} “é”"))"},
        {QString(QChar(0)), R"(Agendo_Scoutry.AgendoError.NotFound(msg: "\0"))"},
    };
    for (const auto& [msg, rendering] : renderings) {
        EXPECT_STREQ(AgendoError(AgendoError::Kind::NotFound, msg).what(), rendering);
    }
}
