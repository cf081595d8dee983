// The exported future functions of every result kind.
#include "agendo_core.h"
#include "bridge/future.h"

namespace bridge = agendo::bridge;

namespace {

// `T` has to be one of the alternatives of `FutureValue`, each of which is listed there once, or
// `std::get_if` doesn't compile.
template <class T>
T value_of(bridge::FutureValue value)
{
    // A complete of another kind than the call's result gets the zero value.
    if (auto* held = std::get_if<T>(&value)) return *held;
    // Failures and cancellations end here too: the future then hands back `NoValue`, so a u32 call
    // returns 0 and a pointer call null. Only the status tells that from a real 0.
    return T{};
}

}  // namespace

// A panic inside a future function has no status to report to, and none can
// happen: the functions only move results and callbacks around.
#define AGENDO_FUTURE_FUNCTIONS(kind, type)                                                                   \
    extern "C" void ffi_agendo_core_future_poll_##kind(uint64_t handle, FutureContinuationCallback callback, \
                                                      uint64_t data)                                         \
    {                                                                                                        \
        bridge::future_poll(handle, callback, data);                                                         \
    }                                                                                                        \
    extern "C" void ffi_agendo_core_future_cancel_##kind(uint64_t handle) { bridge::future_cancel(handle); } \
    extern "C" type ffi_agendo_core_future_complete_##kind(uint64_t handle, CallStatus* status)              \
    {                                                                                                        \
        return value_of<type>(bridge::future_complete(handle, status));                                      \
    }                                                                                                        \
    extern "C" void ffi_agendo_core_future_free_##kind(uint64_t handle) { bridge::future_free(handle); }

// One line per kind makes its four exported functions; only the return type of complete differs
// between them. A new kind needs its type in `FutureValue` first.
AGENDO_FUTURE_FUNCTIONS(u8, uint8_t)
AGENDO_FUTURE_FUNCTIONS(i8, int8_t)
AGENDO_FUTURE_FUNCTIONS(u16, uint16_t)
AGENDO_FUTURE_FUNCTIONS(i16, int16_t)
AGENDO_FUTURE_FUNCTIONS(u32, uint32_t)
AGENDO_FUTURE_FUNCTIONS(i32, int32_t)
AGENDO_FUTURE_FUNCTIONS(u64, uint64_t)
AGENDO_FUTURE_FUNCTIONS(i64, int64_t)
AGENDO_FUTURE_FUNCTIONS(f32, float)
AGENDO_FUTURE_FUNCTIONS(f64, double)
AGENDO_FUTURE_FUNCTIONS(pointer, void*)
AGENDO_FUTURE_FUNCTIONS(buffer, ByteBuffer)

extern "C" void ffi_agendo_core_future_poll_void(uint64_t handle, FutureContinuationCallback callback, uint64_t data)
{
    // The macro can't make the void kind, since `value_of<void>` would ask the variant for an
    // alternative it can't hold.
    bridge::future_poll(handle, callback, data);
}

extern "C" void ffi_agendo_core_future_cancel_void(uint64_t handle)
{
    // The handle stays valid after a cancel and still has to be freed.
    bridge::future_cancel(handle);
}

extern "C" void ffi_agendo_core_future_complete_void(uint64_t handle, CallStatus* status)
{
    // The returned value is dropped, so the caller learns the outcome from `status` alone.
    bridge::future_complete(handle, status);
}

extern "C" void ffi_agendo_core_future_free_void(uint64_t handle)
{
    // The handle dangles from here on. A callback still waiting is called with 0 before this
    // returns.
    bridge::future_free(handle);
}
