// A line diff of two texts as runs of equal, deleted, inserted and replaced
// lines. Lines are compared with their line endings. Shortest edits from the
// toolkit's linear-space Myers search, whose work cap keeps the result (and so
// hunk numbering) the same on every run.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace agendo::staging {

enum class EditKind { Equal, Delete, Insert, Replace };

struct Edit {
    EditKind kind = EditKind::Equal;
    std::size_t old_start = 0;
    std::size_t old_count = 0;
    std::size_t new_start = 0;
    std::size_t new_count = 0;

    bool operator==(const Edit&) const = default;
};

// The lines of `text`, each with its "\n"; the last one may lack it. Views into `text`.
std::vector<std::string_view> split_lines(std::string_view text);

// Edits covering both sequences in order; no two neighbours are both Equal, and
// between two changes there is always an Equal run.
std::vector<Edit> diff_lines(std::span<const std::string_view> old_lines, std::span<const std::string_view> new_lines);

}  // namespace agendo::staging
