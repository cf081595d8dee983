/*
 * Reads ignore files into patterns and judges paths against them. Each line is trimmed, split into
 * its flags and a wildcard, and kept in reading order, which match() walks backwards. A path is
 * tested alone: "build/" matches the folder "build" but not "build/x", so callers must test parent
 * folders themselves.
 */
#include "ai/files/ignore_rules.h"

#include "base/error.h"

namespace agendo::ai {

std::optional<std::string> ignore_line_pattern(std::string_view line)
{
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.front() == '#') return std::nullopt;
    // Trailing spaces go unless escaped; a backslash keeps the byte after it.
    std::size_t end = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) end = ++i + 1;
        else if (line[i] != ' ') end = i + 1;
    }
    if (end == 0) return std::nullopt;
    return std::string(line.substr(0, end));
}

namespace {

IgnorePattern::Parsed parse(std::string_view line)
{
    IgnorePattern::Parsed out;
    if (line.starts_with('!')) {
        out.negated = true;
        line.remove_prefix(1);
    }
    if (line.ends_with('/')) {
        out.folders_only = true;
        line.remove_suffix(1);
    }
    // Checked after the trailing slash is gone but before the leading one is, so "build/" floats
    // while "/build" is anchored.
    out.anchored = line.find('/') != std::string_view::npos;
    if (line.starts_with('/')) line.remove_prefix(1);
    out.pattern = line;
    return out;
}

}  // namespace

// Parsed only views `line`, which outlives the delegated call that builds the glob.
IgnorePattern::IgnorePattern(std::string_view line) : IgnorePattern(parse(line)) {}

IgnorePattern::IgnorePattern(const Parsed& parsed)
    : glob_(parsed.pattern), negated_(parsed.negated), folders_only_(parsed.folders_only), anchored_(parsed.anchored)
{
}

bool IgnorePattern::matches(std::string_view rel, bool is_dir) const
{
    if (folders_only_ && !is_dir) return false;
    if (anchored_) return glob_.matches(rel);
    // An unanchored pattern sees the last name only: "*.o" tests "a.o" for "src/a.o".
    const std::size_t slash = rel.rfind('/');
    return glob_.matches(slash == std::string_view::npos ? rel : rel.substr(slash + 1));
}

void IgnoreRules::add_file_text(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        // The last line may lack a newline; find then gives npos, cut here to the text's size.
        const std::size_t end = std::min(text.find('\n'), text.size());
        if (const auto pattern = ignore_line_pattern(text.substr(0, end))) {
            try {
                patterns_.emplace_back(*pattern);
            } catch (const AgendoError&) {
            }
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

IgnoreMatch IgnoreRules::match(std::string_view rel, bool is_dir) const
{
    for (auto it = patterns_.rbegin(); it != patterns_.rend(); ++it)
        if (it->matches(rel, is_dir)) return it->negated() ? IgnoreMatch::Included : IgnoreMatch::Ignored;
    return IgnoreMatch::None;
}

}  // namespace agendo::ai
