// What the tools share: argument reading, the failure that becomes the
// model's "Error: " text, and the repo's text files read as the model sees them.
#pragma once

#include "ai/files/extracted.h"
#include "ai/session/tools.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::ai::tools {

namespace fs = std::filesystem;

// A tool's failure; the model gets "Error: " and the message.
class ToolFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline ToolOutput out(std::string text) { return {std::move(text), {}}; }

// The string argument `key`; none when missing or not a string.
std::optional<std::string> s(const nlohmann::json& args, std::string_view key);
// The argument as text, "" when missing or not a string.
std::string str(const nlohmann::json& args, std::string_view key);
// A non-negative whole number; none for anything else.
std::optional<std::uint64_t> u64(const nlohmann::json& args, std::string_view key);

// The model's path inside the repo; throws ToolFailure for one that leaves it.
fs::path resolve(const ToolContext& context, std::string_view path);
// The repo-relative path with "/" separators.
std::string rel_of(const ToolContext& context, const fs::path& path);
// The staged entry at `rel`; none when nothing is staged there.
const Staged* staged_at(const Staging& staging, const std::string& rel);

// A zero byte among the first 8000 bytes.
bool looks_binary(std::string_view bytes);
// The bytes as UTF-8, invalid sequences replaced by U+FFFD.
std::string decode(std::string bytes);
// Lines split at line feeds, a carriage return before one removed; a final
// line feed starts no extra line. The views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text);

// The whole of a regular file (never a pipe or a device) of at most
// `scrivlet::files::maxFileBytes`; throws ToolFailure with the reason.
std::string read_bytes(const fs::path& path);

// Content parts for the model; `_name` names the file if the part can't be sent.
nlohmann::json image_part(std::string_view name, std::string_view media_type, std::string_view data);
nlohmann::json pdf_part(std::string_view name, std::string_view data);
// What `read_attachment` answers for an extracted attachment.
ToolOutput attachment_outcome(const std::string& name, const Extracted& extracted, bool image_input, bool file_input);

ToolOutput list_dir(const ToolContext& context, const nlohmann::json& args);
ToolOutput read_file(const ToolContext& context, const nlohmann::json& args);
ToolOutput search(const ToolContext& context, const nlohmann::json& args);
ToolOutput read_attachment(const ToolContext& context, const nlohmann::json& args);
ToolOutput write_file(ToolContext& context, const nlohmann::json& args);
ToolOutput edit_file(ToolContext& context, const nlohmann::json& args);
ToolOutput new_item(ToolContext& context, const nlohmann::json& args);

}  // namespace agendo::ai::tools
