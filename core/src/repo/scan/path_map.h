// Hash maps and sets keyed by paths that can be asked with a string_view: the walks
// ask with paths they are putting together, and a copy each time costs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace agendo::scan {

struct PathHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
};

template <typename Value>
using PathMap = std::unordered_map<std::string, Value, PathHash, std::equal_to<>>;
using PathSet = std::unordered_set<std::string, PathHash, std::equal_to<>>;

}  // namespace agendo::scan
