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

/* The version of the call protocol itself; the application expects 29. */
AGENDO_CORE_EXPORT uint32_t ffi_agendo_core_contract_version(void);

#ifdef __cplusplus
}
#endif

#include "agendo_core_entry_points.h"

#endif
