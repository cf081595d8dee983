// The item-id grammar and the word lists that classify names and texts.
// Pure: no file access, no state; random numbers come from the caller.
#pragma once

#include "model/model.h"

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

// How many four-symbol codes `generate_id` draws before it gives up on a source.
inline constexpr int max_code_attempts = 1000;
inline constexpr std::string_view exhausted_random_source =
    "Couldn't make a new item id: the random source keeps giving ids that can't be used.";

// PREFIX-adjective-noun-CODE from 2 draws, then 4 draws per CODE until one has a digit.
// Uniqueness is the caller's concern.
// Throws Invalid when the source never yields a code with a digit.
std::string generate_id(ItemType type, const RandomSource& random);
// Canonical form of an id as written in front matter (trimmed, any letter case).
std::optional<ParsedId> parse_id(std::string_view text);
ParsedId format_id(ItemType type, std::uint32_t number);  // legacy: number zero-padded to 4 digits
ParsedId named_id(ItemType type, std::string_view adjective, std::string_view noun, std::string_view code);
bool is_id_code(std::string_view text);  // 4 ASCII letters or digits, at least one digit
bool is_id_word(std::string_view text);  // 2 to 12 ASCII letters
// An id at the start of a file or folder name ("FEAT-brave-otter-7K2M-login", "bug-7.md").
std::optional<ParsedId> id_in_name(std::string_view name);
// From an id in the name, else from word scores of the name and the first 4,000 characters of the text.
std::optional<ItemType> guess_type(std::string_view name, std::string_view text);
// Lower-cased words split at White_Space, "-", "." and "_", joined by single spaces.
// Invalid UTF-8 never fails: each broken sequence is an ordinary character, U+FFFD.
std::string normalize_name(std::string_view name);
std::optional<FolderKind> kind_from_name(std::string_view name);  // never Other
// Kind of a folder from the types found in it; the fallback when it holds none.
FolderKind kind_from_counts(std::uint32_t features, std::uint32_t bugs, std::uint32_t tasks, FolderKind fallback);

}  // namespace agendo::classify
