// AGENTS.md and CLAUDE.md: merging the managed block into the owners' text,
// the version check, and writing a folder's three files.
#include "repo/planning/instructions.h"

#include "base/error.h"
#include "base/text.h"
#include "base/files.h"

#include <algorithm>
#include <charconv>

namespace agendo::instructions {
namespace {

constexpr std::string_view notes_line =
    "<!-- Add your team's own notes for agents below this line. The Agendo never changes them. -->";

constexpr std::string_view default_claude_md =
    "<!-- Written by the Agendo app. Claude Code loads the agendo rules from AGENTS.md. -->\n"
    "@AGENTS.md\n";

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// `top` put above `text`, below its byte-order mark: the mark only means anything
// at the very start, and text put above it would leave a stray U+FEFF in the rules.
std::string put_on_top(std::string top, std::string_view text)
{
    if (!text.starts_with(byte_order_mark)) return top + std::string(text);
    return std::string(byte_order_mark) + top + std::string(text.substr(byte_order_mark.size()));
}

// A CRLF file counts its "\r\n" as the one line break, so no stray "\r" is left behind.
std::string_view without_leading_line_break(std::string_view text)
{
    if (text.starts_with("\r\n")) return text.substr(2);
    if (text.starts_with('\n')) return text.substr(1);
    return text;
}

std::optional<std::string> read_agents_md(const fs::path& folder)
{
    try {
        return util::read(folder / agents_file_name);
    } catch (const AgendoError&) {
        return std::nullopt;
    }
}

}  // namespace

std::string agents_text(std::optional<std::string_view> existing, FolderKind kind)
{
    std::string block = managed_block(kind);
    if (!existing) return block + "\n" + std::string(notes_line) + "\n";

    const std::string_view text = *existing;
    const std::size_t begin = text.find(begin_marker);
    const std::size_t end = text.find(end_marker);
    if (begin != std::string_view::npos && end != std::string_view::npos && begin < end) {
        std::string out(text.substr(0, begin));
        out += block;
        out += without_leading_line_break(text.substr(end + end_marker.size()));
        return out;
    }
    return put_on_top(block + '\n', text);
}

bool is_outdated_text(std::string_view agents_md)
{
    const std::size_t begin = agents_md.find(begin_marker);
    if (begin == std::string_view::npos) return true;
    std::string_view rest = text::trim(agents_md.substr(begin + begin_marker.size()));
    if (!rest.starts_with('v')) return true;
    rest.remove_prefix(1);

    std::uint32_t version = 0;
    const auto [digits_end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), version);
    // from_chars stops at the first non-digit and reports too large a number.
    if (error != std::errc() || digits_end == rest.data()) return true;
    return version < format_version;
}

std::optional<std::string> claude_text(std::optional<std::string_view> existing)
{
    if (!existing) return std::string(default_claude_md);
    if (existing->find("@AGENTS.md") != std::string_view::npos) return std::nullopt;
    return put_on_top(std::string(default_claude_md) + '\n', *existing);
}

bool has_instructions(const fs::path& folder)
{
    const auto text = read_agents_md(folder);
    return text && text->find(begin_marker) != std::string::npos;
}

bool is_outdated(const fs::path& folder)
{
    const auto text = read_agents_md(folder);
    return !text || is_outdated_text(*text);
}

bool lead_elsewhere(const fs::path& folder)
{
    const fs::path agents = folder / agents_file_name, claude = folder / claude_file_name;
    std::error_code unknown;
    if (fs::is_symlink(agents, unknown)) return true;
    return fs::is_symlink(claude, unknown) && !fs::equivalent(claude, agents, unknown);
}

void write(const fs::path& root, const fs::path& folder, FolderKind kind, const std::vector<fs::path>& left_alone)
{
    util::write_atomic_inside(root, folder / marker_file_name, marker_text(kind));
    const auto leave = [&](const fs::path& path) {
        return std::find(left_alone.begin(), left_alone.end(), path) != left_alone.end();
    };

    const fs::path agents_path = folder / agents_file_name;
    if (!leave(agents_path)) {
        util::rewrite_inside(root, agents_path, [kind](const std::optional<std::string>& old) { return agents_text(old, kind); });
    }

    const fs::path claude_path = folder / claude_file_name;
    if (leave(claude_path)) return;
    // One file under both names (CLAUDE.md a link to AGENTS.md, a common way to keep
    // one set of rules) already holds the rules: a header written through the link
    // would land in AGENTS.md.
    std::error_code not_there;
    if (fs::equivalent(claude_path, agents_path, not_there)) return;
    util::rewrite_inside(root, claude_path, [](const std::optional<std::string>& old) { return claude_text(old); });
}

}  // namespace agendo::instructions
