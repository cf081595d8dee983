/*
 * Wraps ICU regular expressions: Regex holds a compiled pattern and RegexMatcher runs it over a
 * text. A search first points the matcher at its subject through reset, then looks for a match and
 * copies the group positions out through current. Regex's own search methods create a matcher per
 * call, so repeated searches are cheaper with one RegexMatcher kept by the caller.
 */
#include "text/unicode_regex.h"

#include <algorithm>
#include <limits>

namespace scrivlet {

Regex::Regex(std::u16string_view pattern, uint32_t options)
{
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString source(false, pattern.data(), static_cast<int32_t>(pattern.size()));
    pattern_.reset(icu::RegexPattern::compile(source, options, where, status));
    // A pattern that does not compile raises no error here; the Regex simply matches nothing.
    if (U_FAILURE(status)) pattern_.reset();
}

Regex::~Regex() = default;

std::optional<RegexMatch> Regex::firstMatch(QStringView text) const
{
    return RegexMatcher(*this).firstMatch(text);
}

std::vector<RegexMatch> Regex::allMatches(QStringView text) const
{
    return RegexMatcher(*this).allMatches(text);
}

// The ICU matcher refers to the compiled pattern, so the Regex must outlive it.
RegexMatcher::RegexMatcher(const Regex& regex)
{
    if (!regex.pattern_) return;
    UErrorCode status = U_ZERO_ERROR;
    matcher_.reset(regex.pattern_->matcher(status));
    if (U_FAILURE(status)) matcher_.reset();
}

RegexMatcher::~RegexMatcher() = default;

bool RegexMatcher::reset(QStringView text)
{
    if (!matcher_) return false;
    // A read-only alias: ICU reads the QString's own buffer, nothing is copied. ICU counts in
    // int32_t, so a text beyond 2^31 units is matched over its first 2^31 only.
    const auto length = static_cast<int32_t>(std::min<qsizetype>(text.size(), std::numeric_limits<int32_t>::max()));
    subject_.setTo(false, reinterpret_cast<const UChar*>(text.utf16()), length);
    // ICU keeps a reference to subject_, not a copy, so the string must stay in place, and the
    // caller's text alive, until the search is done.
    matcher_->reset(subject_);
    return true;
}

// Valid only after a successful find or lookingAt. Group 0 is the whole match.
RegexMatch RegexMatcher::current() const
{
    RegexMatch match;
    const int32_t groups = matcher_->groupCount();
    match.groups.reserve(static_cast<size_t>(groups) + 1);
    for (int32_t g = 0; g <= groups; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = matcher_->start(g, status);
        const int32_t end = matcher_->end(g, status);
        // A group that took no part still gets an entry, {-1, 0}, so that indices keep agreeing
        // with group numbers.
        match.groups.push_back(U_SUCCESS(status) && start >= 0 ? Range{start, end - start} : Range{-1, 0});
    }
    return match;
}

std::optional<RegexMatch> RegexMatcher::firstMatch(QStringView text)
{
    if (!reset(text) || !matcher_->find()) return std::nullopt;
    return current();
}

// The match must begin at the start of the text but need not reach its end.
std::optional<RegexMatch> RegexMatcher::matchAtStart(QStringView text)
{
    UErrorCode status = U_ZERO_ERROR;
    if (!reset(text) || !matcher_->lookingAt(status) || U_FAILURE(status)) return std::nullopt;
    return current();
}

std::vector<RegexMatch> RegexMatcher::allMatches(QStringView text)
{
    std::vector<RegexMatch> matches;
    if (!reset(text)) return matches;
    while (matcher_->find()) matches.push_back(current());
    return matches;
}

}  // namespace scrivlet
