// Shell-style wildcard patterns with gitignore's rules: `*` and `?` stop at
// "/", `[...]` classes, `\` escapes, and `**` across folders where it stands
// between slashes. Matching keeps a set of positions instead of backtracking,
// so its cost is the name's length times the pattern's, whatever the stars.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

namespace agendo::ai {

class Glob {
public:
    // Throws AgendoError (Invalid) for an unclosed class or a trailing backslash.
    explicit Glob(std::string_view pattern);

    bool matches(std::string_view name) const;

private:
    enum class Kind {
        One,            // one byte of the set
        Many,           // any run of bytes of the set
        FoldersPrefix,  // "**/": nothing, or any text that ends with "/"
    };
    struct Token {
        Kind kind;
        std::bitset<256> bytes;
    };

    std::vector<Token> tokens_;
};

}  // namespace agendo::ai
