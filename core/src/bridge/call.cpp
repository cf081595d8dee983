#include "bridge/call.h"
#include "bridge/callbacks.h"

#include "base/utf8.h"

#include <cstring>

namespace agendo::bridge {
namespace {

std::string panic_message(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (const char* text) {
        return text ? text : "Unknown panic!";
    } catch (const std::string& text) {
        return text;
    } catch (...) {
        return "Unknown panic!";
    }
}

}  // namespace

void report_error(CallStatus* status, const AgendoError& error) noexcept
{
    try {
        status->errorBuf = write_buffer(error);
        status->code = CALL_STATUS_ERROR;
    } catch (...) {
        report_panic(status, std::current_exception());
    }
}

void report_panic(CallStatus* status, std::exception_ptr failure) noexcept
{
    status->code = CALL_STATUS_UNEXPECTED_ERROR;
    try {
        status->errorBuf = lower_string(panic_message(failure));
    } catch (...) {
        // The code alone tells the caller; it shows a fixed text for a panic without a message.
    }
}

void throw_conversion_failure(const char* name, const LiftError& error)
{
    throw std::runtime_error(std::string("Failed to convert arg '") + name + "': " + error.what());
}

ByteBuffer lower_string(std::string_view text)
{
    // A Linux file name is any bytes, but the application takes only UTF-8.
    if (!utf8::is_valid(text)) return lower_string(utf8::lossy(text));
    // std::string cannot give up its storage, so the one copy happens here.
    ByteBuffer buffer = allocate_buffer(text.size(), text.size());
    if (!text.empty()) std::memcpy(buffer.data, text.data(), text.size());
    return buffer;
}

void check_foreign_status(CallStatus& status)
{
    if (status.code == CALL_STATUS_SUCCESS) return;
    if (status.code == CALL_STATUS_ERROR) throw std::runtime_error("Callback interface method returned unexpected error");
    const ByteBuffer message = status.errorBuf;
    std::string reason(reinterpret_cast<const char*>(message.data), message.data ? std::size_t(message.len) : 0);
    buffer_free(message);
    if (!utf8::is_valid(reason)) reason = "the message was unreadable: invalid UTF-8";
    throw std::runtime_error("Callback interface failure: " + reason);
}

}  // namespace agendo::bridge
