#include "bridge/call.h"
#include "bridge/callbacks.h"

#include "base/utf8.h"

#include <fmt/format.h>

#include <cstdio>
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

void fail_foreign_call(CallStatus& status)
{
    std::string message = "Callback interface method returned unexpected error";
    if (status.code != CALL_STATUS_ERROR) {
        const ByteBuffer text = status.errorBuf;
        std::string reason(reinterpret_cast<const char*>(text.data), text.data ? std::size_t(text.len) : 0);
        buffer_free(text);
        if (!utf8::is_valid(reason)) reason = "the message was unreadable: invalid UTF-8";
        message = "Callback interface failure: " + reason;
    }
    if (entry_point_depth > 0) throw std::runtime_error(message);
    fmt::print(stderr, "agendo: a listener failed, its event is dropped: {}\n", message);
}

}  // namespace agendo::bridge
