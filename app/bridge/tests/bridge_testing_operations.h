// Core functions behind the test-only entry points of bridge_testing.api.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace agendo::bridge_testing {

std::string testing_echo(std::string text);
std::optional<std::string> testing_echo_optional(std::optional<std::string> value);
std::vector<std::string> testing_echo_strings(std::vector<std::string> values);
std::vector<std::uint32_t> testing_echo_numbers(std::vector<std::uint32_t> values);
// "<flag> <small> <big> <signed_value> <real>"
std::string testing_describe(bool flag, std::uint32_t small, std::uint64_t big, std::int64_t signed_value, double real);
bool testing_negate(bool flag);
std::uint64_t testing_byte_count(std::vector<std::uint8_t> data);
// Throws AgendoError of the kind at that position of its declaration, with the message `status`.
void testing_fail(std::uint32_t kind, std::string status);
// Throws AgendoError, which this entry point does not declare.
std::string testing_fail_undeclared(std::string message);
// Throws std::runtime_error with the message.
std::string testing_panic(std::string message);
// Throws an int.
void testing_panic_without_text();

}  // namespace agendo::bridge_testing
