// Making one call into the core: the start-up check, a zeroed CallStatus, the
// C call, then the status turned into a return, a thrown error or a fatal
// stop. Every C call of the application goes through makeCoreCall.
#pragma once

#include "agendo_core.h"
#include "bridge/startup_check.h"

#include <cstdint>
#include <exception>
#include <span>
#include <type_traits>

namespace agendo::ui {

// Lifts the declared error out of a code-1 error buffer and returns it to be
// thrown (or throws while lifting it); releases the buffer.
using ErrorHandler = std::exception_ptr (*)(ByteBuffer errorBuf);

// Code 0 returns; 1 throws the handler's error (without a handler:
// unexpectedCallError); 2 throws corePanic with the core's message; 3 stops the
// process; any other code throws unexpectedCallStatusCode. Every error buffer
// it reads is released once.
void checkCallStatus(const CallStatus& status, ErrorHandler errorHandler);

// `call` lowers the arguments, calls the entry point with the status pointer
// it is given and returns the raw result, which a failed call leaves zero.
template <class Call>
auto makeCoreCall(Call&& call, ErrorHandler errorHandler = nullptr)
{
    ensureAgendoCoreInitialized();
    CallStatus status{};
    if constexpr (std::is_void_v<std::invoke_result_t<Call&, CallStatus*>>) {
        call(&status);
        checkCallStatus(status, errorHandler);
    } else {
        auto result = call(&status);
        checkCallStatus(status, errorHandler);
        return result;
    }
}

// A new core buffer holding a copy of `bytes`, at most 2,147,483,647 of them.
ByteBuffer makeByteBuffer(std::span<const std::uint8_t> bytes);
// Hands a buffer from the core back to it.
void deallocate(ByteBuffer buffer);
// Both stop the process if the core refuses.

}  // namespace agendo::ui
