// UTF-8 checks and conversions shared by the core. Linux file names are
// bytes, so every text shown to the user goes through `lossy` first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace agendo::utf8 {

// Length of the longest prefix made only of complete, valid UTF-8 characters.
std::size_t valid_prefix_length(std::string_view bytes);

inline bool is_valid(std::string_view bytes) { return valid_prefix_length(bytes) == bytes.size(); }

// Each maximal invalid subsequence becomes U+FFFD.
std::string lossy(std::string_view bytes);

// Number of UTF-16 code units of the text, as `lossy` would make it.
std::size_t utf16_length(std::string_view text);

// The character starting at `at`, moving `at` past it; a broken sequence reads
// as U+FFFD and is skipped as `lossy` would. `at` must be below text.size().
char32_t next_char(std::string_view text, std::size_t& at);
// The character ending at `at`, moving `at` to its first byte; a byte that
// doesn't end a valid character reads as U+FFFD on its own. `at` must be above 0.
char32_t previous_char(std::string_view text, std::size_t& at);

}  // namespace agendo::utf8
