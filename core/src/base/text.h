// Small ASCII text helpers used across the core.
#pragma once

#include <string>
#include <string_view>

namespace agendo::text {

// Trims Unicode White_Space at both ends.
std::string_view trim(std::string_view text);

std::string ascii_lower(std::string_view text);
std::string ascii_upper(std::string_view text);
bool iequals_ascii(std::string_view a, std::string_view b);

// Full Unicode lower-casing in the root locale (İ becomes i + U+0307), so an
// order built on it is the same whatever the user's locale. Invalid bytes become U+FFFD.
std::string unicode_lower(std::string_view text);

}  // namespace agendo::text
