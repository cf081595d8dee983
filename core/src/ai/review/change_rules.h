// What the assistant may change in an item's text. Approving an item is for
// people only; until an item is approved, the assistant may not move its status
// past the planning stage, check its boxes or mark its work finished. The rules
// are checked when the model proposes a text and again on what the user's
// accepted hunks add up to. Pure functions over texts; none throws.
#pragma once

#include "markdown/frontmatter.h"
#include "model/model.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace agendo::staging {

// A top-level value as comparable text: a boolean as "yes"/"no", a string
// trimmed and ASCII lower-cased, anything else as its trimmed YAML text.
// None when the key is absent.
std::optional<std::string> yaml_str(const frontmatter::FrontMatter& front, std::string_view key);

// The position of `status` (compared exactly) in the type's status list.
std::optional<std::size_t> status_index(ItemType type, std::string_view status);

// None when the change from `original` (none for a new file) to `proposed` is
// allowed; otherwise the reason, beginning "Rejected: ".
std::optional<std::string> check_change(const std::optional<std::string>& original, std::string_view proposed);

// The first place where the status and the progress fields or boxes of `text`
// disagree, as a sentence; none when they agree or the text is no typed item.
std::optional<std::string> consistency_problem(std::string_view text);

// None when the text that the accepted hunks give may be written; otherwise why not.
std::optional<std::string> check_accepted(const std::optional<std::string>& original, std::string_view result);

}  // namespace agendo::staging
