// A proposed text cut into hunks with three lines of context, and the text
// that a choice of those hunks gives. Both diff the same way, so the indexes
// the user saw in a review name the same hunks when it is applied.
#pragma once

#include "ai/records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::staging {

// The hunks that turn `old_text` into `new_text`, in file order; none when they are equal.
std::vector<Hunk> hunks(std::string_view old_text, std::string_view new_text);

// `old_text` with the hunks whose indexes are in `accepted` applied, line
// endings kept: every hunk gives `new_text`, none gives `old_text`. Indexes
// that name no hunk are ignored.
std::string apply_hunks(std::string_view old_text, std::string_view new_text,
                        const std::vector<std::uint32_t>& accepted);

}  // namespace agendo::staging
