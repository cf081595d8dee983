// JSON reading for the files the assistant keeps or is given (the price
// caches, the mock script): a member given twice makes the text invalid
// instead of the last one silently winning.
#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

namespace agendo::ai {

// The parser's message: what is wrong and, for syntax errors, where.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws JsonError for invalid JSON and for an object with a duplicate key.
nlohmann::json parse_json_strict(std::string_view text);

// Compact, keys in byte order; invalid UTF-8 in strings becomes U+FFFD.
std::string compact_json(const nlohmann::json& value);

}  // namespace agendo::ai
