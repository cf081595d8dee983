// The front-matter functions offered to the editor through the call interface.
// Pure text in, values out; nothing touches the disk and nothing throws.
#pragma once

#include "model/model.h"

#include <optional>
#include <string>
#include <string_view>

namespace agendo {

// The fields the editor shows, and the block's length in UTF-16 units so it can be dimmed or folded.
FrontMatterInfo parse_front_matter(std::string_view text);

// Sets one top-level scalar key, changing no other line.
std::string set_field_in_text(std::string_view text, std::string_view key, std::string_view value);

// The edit that sets an existing `updated:` line to today; none when there is
// no such line or it already says today. The key is never added here.
std::optional<FrontMatterEdit> updated_date_edit(std::string_view text);

}  // namespace agendo
