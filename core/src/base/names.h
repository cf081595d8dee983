// File names: safe names, slugs, numbered free names, extensions, skipped folders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace agendo::util {

// The n-th name that `unique_path` tries: `name` itself for n = 1, else "stem-n.ext".
std::string numbered_name(std::string_view name, std::uint64_t n);

std::string safe_file_name(std::string_view name);
std::string slug(std::string_view text, std::size_t max_bytes);

// Directories that scans and item walks skip.
bool is_ignored_dir(std::string_view name);

// A file name split at its last dot: "a.tar.gz" → {"a.tar", ".gz"}, "a." → {"a", "."};
// a name without a dot, or whose only dot leads (".env"), is all stem.
struct NameParts {
    std::string_view stem;
    std::string_view extension;  // with its dot, or empty
};
NameParts split_extension(std::string_view name);

}  // namespace agendo::util
