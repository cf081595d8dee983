/*
 * The call interface of the core library: the only header the application
 * sees. Every value that is not a scalar crosses in a ByteBuffer that the
 * core allocates and releases; every fallible function takes a CallStatus
 * last and reports failure there, never by unwinding.
 *
 * Ownership: a ByteBuffer passed in is consumed by the callee whatever the
 * outcome; a ByteBuffer returned (a result, or errorBuf after a failure)
 * belongs to the caller, who releases it once with ffi_agendo_core_buffer_free.
 *
 * The entry points themselves and their checksums are generated from the
 * interface definition and declared in agendo_core_entry_points.h, included
 * at the end.
 */
#ifndef AGENDO_CORE_H
#define AGENDO_CORE_H

#include <stdint.h>

#define AGENDO_CORE_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Bytes allocated by the core. A null data goes with capacity and len 0
 * (the empty buffer); otherwise len <= capacity and only len bytes count. */
typedef struct ByteBuffer {
    uint64_t capacity;
    uint64_t len;
    uint8_t* data;
} ByteBuffer;

/* Caller-owned bytes lent to the core for one copy; data is null only when len is 0. */
typedef struct ForeignBytes {
    int32_t len;
    const uint8_t* data;
} ForeignBytes;

enum CallStatusCode {
    CALL_STATUS_SUCCESS = 0,
    CALL_STATUS_ERROR = 1,            /* errorBuf: the serialized declared error */
    CALL_STATUS_UNEXPECTED_ERROR = 2, /* errorBuf: the failure message as bare UTF-8, or empty */
    CALL_STATUS_CANCELLED = 3
};

/* Zeroed by the caller before each call; the callee writes it only on failure. */
typedef struct CallStatus {
    int8_t code;
    ByteBuffer errorBuf;
} CallStatus;

/* A new buffer of `size` zero bytes. */
AGENDO_CORE_EXPORT ByteBuffer ffi_agendo_core_buffer_alloc(uint64_t size, CallStatus* status);
/* A new buffer holding a copy of `bytes`; its data is never null. */
AGENDO_CORE_EXPORT ByteBuffer ffi_agendo_core_buffer_from_bytes(ForeignBytes bytes, CallStatus* status);
/* Releases `buffer`; the empty buffer releases nothing. */
AGENDO_CORE_EXPORT void ffi_agendo_core_buffer_free(ByteBuffer buffer, CallStatus* status);
/* The same bytes with room for `additional` more; `buffer` must not be used again. */
AGENDO_CORE_EXPORT ByteBuffer ffi_agendo_core_buffer_reserve(ByteBuffer buffer, uint64_t additional,
                                                             CallStatus* status);

/* Futures of the asynchronous entry points, one set of four functions per
 * result kind. poll arranges exactly one call of `callback` with `data` and a
 * poll result (0 ready, 1 maybe ready); complete takes the result of a ready
 * future under a CallStatus (code 3 when there is none); free releases the
 * future, after which its handle must not be used. */
typedef void (*FutureContinuationCallback)(uint64_t data, int8_t poll_result);

AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_u8(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_u8(uint64_t handle);
AGENDO_CORE_EXPORT uint8_t ffi_agendo_core_future_complete_u8(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_u8(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_i8(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_i8(uint64_t handle);
AGENDO_CORE_EXPORT int8_t ffi_agendo_core_future_complete_i8(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_i8(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_u16(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_u16(uint64_t handle);
AGENDO_CORE_EXPORT uint16_t ffi_agendo_core_future_complete_u16(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_u16(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_i16(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_i16(uint64_t handle);
AGENDO_CORE_EXPORT int16_t ffi_agendo_core_future_complete_i16(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_i16(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_u32(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_u32(uint64_t handle);
AGENDO_CORE_EXPORT uint32_t ffi_agendo_core_future_complete_u32(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_u32(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_i32(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_i32(uint64_t handle);
AGENDO_CORE_EXPORT int32_t ffi_agendo_core_future_complete_i32(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_i32(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_u64(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_u64(uint64_t handle);
AGENDO_CORE_EXPORT uint64_t ffi_agendo_core_future_complete_u64(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_u64(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_i64(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_i64(uint64_t handle);
AGENDO_CORE_EXPORT int64_t ffi_agendo_core_future_complete_i64(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_i64(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_f32(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_f32(uint64_t handle);
AGENDO_CORE_EXPORT float ffi_agendo_core_future_complete_f32(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_f32(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_f64(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_f64(uint64_t handle);
AGENDO_CORE_EXPORT double ffi_agendo_core_future_complete_f64(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_f64(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_pointer(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_pointer(uint64_t handle);
AGENDO_CORE_EXPORT void* ffi_agendo_core_future_complete_pointer(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_pointer(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_buffer(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_buffer(uint64_t handle);
AGENDO_CORE_EXPORT ByteBuffer ffi_agendo_core_future_complete_buffer(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_buffer(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_poll_void(uint64_t handle, FutureContinuationCallback callback, uint64_t data);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_cancel_void(uint64_t handle);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_complete_void(uint64_t handle, CallStatus* status);
AGENDO_CORE_EXPORT void ffi_agendo_core_future_free_void(uint64_t handle);

/* The version of the call protocol itself; the application expects 29. */
AGENDO_CORE_EXPORT uint32_t ffi_agendo_core_contract_version(void);

#ifdef __cplusplus
}
#endif

#include "agendo_core_entry_points.h"

#endif
