/*
 * Small helpers the tools build on: they read arguments leniently, turn path and file errors into
 * ToolFailure, and prepare file bytes as lines of text. A missing argument and one of the wrong
 * type are treated alike, so each tool decides on its own default or error.
 */
#include "ai/session/tool_kit.h"

#include "ai/review/editable_paths.h"
#include "base/error.h"
#include "base/paths.h"
#include "base/utf8.h"

#include "regular_file.h"

#include <fmt/format.h>

namespace agendo::ai::tools {

std::optional<std::string> s(const nlohmann::json& args, std::string_view key)
{
    if (!args.is_object()) return std::nullopt;
    const auto found = args.find(key);
    if (found == args.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::string str(const nlohmann::json& args, std::string_view key) { return s(args, key).value_or(""); }

std::optional<std::uint64_t> u64(const nlohmann::json& args, std::string_view key)
{
    if (!args.is_object()) return std::nullopt;
    const auto found = args.find(key);
    // Floating-point numbers are refused even when whole, so 3.0 gives none while 3 is accepted.
    if (found == args.end() || !found->is_number_integer()) return std::nullopt;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    const auto value = found->get<std::int64_t>();
    // Must come before the cast, which would turn -1 into the largest 64-bit value.
    if (value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

fs::path resolve(const ToolContext& context, std::string_view path)
{
    try {
        // The failure is rethrown as the type the tools use, with its message kept for the model.
        return staging::resolve_in_repo(context.root, path);
    } catch (const AgendoError& error) {
        throw ToolFailure(error.what());
    }
}

std::string rel_of(const ToolContext& context, const fs::path& path) { return util::rel(context.root, path); }

const Staged* staged_at(const Staging& staging, const std::string& rel)
{
    const auto found = staging.entries().find(rel);
    return found == staging.entries().end() ? nullptr : &found->second;
}

bool looks_binary(std::string_view bytes) { return bytes.substr(0, 8000).find('\0') != std::string_view::npos; }

std::string decode(std::string bytes)
{
    if (utf8::is_valid(bytes)) return bytes;
    return utf8::lossy(bytes);
}

std::vector<std::string_view> split_lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // "a\r\nb\n" gives "a" and "b", and "a\n\n" gives "a" and an empty line. Empty text gives no
    // lines at all.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        auto line = text.substr(start, end - start);
        // Only a carriage return directly before a line feed is dropped; one that ends the text
        // without a feed stays.
        if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string read_bytes(const fs::path& path)
{
    std::string bytes;
    if (const std::error_code error = scrivlet::files::readRegularFile(path, bytes)) throw ToolFailure(error.message());
    return bytes;
}

}  // namespace agendo::ai::tools
