/*
 * Pins the byte form of the built-in types in both directions. Numbers are big-endian, strings and
 * lists follow a four-byte count, optionals follow a tag byte of 0 or 1, and enums are a four-byte
 * tag counted from 1. Accepted values go through expect_wire_form, while bytes that must be
 * refused sit in a table that expect_refused runs against the exact LiftError text. A small local
 * enum stands for enums in general, so these tests do not depend on the interface's own records.
 */
#include "bridge/wire_fixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace agendo;
using namespace agendo::bridge;
using namespace agendo::test;

namespace {

enum class Fruit { Apple, Pear, Plum };

}  // namespace

// Makes Fruit known to the wire code. The specialisation has to come before the first read or
// write of a Fruit, and outside the unnamed namespace. The name appears in the refusal text, and
// case_count is the highest tag accepted, so it must be kept equal to the number of cases by hand:
// with 3, tag 3 is Plum and tag 4 is refused.
template <>
struct agendo::bridge::EnumInfo<Fruit> {
    static constexpr std::string_view name = "Fruit";
    static constexpr int case_count = 3;
};

TEST(BridgeWire, BuiltInTypesHaveTheirByteForm)
{
    expect_wire_form(std::string("abc"), {0, 0, 0, 3, 'a', 'b', 'c'});
    expect_wire_form(std::string(), {0, 0, 0, 0});
    // A lone 0xE9 is not UTF-8 and becomes U+FFFD, three bytes. The count is 3, taken after the
    // replacement, and the original cannot be read back, hence encode alone.
    EXPECT_EQ(encode(std::string("\xE9")), (Bytes{0, 0, 0, 3, 0xEF, 0xBF, 0xBD}));  // written lossily
    expect_wire_form(std::optional<std::string>(), {0});
    expect_wire_form(std::optional<std::string>("ab"), {1, 0, 0, 0, 2, 'a', 'b'});
    // A present but empty string keeps its tag 1 and its count, which tells it apart from an
    // absent one.
    expect_wire_form(std::optional<std::string>(""), {1, 0, 0, 0, 0});
    expect_wire_form(std::vector<std::uint32_t>{1, 258}, {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 1, 2});
    expect_wire_form(std::vector<std::string>{"a", ""}, {0, 0, 0, 2, 0, 0, 0, 1, 'a', 0, 0, 0, 0});
    expect_wire_form(1.0, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0});
    expect_wire_form(true, {1});
    expect_wire_form(false, {0});
    expect_wire_form(std::vector<std::uint8_t>{7, 8, 9}, {0, 0, 0, 3, 7, 8, 9});
    expect_wire_form(std::int64_t(-2), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE});
    expect_wire_form(std::uint64_t(0x0102030405060708), {1, 2, 3, 4, 5, 6, 7, 8});
    expect_wire_form(std::uint32_t(0xFFFFFFFE), {0xFF, 0xFF, 0xFF, 0xFE});
    expect_wire_form(Fruit::Pear, {0, 0, 0, 2});
    // Reads as: present, two elements, the first absent (0), the second present and false (1, 0).
    expect_wire_form(std::optional<std::vector<std::optional<bool>>>(std::vector<std::optional<bool>>{std::nullopt, false}),
                     {1, 0, 0, 0, 2, 0, 1, 0});
    EXPECT_EQ(encode(AgendoError::not_found("x")), (Bytes{0, 0, 0, 3, 0, 0, 0, 1, 'x'}));
}

TEST(BridgeWire, MalformedInputFailsWithTheExactReason)
{
    const auto string = [](auto bytes) { read_whole<std::string>(bytes); };
    const auto numbers = [](auto bytes) { read_whole<std::vector<std::uint32_t>>(bytes); };
    const auto strings = [](auto bytes) { read_whole<std::vector<std::string>>(bytes); };
    const auto flags = [](auto bytes) { read_whole<std::vector<bool>>(bytes); };
    const auto optional = [](auto bytes) { read_whole<std::optional<std::string>>(bytes); };
    const auto fruit = [](auto bytes) { read_whole<Fruit>(bytes); };
    // Counts are signed, so a high first bit is refused as out of range before any element is
    // read. A count that is merely too large fails while reading elements: of the 2147483647
    // strings announced, the first takes the four zero bytes as an empty string and the second
    // finds 0 of the 4 bytes it needs. The index in the UTF-8 message counts within the string,
    // not the buffer: 0xFF follows 'a', so it is 1.
    const RefusedRead cases[] = {
        {"empty buffer", {}, string, "not enough bytes remaining in buffer (0 < 4)"},
        {"string cut short", {0, 0, 0, 5, 'a', 'b'}, string, "not enough bytes remaining in buffer (2 < 5)"},
        {"number cut short", {0, 0, 0, 1, 0, 1}, numbers, "not enough bytes remaining in buffer (2 < 4)"},
        {"one byte too many", {0, 0, 0, 0, 0}, string, "junk data left in buffer after lifting (count: 1)"},
        {"three bytes too many", {0, 0, 0, 0, 1, 2, 3}, numbers, "junk data left in buffer after lifting (count: 3)"},
        {"Boolean 2", {0, 0, 0, 1, 2}, flags, "unexpected byte for Boolean"},
        {"optional tag 2", {2}, optional, "unexpected tag byte for Option"},
        {"optional cut off", {1, 0, 0}, optional, "not enough bytes remaining in buffer (2 < 4)"},
        {"enum tag 0", {0, 0, 0, 0}, fruit, "Invalid Fruit enum value: 0"},
        {"enum tag past the cases", {0, 0, 0, 4}, fruit, "Invalid Fruit enum value: 4"},
        {"negative enum tag", {0xFF, 0xFF, 0xFF, 0xFF}, fruit, "Invalid Fruit enum value: -1"},
        {"negative string length", {0xFF, 0xFF, 0xFF, 0xFF}, string, "out of range integral type conversion attempted"},
        {"negative count", {0x80, 0, 0, 0}, strings, "out of range integral type conversion attempted"},
        {"count beyond the bytes", {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, strings,
         "not enough bytes remaining in buffer (0 < 4)"},
        {"count beyond the bytes, one-byte elements", {0x7F, 0xFF, 0xFF, 0xFF, 1}, flags,
         "not enough bytes remaining in buffer (0 < 1)"},
        {"nested string not UTF-8", {0, 0, 0, 1, 0, 0, 0, 3, 'a', 0xFF, 'b'}, strings,
         "invalid utf-8 sequence from index 1"},
    };
    expect_refused(cases);
}

TEST(BridgeWire, LengthsBeyondTheFormatCannotBeWritten)
{
    // 2147483647 is the largest signed 32-bit number, the limit a reader can take back. Calling
    // write_length directly tests it without a string of two gigabytes. The 300-letter string
    // needs the second lowest count byte and adds four bytes of count.
    WireWriter writer;
    writer.write_length(2147483647);
    EXPECT_THROW(writer.write_length(2147483648u), std::length_error);
    EXPECT_EQ(encode(std::string(300, 'x')).size(), 304u);
}
