// The YAML front-matter block at the start of an item, spec or instruction
// text: finding it, reading its top-level values, and editing one top-level
// key while every other byte of the text stays as it was. Works on in-memory
// UTF-8 text; offsets are bytes. Nothing here throws for bad input: a block
// that isn't YAML is reported as invalid, and edits always return a text.
#pragma once

#include "markdown/yaml_tree.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::frontmatter {

struct Block {
    std::size_t content_start = 0;  // after the opening line's "\n"
    std::size_t content_end = 0;    // first byte of the closing line
    std::size_t end = 0;            // after the closing line's "\n", or the text's end

    bool operator==(const Block&) const = default;
};

struct FrontMatter {
    // The top-level mapping in file order; empty when there is no block, when
    // it is empty or null, or when it is invalid.
    std::vector<yaml::Entry> map;
    bool present = false;  // a block exists (also when empty or invalid)
    bool invalid = false;  // the block holds something other than a mapping or null
    std::size_t end = 0;   // the block end; 0 when absent
    std::string error;     // why the block is invalid, e.g. "line 2, column 3: …"

    // The value of the top-level key that is the string `key`; null when absent.
    // Points into `map`.
    const yaml::Node* get(std::string_view key) const;
    // A string, number or boolean as trimmed text; none when absent, empty or another kind.
    std::optional<std::string> str(std::string_view key) const;
};

// An opening "---" line (after an optional byte-order mark) and a later
// closing "---" or "..." line; trailing white space on either is allowed.
std::optional<Block> find(std::string_view text);
FrontMatter parse(std::string_view text);
// The text after the block; the whole text less a byte-order mark without one.
std::string_view body(std::string_view text);

// A YAML boolean, or a string "yes"/"y"/"true"/"no"/"n"/"false" in any case
// and trimmed; none for anything else and for a null pointer.
std::optional<bool> yes_no(const yaml::Node* value);

// `value` written as a YAML scalar: plain when YAML reads it back as the same
// string, else between double quotes with escapes.
std::string scalar(std::string_view value);

// Replaces, inserts (line given, key absent) or removes (no line) the
// top-level `key` with its indented and list continuation lines. A text
// without a block gets a new block in front. New lines end in "\n" alone.
std::string set_raw(std::string_view text, std::string_view key, std::optional<std::string_view> line);
// "key: value" through set_raw; done/verified/approved take yes and no plain.
std::string set_scalar(std::string_view text, std::string_view key, std::string_view value);
// "key:" followed by the given (already indented) lines, or "key: []" for none.
std::string set_block(std::string_view text, std::string_view key, const std::vector<std::string>& lines);
std::string remove(std::string_view text, std::string_view key);

// The line starts at column 0 with exactly `key` and ":".
bool is_key_line(std::string_view line, std::string_view key);
// The line belongs to the key above it: blank, indented, or a list item at column 0.
bool is_continuation(std::string_view line);

}  // namespace agendo::frontmatter
