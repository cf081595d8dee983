// Ignore files as git reads them: one pattern a line, "#" comments, "!" to
// re-include, a trailing "/" for folders only, a "/" at the start or inside
// to anchor the pattern at the file's folder; the last matching line wins.
#pragma once

#include "ai/files/glob.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::ai {

enum class IgnoreMatch { None, Ignored, Included };

// One line of an ignore file, also used alone as the include pattern of a search.
class IgnorePattern {
public:
    // Throws AgendoError (Invalid) when the wildcard can't be built.
    explicit IgnorePattern(std::string_view line);

    struct Parsed {
        std::string_view pattern;
        bool negated = false;
        bool folders_only = false;
        bool anchored = false;
    };

    bool negated() const { return negated_; }
    // `rel` is relative to the folder the pattern belongs to, "/"-separated.
    bool matches(std::string_view rel, bool is_dir) const;

private:
    explicit IgnorePattern(const Parsed& parsed);

    Glob glob_;
    bool negated_ = false;
    bool folders_only_ = false;
    bool anchored_ = false;
};

// The patterns of one folder's ignore files, in reading order.
class IgnoreRules {
public:
    // Adds the lines of an ignore file; lines that aren't valid patterns never match, as in git.
    void add_file_text(std::string_view text);
    bool empty() const { return patterns_.empty(); }

    IgnoreMatch match(std::string_view rel, bool is_dir) const;

private:
    std::vector<IgnorePattern> patterns_;
};

// The pattern part of an ignore file's line: none for blanks and comments.
std::optional<std::string> ignore_line_pattern(std::string_view line);

}  // namespace agendo::ai
