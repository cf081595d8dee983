// Running one entry point of the call interface, core side. The exported C
// function hands its body to call_with_status, which lets nothing escape:
// a declared AgendoError becomes status 1 with the serialized error, anything
// else thrown (a panic) becomes status 2 with its message, and a failed call
// returns the zero value of its result type.
#pragma once

#include "agendo_core.h"
#include "bridge/byte_buffer.h"
#include "bridge/wire.h"
#include "base/error.h"

#include <concepts>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace agendo::bridge {

// The version of the call protocol itself that the application checks at start-up.
inline constexpr std::uint32_t contract_version = AGENDO_CORE_CONTRACT_VERSION;

enum class DeclaredError { None, AgendoError };

// Status 1 with the serialized error; a failure to serialize it is a panic instead.
void report_error(CallStatus* status, const AgendoError& error) noexcept;
// Status 2 with the text of the exception in flight: what() of a std::exception,
// a thrown C string or std::string as it is, else "Unknown panic!". If even the
// message cannot be built, errorBuf stays as the caller zeroed it.
void report_panic(CallStatus* status, std::exception_ptr failure) noexcept;

// How many entry points this thread is inside. A listener call that fails
// there fails that call; elsewhere the thread is one of the core's own.
inline thread_local int entry_point_depth = 0;

struct InsideEntryPoint {
    InsideEntryPoint() noexcept { ++entry_point_depth; }
    ~InsideEntryPoint() { --entry_point_depth; }
    InsideEntryPoint(const InsideEntryPoint&) = delete;
    InsideEntryPoint& operator=(const InsideEntryPoint&) = delete;
};

template <DeclaredError declared, class Body>
std::invoke_result_t<Body&> call_with_status(CallStatus* status, Body&& body) noexcept
{
    using Result = std::invoke_result_t<Body&>;
    const InsideEntryPoint inside;
    try {
        return body();
    } catch (const AgendoError& error) {
        if constexpr (declared == DeclaredError::AgendoError) {
            report_error(status, error);
        } else {
            report_panic(status, std::current_exception());
        }
    } catch (...) {
        report_panic(status, std::current_exception());
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

// "Failed to convert arg '<name>': <reason>", thrown as a panic.
[[noreturn]] void throw_conversion_failure(const char* name, const LiftError& error);

// A buffer argument: a top-level string is its bare UTF-8 bytes, taken
// unchecked; any other value must use up its buffer.
template <class T>
T lift_arg(const char* name, const ArgBuffer& buffer)
{
    try {
        const auto bytes = buffer.bytes();
        if constexpr (std::same_as<T, std::string>) {
            return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        } else {
            return read_whole<T>(bytes);
        }
    } catch (const LiftError& error) {
        throw_conversion_failure(name, error);
    }
}

// A scalar argument passes as it is, except a Boolean, which must be 0 or 1.
template <class T, class C>
    requires std::is_arithmetic_v<C>
T lift_arg(const char* name, C value)
{
    if constexpr (std::same_as<T, bool>) {
        if (value != 0 && value != 1) throw_conversion_failure(name, LiftError("unexpected byte for Boolean"));
        return value == 1;
    } else {
        return value;
    }
}

inline std::string_view as_chars(const std::vector<std::uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A top-level string result is a buffer of its bare UTF-8 bytes, invalid UTF-8
// turned into U+FFFD.
ByteBuffer lower_string(std::string_view text);

template <class T>
auto lower_result(const T& value)
{
    if constexpr (std::same_as<T, std::string>) {
        return lower_string(value);
    } else if constexpr (std::same_as<T, bool>) {
        return std::int8_t(value ? 1 : 0);
    } else if constexpr (std::is_arithmetic_v<T>) {
        return value;
    } else {
        return write_buffer(value);
    }
}

}  // namespace agendo::bridge
