// The item-id grammar and the word lists that classify names and texts.
// Pure: no file access, no state; random numbers come from the caller.
#pragma once

#include "model.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace agendo::classify {

struct ParsedId {
    std::string id;                       // canonical text, e.g. FEAT-brave-otter-7K2M or BUG-0012
    std::optional<std::uint32_t> number;  // legacy numeric ids only
    ItemType item_type = ItemType::Feature;

    bool operator==(const ParsedId&) const = default;
};

using RandomSource = std::function<std::uint64_t()>;

std::string generate_id(ItemType type, const RandomSource& random);
std::optional<ParsedId> parse_id(std::string_view text);
ParsedId format_id(ItemType type, std::uint32_t number);
ParsedId named_id(ItemType type, std::string_view adjective, std::string_view noun, std::string_view code);
bool is_id_code(std::string_view text);
bool is_id_word(std::string_view text);
// An id at the start of a file or folder name ("FEAT-brave-otter-7K2M-login", "bug-7.md").
std::optional<ParsedId> id_in_name(std::string_view name);
std::optional<ItemType> guess_type(std::string_view name, std::string_view text);
std::string normalize_name(std::string_view name);
std::optional<FolderKind> kind_from_name(std::string_view name);
FolderKind kind_from_counts(std::uint32_t features, std::uint32_t bugs, std::uint32_t tasks, FolderKind fallback);

}  // namespace agendo::classify
