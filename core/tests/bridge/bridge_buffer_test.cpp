/*
 * Checks the exported C functions that make, grow and free a `ByteBuffer`, and the two version
 * entry points. A call reports through its `CallStatus`: code 0 for success, or code 2 with a
 * message in `errorBuf`, which is itself a buffer to be freed. Ownership moves with the value, so
 * after a reserve only the returned buffer may be used.
 */
#include "agendo_core.h"
#include "model/model.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the text out before freeing its buffer, and frees with a separate status so that the code
// under test is kept. `status.errorBuf` still points at freed memory afterwards.
std::string take_message(CallStatus& status)
{
    std::string message(reinterpret_cast<char*>(status.errorBuf.data), status.errorBuf.len);
    CallStatus free_status{};
    ffi_agendo_core_buffer_free(status.errorBuf, &free_status);
    EXPECT_EQ(free_status.code, 0);
    return message;
}

void free_buffer(ByteBuffer buffer)
{
    CallStatus status{};
    ffi_agendo_core_buffer_free(buffer, &status);
    EXPECT_EQ(status.code, 0);
}

}  // namespace

TEST(BridgeBuffers, FromBytesCopies)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    CallStatus status{};
    const ByteBuffer buffer = ffi_agendo_core_buffer_from_bytes({3, bytes}, &status);
    EXPECT_EQ(status.code, 0);
    ASSERT_EQ(buffer.len, 3u);
    EXPECT_EQ(buffer.capacity, 3u);
    EXPECT_NE(buffer.data, bytes);
    EXPECT_EQ(std::memcmp(buffer.data, bytes, 3), 0);
    free_buffer(buffer);

    const ByteBuffer empty = ffi_agendo_core_buffer_from_bytes({0, nullptr}, &status);
    EXPECT_EQ(status.code, 0);
    // An empty buffer made here has a pointer although its capacity is 0, so a non-null pointer
    // doesn't mean there are bytes to read.
    EXPECT_NE(empty.data, nullptr);
    EXPECT_EQ(empty.len, 0u);
    EXPECT_EQ(empty.capacity, 0u);
    free_buffer(empty);
}

TEST(BridgeBuffers, FromBytesRefusesBadForeignBytes)
{
    const std::uint8_t bytes[] = {1};
    CallStatus status{};
    ByteBuffer buffer = ffi_agendo_core_buffer_from_bytes({3, nullptr}, &status);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(status.code, 2);
    EXPECT_EQ(take_message(status), "null ForeignBytes had non-zero length");

    // Drops the pointer to the message just freed before the status is used again.
    status = {};
    buffer = ffi_agendo_core_buffer_from_bytes({-1, bytes}, &status);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(status.code, 2);
    EXPECT_TRUE(take_message(status).starts_with("bytes length negative or overflowed"));
}

TEST(BridgeBuffers, FreeAcceptsTheEmptyBufferAndRefusesBrokenOnes)
{
    free_buffer({});

    std::uint8_t bytes[4] = {};
    // The fields are capacity, length and data: a capacity without data, a length without data,
    // and length 4 over capacity 2. `bytes` is on the stack, so the last one must be refused
    // before anything tries to release it.
    const ByteBuffer broken[] = {{4, 0, nullptr}, {0, 4, nullptr}, {2, 4, bytes}};
    for (const ByteBuffer& buffer : broken) {
        CallStatus status{};
        ffi_agendo_core_buffer_free(buffer, &status);
        EXPECT_EQ(status.code, 2);
        EXPECT_TRUE(take_message(status).starts_with("ByteBuffer "));
        status = {};
        ffi_agendo_core_buffer_reserve(buffer, 1, &status);
        EXPECT_EQ(status.code, 2);
        take_message(status);
    }
}

TEST(BridgeBuffers, AllocAndReserve)
{
    CallStatus status{};
    ByteBuffer buffer = ffi_agendo_core_buffer_alloc(5, &status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(buffer.len, 5u);
    EXPECT_EQ(buffer.capacity, 5u);
    EXPECT_EQ(std::count(buffer.data, buffer.data + 5, 0), 5);
    buffer.data[4] = 9;

    // The number is room beyond the length, not a total: 5 + 1000 = 1005. The call takes over the
    // old buffer, so its result replaces it, and the 9 must have come along.
    buffer = ffi_agendo_core_buffer_reserve(buffer, 1000, &status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(buffer.len, 5u);
    EXPECT_GE(buffer.capacity, 1005u);
    EXPECT_EQ(buffer.data[4], 9);
    free_buffer(buffer);

    // Reserving on a zeroed buffer works as a first allocation, but the length stays 0.
    buffer = ffi_agendo_core_buffer_reserve({}, 3, &status);
    ASSERT_EQ(status.code, 0);
    EXPECT_NE(buffer.data, nullptr);
    EXPECT_EQ(buffer.len, 0u);
    EXPECT_GE(buffer.capacity, 3u);
    free_buffer(buffer);

    buffer = ffi_agendo_core_buffer_alloc(0, &status);
    EXPECT_NE(buffer.data, nullptr);
    free_buffer(buffer);
}

TEST(BridgeEntryPoints, ContractVersionAndCoreVersion)
{
    EXPECT_EQ(ffi_agendo_core_contract_version(), AGENDO_CORE_CONTRACT_VERSION);
    CallStatus status{};
    const ByteBuffer version = agendo_core_fn_func_core_version(&status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(version.data), version.len), agendo::core_version());
    free_buffer(version);
}
