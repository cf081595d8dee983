#include "bridge_testing_operations.h"

#include "error.h"

#include <fmt/format.h>

#include <stdexcept>

namespace agendo::bridge_testing {

std::string testing_echo(std::string text)
{
    return text;
}

std::optional<std::string> testing_echo_optional(std::optional<std::string> value)
{
    return value;
}

std::vector<std::string> testing_echo_strings(std::vector<std::string> values)
{
    return values;
}

std::vector<std::uint32_t> testing_echo_numbers(std::vector<std::uint32_t> values)
{
    return values;
}

std::string testing_describe(bool flag, std::uint32_t small, std::uint64_t big, std::int64_t signed_value, double real)
{
    return fmt::format("{} {} {} {} {}", flag, small, big, signed_value, real);
}

bool testing_negate(bool flag)
{
    return !flag;
}

std::uint64_t testing_byte_count(std::vector<std::uint8_t> data)
{
    return data.size();
}

void testing_fail(std::uint32_t kind, std::string status)
{
    throw AgendoError(AgendoError::Kind(kind), std::move(status));
}

std::string testing_fail_undeclared(std::string message)
{
    throw AgendoError::invalid(std::move(message));
}

std::string testing_panic(std::string message)
{
    throw std::runtime_error(message);
}

void testing_panic_without_text()
{
    throw 42;
}

}  // namespace agendo::bridge_testing
