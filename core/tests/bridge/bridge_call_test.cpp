/*
 * Checks how the outcome of a core function crosses the C boundary. `call_with_status` runs a
 * body, returns its value and turns what it throws into a status code and an error buffer, so that
 * no exception reaches a C caller. `lift_arg` turns an argument into a C++ value, with byte
 * arguments held by an `ArgBuffer`, and `lower_result` turns a value into a buffer the caller must
 * free. Error buffers are released as they are read, or they would leak.
 */
#include "agendo_core.h"
#include "bridge/call.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace agendo;
using namespace agendo::bridge;

namespace {

// The bytes are copied, so the vector may go when this returns. An empty vector may give a null
// `data()`, which is accepted with length 0.
ByteBuffer from_bytes(std::vector<std::uint8_t> bytes)
{
    CallStatus status{};
    const ByteBuffer buffer =
        ffi_agendo_core_buffer_from_bytes({std::int32_t(bytes.size()), bytes.data()}, &status);
    EXPECT_EQ(status.code, 0);
    return buffer;
}

// The error buffer's bytes, released.
std::vector<std::uint8_t> take_error(CallStatus& status)
{
    std::vector<std::uint8_t> bytes(status.errorBuf.data, status.errorBuf.data + status.errorBuf.len);
    CallStatus free_status{};
    ffi_agendo_core_buffer_free(status.errorBuf, &free_status);
    EXPECT_EQ(free_status.code, 0);
    status.errorBuf = {};
    return bytes;
}

std::string take_message(CallStatus& status)
{
    const auto bytes = take_error(status);
    return {bytes.begin(), bytes.end()};
}

// Stricter than a length of 0: an empty result has a pointer, while the zeroed buffer of a failed
// call has none.
bool is_zero(const ByteBuffer& buffer)
{
    return buffer.capacity == 0 && buffer.len == 0 && buffer.data == nullptr;
}

}  // namespace

TEST(BridgeCall, EachOutcomeSetsItsStatus)
{
    struct Case {
        const char* what;
        std::function<ByteBuffer(CallStatus*)> call;
        int code;
        std::vector<std::uint8_t> error;
    };
    const auto text = [](std::string_view s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // `declared` and `undeclared` differ only in the template argument: the first lets an
    // `AgendoError` out as code 1 with its kind, the second reports it as code 2 with its text
    // alone.
    const auto declared = [](auto body) {
        return [body](CallStatus* status) { return call_with_status<DeclaredError::AgendoError>(status, body); };
    };
    const auto undeclared = [](auto body) {
        return [body](CallStatus* status) { return call_with_status<DeclaredError::None>(status, body); };
    };
    // The declared error is two big-endian 32-bit numbers and then text: 3 for `not_found`, 4 for
    // the length of `gone`, and its bytes. Errors with code 2 are bare text with no length in
    // front, and a thrown value that is neither an exception nor text gets a fixed message.
    const Case cases[] = {
        {"result", undeclared([] { return lower_result<std::string>("ok"); }), 0, {}},
        {"declared error", declared([]() -> ByteBuffer { throw AgendoError::not_found("gone"); }), 1,
         {0, 0, 0, 3, 0, 0, 0, 4, 'g', 'o', 'n', 'e'}},
        {"undeclared error", undeclared([]() -> ByteBuffer { throw AgendoError::invalid("not declared"); }), 2,
         text("not declared")},
        {"exception", declared([]() -> ByteBuffer { throw std::runtime_error("boom"); }), 2, text("boom")},
        {"constant text", undeclared([]() -> ByteBuffer { throw "constant text"; }), 2, text("constant text")},
        {"owned string", undeclared([]() -> ByteBuffer { throw std::string("owned"); }), 2, text("owned")},
        {"other payload", undeclared([]() -> ByteBuffer { throw 7; }), 2, text("Unknown panic!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallStatus status{};
        const ByteBuffer result = c.call(&status);
        EXPECT_EQ(status.code, c.code);
        if (c.code == 0) {
            EXPECT_TRUE(is_zero(status.errorBuf));
            EXPECT_EQ(std::string(reinterpret_cast<char*>(result.data), result.len), "ok");
            CallStatus free_status{};
            ffi_agendo_core_buffer_free(result, &free_status);
        } else {
            EXPECT_TRUE(is_zero(result));
            EXPECT_EQ(take_error(status), c.error);
        }
    }
}

TEST(BridgeCall, FailedCallsReturnZero)
{
    // Each body below would return something other than zero after `fail()`, so a zero can only
    // come from the failure path. The body's declared return type decides whether that is 0, a
    // null pointer or 0.0.
    const auto fail = []() { throw 1; };
    CallStatus status{};
    EXPECT_EQ(call_with_status<DeclaredError::None>(&status, [&]() -> std::int8_t { fail(); return 1; }), 0);
    take_error(status);
    EXPECT_EQ(call_with_status<DeclaredError::None>(&status, [&]() -> void* { fail(); return &status; }), nullptr);
    take_error(status);
    EXPECT_EQ(call_with_status<DeclaredError::None>(&status, [&]() -> double { fail(); return 1.5; }), 0.0);
    take_error(status);
}

TEST(BridgeCall, AnArgumentThatCannotBeLiftedEndsTheCallBeforeTheOperation)
{
    struct Case {
        const char* what;
        std::function<void(ArgBuffer&, ArgBuffer&)> lift;
        std::string message;
    };
    const Case cases[] = {
        {"bad optional tag", [](ArgBuffer&, ArgBuffer& value) { lift_arg<std::optional<std::string>>("value", value); },
         "Failed to convert arg 'value': unexpected tag byte for Option"},
        {"Boolean 2", [](ArgBuffer&, ArgBuffer&) { lift_arg<bool>("approved", std::int8_t(2)); },
         "Failed to convert arg 'approved': unexpected byte for Boolean"},
        {"bytes left over",
         [](ArgBuffer& first, ArgBuffer&) { lift_arg<std::vector<std::uint32_t>>("item_type", first); },
         "Failed to convert arg 'item_type': junk data left in buffer after lifting (count: 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set only after the lift, where a real operation would run, so it stays false if the lift
        // ends the call.
        bool operation_ran = false;
        CallStatus status{};
        // Both buffers are taken over by the call and released whichever lift fails.
        call_with_status<DeclaredError::AgendoError>(&status, [&] {
            // Lifted as a list, this is a count of 0 in four bytes and then a 9 that nothing
            // reads, hence the count of 1 in the message.
            ArgBuffer first(from_bytes({0, 0, 0, 0, 9}));
            // Lifted as an optional, the first byte must be a known tag, and 2 isn't one.
            ArgBuffer value(from_bytes({2}));
            c.lift(first, value);
            operation_ran = true;
        });
        EXPECT_FALSE(operation_ran);
        EXPECT_EQ(status.code, 2);
        EXPECT_EQ(take_message(status), c.message);
    }
}

TEST(BridgeCall, TopLevelStringsAreBareBytes)
{
    // A string that is the whole argument or result has no length in front, unlike the one inside
    // a declared error: the buffer's own length is enough.
    ArgBuffer empty(from_bytes({}));
    EXPECT_EQ(lift_arg<std::string>("text", empty), "");
    ArgBuffer text(from_bytes({'a', 0xFF, 'b'}));
    EXPECT_EQ(lift_arg<std::string>("text", text), "a\xFF" "b");  // taken as it is

    const ByteBuffer result = lower_result<std::string>("");
    // The pointer tells an empty string from the zeroed buffer of a failed call.
    EXPECT_NE(result.data, nullptr);
    EXPECT_EQ(result.len, 0u);
    buffer_free(result);

    // A Latin-1 file name goes out lossily, never as invalid UTF-8.
    const ByteBuffer name = lower_result<std::string>("caf\xE9.md");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data), name.len), "caf\xEF\xBF\xBD.md");
    buffer_free(name);
}

TEST(BridgeCall, ABrokenArgumentBufferIsRefusedAndLeftAlone)
{
    std::uint8_t bytes[3] = {1, 2, 3};
    // Capacity, length and data again. Each row breaks the rule at the same index in `rules`, so
    // the two arrays must keep the same order.
    const ByteBuffer broken[] = {
        {0, 3, nullptr},
        {3, 0, nullptr},
        {2, 3, bytes},
    };
    const char* rules[] = {
        "ByteBuffer has a null data pointer and a non-zero length",
        "ByteBuffer has a null data pointer and a non-zero capacity",
        "ByteBuffer length exceeds its capacity",
    };
    for (int i = 0; i < 3; ++i) {
        CallStatus status{};
        call_with_status<DeclaredError::None>(&status, [&] {
            // The third row points at the stack array, so the `ArgBuffer` must not free what it
            // was given once the lift has refused it.
            ArgBuffer text(broken[i]);
            return lift_arg<std::string>("text", text);
        });
        EXPECT_EQ(status.code, 2);
        EXPECT_EQ(take_message(status), std::string("Failed to convert arg 'text': ") + rules[i]);
    }
}
