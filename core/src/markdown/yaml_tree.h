// YAML text read into an ordered tree of values (YAML 1.2 core schema).
// libyaml's event parser does the scanning; the tree is built by one loop
// over the events with an explicit stack, so nesting never deepens the C++
// stack. Depth and the bytes that anchors and aliases copy are bounded, so a
// hostile block (deep brackets, an alias bomb) ends in an error, not a crash.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::yaml {

struct Entry;

struct Node {
    enum class Kind { Null, Bool, Int, Float, String, Sequence, Mapping, Tagged };

    Kind kind = Kind::Null;
    // String: the value. Bool: "true"/"false". Int and Float: the number in
    // decimal ("0x1F" → "31", "1.50" → "1.5", "1e3" → "1000.0", ".inf").
    // Tagged: the tag, e.g. "!secret".
    std::string text;
    std::vector<Node> items;     // Sequence: the items; Tagged: the one tagged value
    std::vector<Entry> entries;  // Mapping: key/value pairs in file order

    bool operator==(const Node&) const = default;
};

struct Entry {
    Node key;
    Node value;

    bool operator==(const Entry&) const = default;
};

// A collection may sit this many levels deep; the first deeper one is an error.
inline constexpr std::size_t max_depth = 100;
// Bytes that anchors and aliases may copy in total (each node counts 16 plus its text).
inline constexpr std::size_t max_copied_bytes = std::size_t(16) << 20;

struct ParseResult {
    // The document's root value; none on error. An empty document or one of
    // comments only gives a Null root.
    std::optional<Node> root;
    std::string error;  // e.g. "line 3, column 5: found character that cannot start any token"
};

// Parses one YAML document. Never throws for bad input: invalid UTF-8, control
// characters, more than one document, duplicate keys and exceeded limits are
// reported in `error`.
ParseResult parse(std::string_view text);

// What a plain (unquoted, untagged) scalar means under the core schema.
Node resolve_plain(std::string_view text);

}  // namespace agendo::yaml
