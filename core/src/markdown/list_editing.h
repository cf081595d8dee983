// Pure list and checkbox edits offered to editors: what Enter inserts after a
// list line, and flipping task boxes in one line or in a whole document.
// Nothing here fails; lines are UTF-8 text without their line break.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace agendo {

// After a list line ("- x", "2) x", "* [x] x"): indent, next marker and the same
// spacing, plus "[ ] " when the line had a box. "" for an empty item (the list
// ends); none for a line that isn't a list item.
std::optional<std::string> list_continuation(std::string_view line);

// "- [ ] x" ⇄ "- [x] x" ("X" counts as checked); none without a list marker and box.
std::optional<std::string> toggle_task_line(std::string_view line);

// Flips the `index`-th box (from 0) of the lines outside fenced code blocks,
// keeping every other byte; the text as it was when there are fewer boxes.
std::string toggle_task_in_text(std::string_view text, std::uint32_t index);

}  // namespace agendo
