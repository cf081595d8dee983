// Agent instruction files of an agendo folder: the `.agendo.toml` marker that
// declares the folder's kind, the managed block of AGENTS.md (the rules for
// coding agents; the owners' text around it is never touched) and CLAUDE.md,
// which points at AGENTS.md.
//
// The text functions are pure. The file functions work on one absolute folder
// path; those that write throw AgendoError (Io from the first failing write).
#pragma once

#include "model/model.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::instructions {

namespace fs = std::filesystem;

// Written into the marker and the block's first line; a block below it is outdated.
inline constexpr std::uint32_t format_version = 6;

inline constexpr std::string_view marker_file_name = ".agendo.toml";
inline constexpr std::string_view agents_file_name = "AGENTS.md";
inline constexpr std::string_view claude_file_name = "CLAUDE.md";

inline constexpr std::string_view begin_marker = "<!-- agendo:begin";
inline constexpr std::string_view end_marker = "<!-- agendo:end -->";

// What a folder's `.agendo.toml` declares. `kind` is none when no `kind` line
// holds a word that FolderKind parses ("other" and a trailing comment don't).
struct Marker {
    std::optional<FolderKind> kind;

    bool operator==(const Marker&) const = default;
};

// The four lines of `.agendo.toml`.
std::string marker_text(FolderKind kind);
// Reads marker text line by line, not as a TOML document: the first `kind = …`
// line whose value, trimmed and stripped of quotes, is a folder kind.
Marker parse_marker(std::string_view text);
// None when `.agendo.toml` is missing or can't be read as UTF-8 text.
std::optional<Marker> marker_kind(const fs::path& folder);

// Which types the folder holds, in the block's words; Other reads as Mixed.
std::string_view kind_paragraph(FolderKind kind);
// The whole managed block, from the begin marker through the end marker's line break.
std::string managed_block(FolderKind kind);
// New text of AGENTS.md: a fresh file (block, empty line, notes line) when
// `existing` is none; else the first well-ordered block replaced in place, or
// the block put on top of text that has none. Text outside it is kept byte for byte.
std::string agents_text(std::optional<std::string_view> existing, FolderKind kind);
// True unless the text holds a begin marker followed by a version of at least `format_version`.
bool is_outdated_text(std::string_view agents_md);
// New CLAUDE.md text, or none when the existing one already mentions "@AGENTS.md".
std::optional<std::string> claude_text(std::optional<std::string_view> existing);

// AGENTS.md can be read and holds the begin marker anywhere.
bool has_instructions(const fs::path& folder);
// AGENTS.md is missing, unreadable, or its block is older than `format_version`.
bool is_outdated(const fs::path& folder);
// Whether a link stands in the place of the folder's AGENTS.md, or of its
// CLAUDE.md unless it leads to that AGENTS.md. Such a link leads to a file of
// the user's own choosing (a note, a spec): the program's own upkeep writes
// nothing into it, nor the folder's other files, which would otherwise be
// written anew on every look at a block that never comes.
bool lead_elsewhere(const fs::path& folder);
// Writes the marker (always), AGENTS.md (only when its text changes) and
// CLAUDE.md (only when it doesn't point at AGENTS.md yet, by mention or by
// being the same file through a link), in that order. An
// existing AGENTS.md or CLAUDE.md that can't be read as UTF-8 fails with Io
// rather than being replaced; files written before a failure stay written.
// One that is a link out of the repo at `root` is refused (Invalid). AGENTS.md
// or CLAUDE.md at a path in `left_alone` is neither read nor written.
void write(const fs::path& root, const fs::path& folder, FolderKind kind, const std::vector<fs::path>& left_alone = {});

}  // namespace agendo::instructions
