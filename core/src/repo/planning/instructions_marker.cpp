// The `.agendo.toml` marker: four fixed lines written, one `kind` line read back.
#include "repo/planning/instructions.h"

#include "base/error.h"
#include "base/text.h"
#include "base/files.h"

#include <fmt/format.h>

namespace agendo::instructions {
namespace {

// Removes every `c` at either end, not one matched pair, so unbalanced quotes pass too and text
// made only of `c` comes back empty.
std::string_view strip_both_ends(std::string_view text, char c)
{
    while (!text.empty() && text.front() == c) text.remove_prefix(1);
    while (!text.empty() && text.back() == c) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string marker_text(FolderKind kind)
{
    return fmt::format(
        "# This folder is managed by the Agendo app. See AGENTS.md for the rules.\n"
        "# kind: features | bugs | tasks | mixed\n"
        "kind = \"{}\"\n"
        "format = {}\n",
        to_text(kind), format_version);
}

Marker parse_marker(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Moves past the line before any check, so `continue` below can't loop on the same line; a
        // last line without a line break empties `text`.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        const std::size_t equals = line.find('=');
        // The key must be exactly "kind", which also skips the written `# kind: …` hint: it has no
        // equals sign.
        if (equals == std::string_view::npos || text::trim(line.substr(0, equals)) != "kind") continue;
        const std::string_view value = strip_both_ends(strip_both_ends(text::trim(line.substr(equals + 1)), '"'), '\'');
        // An unknown word doesn't end the search; a later `kind` line can still decide.
        if (const auto kind = parse_folder_kind(value)) return {kind};
    }
    return {};
}

std::optional<Marker> marker_kind(const fs::path& folder)
{
    try {
        return parse_marker(util::read(folder / marker_file_name));
    } catch (const AgendoError&) {
        // Differs from a readable marker without a valid kind, which gives a Marker whose `kind`
        // is none.
        return std::nullopt;
    }
}

}  // namespace agendo::instructions
