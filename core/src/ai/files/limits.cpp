/*
 * Words sizes and refusals for messages, moving from bytes to KB to MB in steps of 1024.
 */
#include "ai/files/limits.h"

#include <fmt/format.h>

namespace agendo::ai::extract {

std::string human_size(std::uint64_t bytes)
{
    if (bytes < 1024) return fmt::format("{} bytes", bytes);
    if (bytes < 1024 * 1024) return fmt::format("{:.1f} KB", static_cast<double>(bytes) / 1024);
    // MB is the largest unit, so the zip limit of 1024 MiB reads "1024.0 MB".
    return fmt::format("{:.1f} MB", static_cast<double>(bytes) / (1024 * 1024));
}

std::string too_large(std::string_view name, std::uint64_t size, std::uint64_t limit)
{
    return fmt::format("{} ({}) is too large for the assistant to read (the limit is {}).", name, human_size(size),
                       human_size(limit));
}

}  // namespace agendo::ai::extract
