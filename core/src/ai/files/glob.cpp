/*
 * Compiles a wildcard pattern into tokens once and then runs names through them as a state machine
 * over bytes. The constructor turns each literal, "?" or class into a token with a set of 256
 * possible bytes, and stars into tokens that may repeat or match nothing. matches() keeps flags
 * for the token positions reachable so far and moves them all forward one byte at a time. A
 * pattern that can't be parsed throws from the constructor, so matching itself has no error path.
 */
#include "ai/files/glob.h"

#include "base/error.h"
#include "base/utf8.h"

#include <fmt/format.h>

#include <cctype>
#include <cstring>

namespace agendo::ai {
namespace {

using ByteSet = std::bitset<256>;

ByteSet all_but_slash()
{
    ByteSet set;
    set.set();
    set.reset('/');
    return set;
}

ByteSet only(unsigned char byte)
{
    ByteSet set;
    set.set(byte);
    return set;
}

bool in_named_class(std::string_view name, int c)
{
    if (name == "alnum") return std::isalnum(c);
    if (name == "alpha") return std::isalpha(c);
    if (name == "blank") return c == ' ' || c == '\t';
    if (name == "cntrl") return std::iscntrl(c);
    if (name == "digit") return std::isdigit(c);
    if (name == "graph") return std::isgraph(c);
    if (name == "lower") return std::islower(c);
    if (name == "print") return std::isprint(c);
    if (name == "punct") return std::ispunct(c);
    if (name == "space") return std::isspace(c);
    if (name == "upper") return std::isupper(c);
    if (name == "xdigit") return std::isxdigit(c);
    return false;
}

AgendoError bad_pattern(std::string_view pattern, std::string_view why)
{
    return AgendoError::invalid(fmt::format("“{}”: {}", utf8::lossy(pattern), why));
}

// Reads the class that starts after the "[" at `at`; leaves `at` after its "]".
ByteSet parse_class(std::string_view pattern, std::size_t& at)
{
    ByteSet set;
    bool negated = false;
    if (at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^')) {
        negated = true;
        ++at;
    }
    bool first = true;
    while (true) {
        // Running out of pattern is an error at every step here, so the class can't be read past
        // its end.
        if (at >= pattern.size()) throw bad_pattern(pattern, "unclosed character class");
        unsigned char c = pattern[at];
        // A "]" in first place is an ordinary member: "[]a]" matches "]" or "a", and "[!]]"
        // anything but "]" and "/".
        if (c == ']' && !first) {
            ++at;
            break;
        }
        first = false;
        if (c == '[' && pattern.substr(at).starts_with("[:")) {
            const std::size_t close = pattern.find(":]", at + 2);
            if (close == std::string_view::npos) throw bad_pattern(pattern, "unclosed character class");
            const std::string_view name = pattern.substr(at + 2, close - at - 2);
            bool known = false;
            for (const char* n : {"alnum", "alpha", "blank", "cntrl", "digit", "graph", "lower", "print", "punct",
                                  "space", "upper", "xdigit"})
                known = known || name == n;
            // in_named_class answers false for an unknown name too, so without this check a
            // misspelt class would silently match nothing. A name added there must be added to
            // this list as well.
            if (!known) throw bad_pattern(pattern, fmt::format("unknown character class “{}”", name));
            for (int b = 0; b < 256; ++b)
                if (in_named_class(name, b)) set.set(b);
            at = close + 2;
            continue;
        }
        if (c == '\\') {
            if (++at >= pattern.size()) throw bad_pattern(pattern, "unclosed character class");
            c = pattern[at];
        }
        ++at;
        unsigned char high = c;
        // A "-" right before the closing "]" is a plain member, so "[a-]" matches "a" or "-",
        // while "[a-f]" takes "f" as the upper end.
        if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
            high = pattern[at + 1];
            at += 2;
            if (high == '\\') {
                if (at >= pattern.size()) throw bad_pattern(pattern, "unclosed character class");
                high = pattern[at++];
            }
        }
        // The counter is wider than a byte because with high at 255 an unsigned char would wrap
        // and never end the loop. A reversed range such as "z-a" adds nothing.
        for (unsigned b = c; b <= high; ++b) set.set(b);
    }
    // Flipping comes before the slash is cleared; the other way round "[!a]" would match "/".
    if (negated) set.flip();
    // A class never matches the folder separator.
    set.reset('/');
    return set;
}

}  // namespace

Glob::Glob(std::string_view pattern)
{
    std::size_t at = 0;
    while (at < pattern.size()) {
        const unsigned char c = pattern[at];
        if (c == '*') {
            std::size_t end = at;
            while (end < pattern.size() && pattern[end] == '*') ++end;
            const bool after_slash = at == 0 || pattern[at - 1] == '/';
            const bool before_slash = end == pattern.size() || pattern[end] == '/';
            if (end - at >= 2 && after_slash && before_slash) {
                if (end == pattern.size()) {
                    ByteSet any;
                    any.set();
                    tokens_.push_back({Kind::Many, any});
                    at = end;
                } else {
                    tokens_.push_back({Kind::FoldersPrefix, {}});
                    at = end + 1;
                }
            } else {
                // Stars not standing alone between slashes are one ordinary star.
                tokens_.push_back({Kind::Many, all_but_slash()});
                at = end;
            }
        } else if (c == '?') {
            tokens_.push_back({Kind::One, all_but_slash()});
            ++at;
        } else if (c == '[') {
            ++at;
            tokens_.push_back({Kind::One, parse_class(pattern, at)});
        } else if (c == '\\') {
            if (at + 1 >= pattern.size()) throw bad_pattern(pattern, "trailing backslash");
            tokens_.push_back({Kind::One, only(pattern[at + 1])});
            at += 2;
        } else {
            tokens_.push_back({Kind::One, only(c)});
            ++at;
        }
    }
}

bool Glob::matches(std::string_view name) const
{
    // at[i]: the name so far is matched up to token i. inside[i]: within a
    // "**/" run whose last byte was not yet a slash.
    const std::size_t n = tokens_.size();
    std::vector<char> at(n + 1, 0), inside(n + 1, 0), next_at(n + 1), next_inside(n + 1);
    const auto close = [&](std::vector<char>& states) {
        // Tokens that can match nothing are stepped over. Going upwards lets one pass cross
        // several in a row, since a flag set at i + 1 is seen next.
        for (std::size_t i = 0; i < n; ++i)
            if (states[i] && tokens_[i].kind != Kind::One) states[i + 1] = 1;
    };
    at[0] = 1;
    close(at);
    for (const char ch : name) {
        // Unsigned, so that bytes above 127 index the set at 128 to 255 and not below zero.
        const unsigned char c = ch;
        std::fill(next_at.begin(), next_at.end(), 0);
        std::fill(next_inside.begin(), next_inside.end(), 0);
        bool alive = false;
        for (std::size_t i = 0; i < n; ++i) {
            const Token& token = tokens_[i];
            if (token.kind == Kind::FoldersPrefix) {
                if (!at[i] && !inside[i]) continue;
                (c == '/' ? next_at : next_inside)[i] = 1;
                alive = true;
            } else if (at[i] && token.bytes.test(c)) {
                // One moves on to the next token; Many stays, and close() also opens the token
                // after it.
                next_at[token.kind == Kind::One ? i + 1 : i] = 1;
                alive = true;
            }
        }
        // With no position left, no later byte can bring one back.
        if (!alive) return false;
        close(next_at);
        at.swap(next_at);
        inside.swap(next_inside);
    }
    // The loop never carries position n onward, so it is set only when the last byte completed the
    // pattern: the whole name must match.
    return at[n];
}

}  // namespace agendo::ai
