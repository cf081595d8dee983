// Sizes and the refusals shared by the attachment readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace agendo::ai::extract {

// "1023 bytes", "1.5 KB", "3.0 MB".
std::string human_size(std::uint64_t bytes);

// "<name> (<size>) is too large for the assistant to read (the limit is <limit>)."
std::string too_large(std::string_view name, std::uint64_t size, std::uint64_t limit);

}  // namespace agendo::ai::extract
