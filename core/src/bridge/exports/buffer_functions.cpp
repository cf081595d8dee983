// The exported buffer functions and the contract version of the call interface.
#include "agendo_core.h"
#include "bridge/byte_buffer.h"
#include "bridge/call.h"

using agendo::bridge::call_with_status;
using agendo::bridge::DeclaredError;

// A size above the `ptrdiff_t` maximum throws inside, which reaches the caller as status 2 and a
// zeroed buffer.
extern "C" ByteBuffer ffi_agendo_core_buffer_alloc(uint64_t size, CallStatus* status)
{
    return call_with_status<DeclaredError::None>(status, [&] { return agendo::bridge::buffer_alloc(size); });
}

extern "C" ByteBuffer ffi_agendo_core_buffer_from_bytes(ForeignBytes bytes, CallStatus* status)
{
    return call_with_status<DeclaredError::None>(status, [&] { return agendo::bridge::buffer_from_bytes(bytes); });
}

// With no result to return, `status` is the only sign that a broken buffer was refused and not
// freed.
extern "C" void ffi_agendo_core_buffer_free(ByteBuffer buffer, CallStatus* status)
{
    call_with_status<DeclaredError::None>(status, [&] { agendo::bridge::buffer_free(buffer); });
}

// When this fails with status 2, the result is zeroed and the buffer passed in hasn't been
// released.
extern "C" ByteBuffer ffi_agendo_core_buffer_reserve(ByteBuffer buffer, uint64_t additional, CallStatus* status)
{
    return call_with_status<DeclaredError::None>(status,
                                                 [&] { return agendo::bridge::buffer_reserve(buffer, additional); });
}

// Takes no status, since returning a constant can't fail.
extern "C" uint32_t ffi_agendo_core_contract_version(void)
{
    return agendo::bridge::contract_version;
}
