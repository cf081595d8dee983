/*
 * Turns the status of a finished core call into a return, an exception or a process stop, and
 * creates and frees core buffers. makeCoreCall runs checkCallStatus after the C call.
 * makeByteBuffer and deallocate go through makeCoreCall themselves, inside fatalOnThrow, so their
 * callers never see an exception.
 */
#include "bridge/core_call.h"

#include "bridge/bridge_error.h"
#include "bridge/fatal.h"

#include <QString>

#include <limits>
#include <string>

namespace agendo::ui {
namespace {

std::string panicMessage(const ByteBuffer& buffer)
{
    // Zero length gives the fixed text, whatever the pointer; a null pointer with a non-zero
    // length gives an empty message.
    if (buffer.len == 0) return "The core panicked without a message";
    if (!buffer.data) return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(buffer.data), qsizetype(buffer.len)).toStdString();
}

}  // namespace

void checkCallStatus(const CallStatus& status, ErrorHandler errorHandler)
{
    switch (std::uint8_t(status.code)) {
    case CALL_STATUS_SUCCESS:
        return;
    case CALL_STATUS_ERROR:
        // The handler takes over the error buffer and releases it, so freeing it here too would be
        // a double free.
        if (errorHandler) std::rethrow_exception(errorHandler(status.errorBuf));
        deallocate(status.errorBuf);
        throw BridgeInternalError(BridgeInternalError::Kind::unexpectedCallError);
    case CALL_STATUS_UNEXPECTED_ERROR: {
        // The text must be copied out before the next line gives its memory back to the core.
        std::string message = panicMessage(status.errorBuf);
        deallocate(status.errorBuf);
        throw BridgeInternalError(BridgeInternalError::Kind::corePanic, std::move(message));
    }
    case CALL_STATUS_CANCELLED:
        fatalError("Cancellation not supported yet");
    default:
        throw BridgeInternalError(BridgeInternalError::Kind::unexpectedCallStatusCode);
    }
}

ByteBuffer makeByteBuffer(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) {
        fatalError("A value of more than 2,147,483,647 bytes cannot cross to the core");
    }
    // The cast cannot truncate because larger sizes have already stopped the process.
    const ForeignBytes foreign{std::int32_t(bytes.size()), bytes.data()};
    return fatalOnThrow([&] {
        return makeCoreCall([&](CallStatus* status) { return ffi_agendo_core_buffer_from_bytes(foreign, status); });
    });
}

void deallocate(ByteBuffer buffer)
{
    fatalOnThrow([&] { makeCoreCall([&](CallStatus* status) { ffi_agendo_core_buffer_free(buffer, status); }); });
}

}  // namespace agendo::ui
