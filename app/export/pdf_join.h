// Joins PDF files into one, their pages in the given order, with their link
// annotations and named link targets. Plain C++; safe off the UI thread.
#pragma once

#include <filesystem>
#include <vector>

namespace agendo::ui {

// Writes the pages of `parts` to `target`, replacing what it holds. Throws
// std::runtime_error naming the file that couldn't be read or written.
void joinPdfs(const std::vector<std::filesystem::path>& parts, const std::filesystem::path& target);

}  // namespace agendo::ui
