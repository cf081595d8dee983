// Regular expressions with ICU semantics (\s is any Unicode white space, \d any decimal digit),
// run directly on a QString's UTF-16 buffer so match offsets are QString offsets.
//
// A Regex is compiled once and is then read-only: share it between threads freely. Matching
// state lives in a RegexMatcher, one per call (or per loop over many subjects).
#pragma once

#include <scrivlet/range.h>

#include <QStringView>

#include <unicode/regex.h>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace scrivlet {

struct RegexMatch {
    // Group 0 is the whole match; a group that took no part has location -1.
    std::vector<Range> groups;

    Range range() const { return groups[0]; }
    Range group(size_t index) const { return index < groups.size() ? groups[index] : Range{-1, 0}; }
    bool tookPart(size_t index) const { return group(index).location >= 0; }
};

class Regex {
public:
    enum Option : uint32_t {
        CaseInsensitive = UREGEX_CASE_INSENSITIVE,
        DotMatchesLineSeparators = UREGEX_DOTALL,
        AnchorsMatchLines = UREGEX_MULTILINE,
    };

    // A pattern that fails to compile gives a Regex that matches nothing (isValid() false).
    explicit Regex(std::u16string_view pattern, uint32_t options = 0);
    ~Regex();

    bool isValid() const { return pattern_ != nullptr; }
    // `^` matches at the start of `text`, as for a match within a range of the platform's.
    std::optional<RegexMatch> firstMatch(QStringView text) const;
    std::vector<RegexMatch> allMatches(QStringView text) const;

private:
    friend class RegexMatcher;
    std::unique_ptr<icu::RegexPattern> pattern_;
};

class RegexMatcher {
public:
    explicit RegexMatcher(const Regex& regex);
    ~RegexMatcher();
    RegexMatcher(const RegexMatcher&) = delete;
    RegexMatcher& operator=(const RegexMatcher&) = delete;

    // The subject must stay alive while matches of it are read.
    std::optional<RegexMatch> firstMatch(QStringView text);
    std::vector<RegexMatch> allMatches(QStringView text);
    // Only a match that starts at the start of `text`. (firstMatch tries every later position
    // too, even for a pattern that starts with \G.)
    std::optional<RegexMatch> matchAtStart(QStringView text);

private:
    bool reset(QStringView text);
    RegexMatch current() const;

    icu::UnicodeString subject_;
    std::unique_ptr<icu::RegexMatcher> matcher_;
};

}  // namespace scrivlet
