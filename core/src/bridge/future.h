// Futures of the asynchronous entry points. The entry point returns a handle
// at once; the application polls it with a continuation callback, takes the
// result with the complete function of its kind and frees it.
//
// The call itself runs on the core's background runtime, started by the first
// poll. The scheduler state says what becomes of a poll that finds the call
// still running: Empty → Set (the callback waits for the wake), Waked (the
// call woke the future during the poll) → Empty with the callback at once,
// Set → the earlier callback with 0 and the new one stored, Cancelled → the
// callback with 0. Callbacks are made under the scheduler lock, so one must
// not call a future function of its own future.
#pragma once

#include "agendo_core.h"
#include "bridge/call.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

namespace agendo::bridge {

// The result of a call that returns nothing.
struct NoValue {};

// The C value a finished call returns, one alternative per future kind.
using FutureValue = std::variant<NoValue, std::uint8_t, std::int8_t, std::uint16_t, std::int16_t, std::uint32_t,
                                 std::int32_t, std::uint64_t, std::int64_t, float, double, void*, ByteBuffer>;

using FutureCallback = void (*)(std::uint64_t data, std::int8_t poll_result);
inline constexpr std::int8_t future_ready = 0;
inline constexpr std::int8_t future_maybe_ready = 1;

class Future;

// A new future for `call`, which runs on the background runtime and returns a
// FutureValue under its status; a future whose arguments failed to lift
// carries that failure instead. Returns the handle.
std::uint64_t make_future(std::function<FutureValue(CallStatus*)> call);
std::uint64_t make_failed_future(std::exception_ptr failure);

// `lift` lifts the arguments and returns the call: a failure to lift becomes
// the future's result.
template <DeclaredError declared, class Lift>
std::uint64_t start_future(Lift&& lift) noexcept
{
    try {
        auto call = lift();
        return make_future([call = std::move(call)](CallStatus* status) mutable -> FutureValue {
            return call_with_status<declared>(status, [&]() -> FutureValue { return call(); });
        });
    } catch (...) {
        return make_failed_future(std::current_exception());
    }
}

void future_poll(std::uint64_t handle, FutureCallback callback, std::uint64_t data);
void future_cancel(std::uint64_t handle);
// The value of a finished future that succeeded, else the zero value with its
// status: 1 or 2 as the call ended, 3 when there is no result (still running,
// already completed or freed).
FutureValue future_complete(std::uint64_t handle, CallStatus* status);
void future_free(std::uint64_t handle);

}  // namespace agendo::bridge
